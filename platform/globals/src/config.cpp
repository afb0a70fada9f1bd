/*
 * Looks a setting up in the environment variable TABLE_CLIENT_<key> first and then in
 * table_client.ini beside the executable. The file is parsed once for each content: file_readings
 * keeps the last good reading by folder, compares the file's identity at each lookup, and falls
 * back on that reading when the file can no longer be read. The public functions pass the
 * executable's folder and std::cerr to their namesakes in detail, which take both as parameters.
 * Problems travel back in the setting or go out as lines told once a run.
 */
#include <globals/config.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <globals/logger.h>
#include <globals/outside_text.h>
#include <globals/settings_text.h>

namespace globals {
namespace {

using detail::settings_text;

QString executable_folder() {
    char path[4096];
    // readlink adds no terminating NUL, so the length goes along with the bytes. On failure the
    // folder is empty, which the lookups take as having no settings file.
    ssize_t const length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return QString();
    }
    return QFileInfo(QString::fromLocal8Bit(path, static_cast<int>(length))).absolutePath();
}

bool is_writable_folder(QString const& folder) {
    QByteArray const path = QFile::encodeName(folder);
    // Creating a file in a folder takes both write and search permission, hence the two flags.
    return !folder.isEmpty() && QFileInfo(folder).isDir() &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}

QByteArray settings_file_path(QString const& settings_folder) {
    return QFile::encodeName(settings_folder + "/table_client.ini");
}

std::string system_reason(int error) {
    return std::generic_category().message(error);
}

// What tells one content of a file from another: a file written, replaced or touched
// differs in at least one of them.
struct file_identity {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    // The change time moves even when a tool sets the modification time back, so a rewrite of the
    // same size in place still shows.
    timespec changed;
};

bool operator==(timespec const& left, timespec const& right) {
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

bool operator==(file_identity const& left, file_identity const& right) {
    return left.device == right.device && left.inode == right.inode && left.size == right.size &&
           left.modified == right.modified && left.changed == right.changed;
}

file_identity identity_of(struct stat const& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// A good reading of a settings file: its text, or that there was no file.
struct file_reading {
    // Both members are set or both are empty. An empty pair is a good reading too: it records that
    // the file is absent, unlike a failure to read it.
    std::optional<file_identity> identity;      // none: no file
    std::shared_ptr<settings_text const> text;  // null: no file
};

// What is known of a settings file now, and why it could not be read now ("" when it
// could).
struct current_reading {
    std::optional<file_reading> reading;  // none: nothing, the file never having been read
    std::string failure;
};

struct file_bytes {
    QByteArray bytes;
    file_identity identity;
};

// The file's bytes in memory, or why they cannot be read. Opened without waiting, should
// the file be a pipe.
std::optional<file_bytes> read_whole_file(QByteArray const& path, std::string& failure) {
    // With O_NONBLOCK, opening a pipe that has no writer returns at once instead of hanging the
    // lookup.
    int const descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        failure = system_reason(errno);
        return std::nullopt;
    }
    file_bytes read;
    struct stat status {};
    // The identity is taken before the bytes and from the open descriptor. If the file is changed
    // during the read, the stored identity is the older one, so the next lookup sees a difference
    // and reads again.
    bool is_read = ::fstat(descriptor, &status) == 0;
    read.identity = identity_of(status);
    char buffer[4096];
    while (is_read) {
        ssize_t const count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        if (count > 0) {
            read.bytes.append(buffer, static_cast<int>(count));
        } else if (errno != EINTR) {
            is_read = false;
        }
    }
    // Saved at once because close may overwrite errno; it has a meaning only when is_read is
    // false.
    int const error = errno;
    ::close(descriptor);
    if (!is_read) {
        failure = system_reason(error);
        return std::nullopt;
    }
    return read;
}

// The last good reading of each settings file, by folder.
class file_readings {
public:
    // The lock covers only the map, not the file access or the parsing. Two threads may therefore
    // parse the same new content at once, and the later one to remember its reading wins.
    current_reading read(QString const& settings_folder) {
        QByteArray const path = settings_file_path(settings_folder);
        struct stat status {};
        if (::stat(path.constData(), &status) != 0) {
            int const error = errno;
            // An absent file replaces the earlier reading, so deleting the file drops its
            // settings. Other errors, such as a denied permission, keep them.
            if (error == ENOENT || error == ENOTDIR) {
                return {remember(settings_folder, file_reading()), std::string()};
            }
            return failed(settings_folder, system_reason(error));
        }
        // This is a copy whose shared pointer keeps the parsed text alive even if another thread
        // replaces the map entry meanwhile.
        std::optional<file_reading> known = last(settings_folder);
        if (known && known->identity && *known->identity == identity_of(status)) {
            return {known, std::string()};
        }
        std::string failure;
        std::optional<file_bytes> const read = read_whole_file(path, failure);
        if (!read) {
            return failed(settings_folder, failure);
        }
        // The identity comes from the opened file, not from the stat above, as the file may have
        // been replaced between the two calls.
        file_reading const reading{read->identity,
                                   std::make_shared<settings_text const>(read->bytes)};
        return {remember(settings_folder, reading), std::string()};
    }

private:
    std::optional<file_reading> last(QString const& settings_folder) {
        std::lock_guard<std::mutex> const guard(m_lock);
        auto const found = m_readings.find(settings_folder);
        if (found == m_readings.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    file_reading remember(QString const& settings_folder, file_reading const& reading) {
        std::lock_guard<std::mutex> const guard(m_lock);
        m_readings[settings_folder] = reading;
        return reading;
    }

    // The map stays untouched, so the next lookup tries the file again. The reading is none when
    // no earlier attempt succeeded.
    current_reading failed(QString const& settings_folder, std::string const& failure) {
        return {last(settings_folder), failure};
    }

    std::mutex m_lock;
    std::map<QString, file_reading> m_readings;
};

file_readings& readings() {
    // Made on first use, so a lookup during the start-up of another static object finds it ready.
    static file_readings all;
    return all;
}

// Tells `message` on `errors` once a run for each settings folder.
void tell_once(std::ostream& errors, QString const& settings_folder, std::string const& message) {
    static std::mutex lock;
    static std::set<std::pair<QString, std::string>> told;
    std::lock_guard<std::mutex> const guard(lock);
    // The message is part of the key, so a new reason for the same folder is told while a repeated
    // one is not. Writing under the lock keeps lines from different threads apart.
    if (told.insert({settings_folder, message}).second) {
        errors << message << std::endl;
    }
}

std::string unreadable_file_line(QString const& settings_folder, std::string const& failure) {
    return "Cannot read the settings file '" +
           escaped_text(settings_file_path(settings_folder).toStdString()) + "': " + failure;
}

setting read_settings_file(QString const& key, QString const& settings_folder,
                           std::ostream& errors) {
    current_reading const current = readings().read(settings_folder);
    // With no earlier reading to fall back on, the failure becomes the problem of the setting
    // asked for. With one, the lookup goes on and the failure is only told.
    if (!current.reading) {
        return {setting_source::settings_file, QString(),
                "cannot be read (" + current.failure + ")"};
    }
    if (!current.failure.empty()) {
        tell_once(errors, settings_folder,
                  unreadable_file_line(settings_folder, current.failure) +
                      "; its settings stay as last read");
    }
    std::shared_ptr<settings_text const> const& text = current.reading->text;
    if (!text) {
        return {};
    }
    // This runs at every lookup, whichever key is asked for; tell_once keeps it to one line for
    // each message.
    for (int const line : text->open_quote_lines()) {
        tell_once(errors, settings_folder,
                  "Line " + std::to_string(line) +
                      " of table_client.ini leaves a quote open; it ends with the line");
    }
    return text->value(key);
}

bool is_blank(QString const& value) {
    return value.trimmed().isEmpty();
}

}  // namespace

setting read_setting(QString const& key, blank_value blank) {
    return detail::read_setting(key, executable_folder(), std::cerr, blank);
}

QString config_value(QString const& key) {
    return detail::config_value(key, executable_folder(), std::cerr);
}

std::string setting_name(QString const& key, setting_source source) {
    // For DATA_DIR this gives "DATA_DIR in table_client.ini" or "TABLE_CLIENT_DATA_DIR", the name
    // under which the user finds it.
    std::string const name = key.toStdString();
    return source == setting_source::settings_file ? name + " in table_client.ini"
                                                   : "TABLE_CLIENT_" + name;
}

std::string settings_file_problem() {
    return detail::settings_file_problem(executable_folder());
}

QString data_folder() {
    return detail::data_folder(executable_folder());
}

namespace detail {

setting read_setting(QString const& key, QString const& settings_folder, std::ostream& errors,
                     blank_value blank) {
    bool const is_blank_absent = blank == blank_value::counts_as_absent;
    QByteArray const variable = "TABLE_CLIENT_" + key.toUtf8();
    if (qEnvironmentVariableIsSet(variable.constData())) {
        QString const value = qEnvironmentVariable(variable.constData());
        // A blank variable gives way to the file only when blanks count as absent; otherwise even
        // an empty one hides the file's value.
        if (!is_blank_absent || !is_blank(value)) {
            return {setting_source::environment, value, {}};
        }
    }
    // Without this test an empty folder would make the path "/table_client.ini", at the root of
    // the file system.
    if (settings_folder.isEmpty()) {
        return {};
    }
    setting const found = read_settings_file(key, settings_folder, errors);
    // The problem is tested first because a setting that could not be read may carry an empty
    // value; taken as blank, it would pass for absent and its problem would be lost.
    if (is_blank_absent && found.problem.empty() && is_blank(found.value)) {
        return {};
    }
    return found;
}

QString config_value(QString const& key, QString const& settings_folder, std::ostream& errors) {
    setting const found = read_setting(key, settings_folder, errors);
    if (!found.problem.empty()) {
        // The returned text has no place for the problem, so it goes out as a line here; a caller
        // that must act on it uses read_setting.
        tell_once(errors, settings_folder,
                  "The setting " + setting_name(key, found.source) + ' ' + found.problem +
                      "; it is left unset");
    }
    return found.value;
}

std::string settings_file_problem(QString const& settings_folder) {
    if (settings_folder.isEmpty()) {
        return std::string();
    }
    // This looks at the file anew, so it tells the present state, and reports a failure even while
    // an older reading still serves the settings.
    std::string const failure = readings().read(settings_folder).failure;
    return failure.empty() ? std::string() : unreadable_file_line(settings_folder, failure);
}

QString data_folder(QString const& application_folder) {
    // A configured folder is returned as it stands, without a test that it exists or can be
    // written.
    QString const setting = globals::config_value("DATA_DIR");
    if (!setting.isEmpty()) {
        return setting;
    }
    if (is_writable_folder(application_folder)) {
        return application_folder;
    }
    QString const user_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath also succeeds when the folder exists already. After a failure the path is still
    // returned, so a caller must expect its own file operations there to fail.
    if (!QDir().mkpath(user_folder)) {
        // The folder comes from the environment (XDG_DATA_HOME, HOME).
        logger->error("Cannot create the data folder '{}'",
                      escaped_text(QFile::encodeName(user_folder).toStdString()));
    }
    return user_folder;
}

}  // namespace detail
}  // namespace globals
