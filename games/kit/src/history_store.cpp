#include <game_kit/history_store.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <game_kit/event_joining.h>
#include <globals/outside_text.h>

namespace games::kit {

namespace {

// Reads the file to one byte past the cap at most: the size it had when asked in place,
// what it grew by since in parts, so that no read asks for a buffer of the whole cap.
// False where a read failed.
bool read_within_cap(QFile& file, qint64 size, qint64 max_file_size, QByteArray& bytes) {
    bytes = QByteArray(static_cast<int>(std::min(size, max_file_size)), Qt::Uninitialized);
    qint64 held = 0;
    while (held < bytes.size()) {
        qint64 const read = file.read(bytes.data() + held, bytes.size() - held);
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        held += read;
    }
    bytes.truncate(static_cast<int>(held));
    QByteArray part(1 << 16, Qt::Uninitialized);
    while (bytes.size() <= max_file_size) {
        qint64 const wanted = std::min<qint64>(part.size(), max_file_size + 1 - bytes.size());
        qint64 const read = file.read(part.data(), wanted);
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        bytes.append(part.constData(), static_cast<int>(read));
    }
    return true;
}

// Whether a file, folder or link of that name is there.
bool is_taken(QString const& name) {
    struct stat status {};
    return ::lstat(QFile::encodeName(name).constData(), &status) == 0;
}

// Flushes the file and syncs its data through its descriptor: the reason where that fails.
std::optional<std::string> sync_failure(QSaveFile& file) {
    if (!file.flush()) {
        return file.errorString().toStdString();
    }
    if (::fdatasync(file.handle()) != 0) {
        return std::generic_category().message(errno);
    }
    return std::nullopt;
}

// Syncs the folder itself, so that a name it gained or lost outlasts a power cut: the
// reason where that fails.
std::optional<std::string> folder_sync_failure(QString const& folder) {
    int const descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::generic_category().message(errno);
    }
    int const error = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    if (error != 0) {
        return std::generic_category().message(error);
    }
    return std::nullopt;
}

std::string escaped_path(QString const& path) {
    return globals::escaped_text(QFile::encodeName(path).toStdString());
}

// "Hand-history <kind> <path> <deed>[ as <other path>]: <reason>" at critical.
void log_failure(char const* kind, QString const& path, char const* deed, std::string const& reason,
                 QString const& other = QString()) noexcept {
    try {
        std::string context =
            std::string("Hand-history ") + kind + " " + escaped_path(path) + " " + deed;
        if (!other.isEmpty()) {
            context += " as " + escaped_path(other);
        }
        log_refusal(context.c_str(), globals::escaped_text(reason).c_str());
    } catch (...) {
        // A log call never throws into its caller.
    }
}

// Syncs the folder that holds the file after a name in it changed; a failure is logged.
bool sync_folder_of(QString const& path) {
    QString const folder = QFileInfo(path).path();
    std::optional<std::string> const failure = folder_sync_failure(folder);
    if (failure) {
        log_failure("folder", folder, "not synced", *failure);
    }
    return !failure;
}

// Opens the file for reading where it is a plain file within the cap. A file that cannot
// be looked at or opened is unread, and logged: only a file known to be absent is missing.
history_reading open_within_cap(QString const& path, history_file_rules const& rules, QFile& file) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT) {
            return history_reading::missing;
        }
        log_failure("file", path, "not read", std::generic_category().message(errno));
        return history_reading::unread;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > rules.max_file_size) {
        return history_reading::damaged;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log_failure("file", path, "not read", file.errorString().toStdString());
        return history_reading::unread;
    }
    return history_reading::read;
}

}  // namespace

history_reading read_history_file(QString const& path, history_file_rules const& rules,
                                  QByteArray& bytes) {
    bytes.clear();
    QFile file;
    history_reading const state = open_within_cap(path, rules, file);
    if (state != history_reading::read) {
        return state;
    }
    if (!read_within_cap(file, file.size(), rules.max_file_size, bytes)) {
        log_failure("file", path, "not read", file.errorString().toStdString());
        bytes.clear();
        return history_reading::unread;
    }
    if (bytes.size() > rules.max_file_size) {
        bytes.clear();
        return history_reading::damaged;
    }
    return history_reading::read;
}

QString name_stamp(QDateTime const& time) {
    return time.toUTC().toString("yyyyMMdd'T'HHmmss.zzz'Z'");
}

QString free_name_beside(QString const& path, QString const& word, QString const& stamp) {
    QString const beside = path + "." + word + "-" + stamp;
    QString name = beside;
    // Ends: a folder holds finitely many names.
    for (int attempt = 2; is_taken(name); ++attempt) {
        name = beside + "-" + QString::number(attempt);
    }
    return name;
}

bool set_history_file_aside(QString const& path) {
    return is_taken(path) && rename_history_file(path, free_name_beside(path, "damaged"));
}

history_replacement try_replace_history_file(QString const& path,
                                             std::vector<QByteArray> const& parts) {
    // Unbuffered: a part left in a write buffer would meet a full disk only in commit(),
    // which in Qt 5 puts the cut file in place all the same.
    QSaveFile file(path);
    bool is_written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (auto part = parts.begin(); is_written && part != parts.end(); ++part) {
        is_written = file.write(*part) == part->size();
    }
    std::string reason;
    if (!is_written) {
        reason = file.errorString().toStdString();
    } else if (std::optional<std::string> const failure = sync_failure(file)) {
        reason = *failure;
    } else if (file.commit()) {
        return sync_folder_of(path) ? history_replacement::new_synced
                                    : history_replacement::new_unsynced;
    } else {
        reason = file.errorString().toStdString();
    }
    file.cancelWriting();
    log_failure("file", path, "not written", reason);
    return history_replacement::old_kept;
}

bool replace_history_file(QString const& path, std::vector<QByteArray> const& parts) {
    return try_replace_history_file(path, parts) == history_replacement::new_synced;
}

bool rename_history_file(QString const& from, QString const& to) {
    QByteArray const from_name = QFile::encodeName(from);
    QByteArray const to_name = QFile::encodeName(to);
    int error = 0;
    if (::renameat2(AT_FDCWD, from_name.constData(), AT_FDCWD, to_name.constData(),
                    RENAME_NOREPLACE) != 0) {
        error = errno;
    }
    if (error == EINVAL || error == ENOSYS) {
        // A file system that cannot refuse to replace: the folder is the client's alone,
        // so a look first does as well.
        error = EEXIST;
        if (!is_taken(to)) {
            error = ::rename(from_name.constData(), to_name.constData()) == 0 ? 0 : errno;
        }
    }
    if (error == 0) {
        return sync_folder_of(to);
    }
    log_failure("file", from, "not renamed", std::generic_category().message(error), to);
    return false;
}

bool remove_history_file(QString const& path) {
    if (::unlink(QFile::encodeName(path).constData()) == 0) {
        return sync_folder_of(path);
    }
    if (errno == ENOENT) {
        return true;
    }
    log_failure("file", path, "not removed", std::generic_category().message(errno));
    return false;
}

bool make_history_folder(QString const& folder) {
    QStringList missing;
    for (QString name = QDir::cleanPath(QDir(folder).absolutePath()); !is_taken(name);
         name = QFileInfo(name).path()) {
        missing.prepend(name);
    }
    for (QString const& name : missing) {
        if (::mkdir(QFile::encodeName(name).constData(), 0777) != 0) {
            // Another client made it meanwhile, and syncs its parent.
            if (errno == EEXIST && QFileInfo(name).isDir()) {
                continue;
            }
            log_failure("folder", name, "not made", std::generic_category().message(errno));
            return false;
        }
        if (!sync_folder_of(name)) {
            return false;
        }
    }
    return true;
}

history_save_lock::history_save_lock(QString const& folder) {
    QString const path = QDir(folder).filePath(".save-lock");
    int const descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        log_failure("lock", path, "not taken", std::generic_category().message(errno));
        return;
    }
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        int const error = errno;
        ::close(descriptor);
        log_failure("lock", path, "not taken", std::generic_category().message(error));
        return;
    }
    m_descriptor = descriptor;
}

history_save_lock::~history_save_lock() {
    if (m_descriptor >= 0) {
        // Lets go for every descriptor of it, a forked child's too.
        ::flock(m_descriptor, LOCK_UN);
        ::close(m_descriptor);
    }
}

bool is_decimal_name(QString const& text, bool is_signed) {
    int const first = is_signed && text.startsWith('-') ? 1 : 0;
    if (text.size() <= first || text.size() > 20) {
        return false;
    }
    return std::all_of(text.begin() + first, text.end(),
                       [](QChar const c) { return c >= '0' && c <= '9'; });
}

QString history_path(QString const& data_folder, QStringList const& pieces) {
    if (data_folder.isEmpty()) {
        return QString();
    }
    QString path = data_folder;
    for (QString const& piece : pieces) {
        path = QDir(path).filePath(piece);
    }
    return path;
}

}  // namespace games::kit
