#include "update.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <globals/logger.h>
#include <globals/outside_text.h>
#include <gui/manager.h>
#include <utilities/runner.h>

#include "process.h"

namespace client {
namespace {

constexpr QDir::Filters file_filter = QDir::Files | QDir::NoSymLinks;
constexpr QDir::Filters folder_filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
// O_NOFOLLOW: a folder that is a symbolic link is never opened.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Enough to climb to a folder's parent and stat it, without the right to read it.
constexpr int climb_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;

QString inside(QString const& folder, QString const& name) {
    return folder + QDir::separator() + name;
}

QStringList entries(QString const& folder, QDir::Filters filter) {
    return QDir(folder).entryList(filter, QDir::Unsorted);
}

QString canonical_or_clean(QString const& path) {
    QString const canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// An open folder, closed with the object.
class folder_handle {
public:
    folder_handle() = default;
    explicit folder_handle(int descriptor) : m_descriptor(descriptor) {}
    folder_handle(folder_handle const&) = delete;
    folder_handle& operator=(folder_handle const&) = delete;
    folder_handle& operator=(folder_handle&& other) noexcept {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~folder_handle() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }

    int get() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};

// Where a folder stands on its file system, whatever path leads there.
struct folder_identity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(folder_identity const& other) const {
        return device == other.device && inode == other.inode;
    }
};

bool identify(int folder, folder_identity& identity) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) {
        return false;
    }
    identity = {status.st_dev, status.st_ino};
    return true;
}

// Whether `folder` is `ancestor` or lies below it, climbing ".." up to the root
// (whose ".." is itself). A climb that fails cannot rule it out: it counts as below.
bool lies_within(int folder, folder_identity const& ancestor) {
    folder_handle current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    folder_identity identity;
    if (current.get() < 0 || !identify(current.get(), identity)) {
        return true;
    }
    for (;;) {
        if (identity == ancestor) {
            return true;
        }
        folder_handle parent(::openat(current.get(), "..", climb_flags));
        folder_identity parent_identity;
        if (parent.get() < 0 || !identify(parent.get(), parent_identity)) {
            return true;
        }
        if (parent_identity == identity) {
            return false;
        }
        current = std::move(parent);
        identity = parent_identity;
    }
}

enum class entry_kind { missing, file, folder, link, other };

// What `name` in `folder` is, without following a link (lstat).
entry_kind kind_of(int folder, char const* name) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return entry_kind::missing;
    }
    if (S_ISLNK(status.st_mode)) {
        return entry_kind::link;
    }
    if (S_ISREG(status.st_mode)) {
        return entry_kind::file;
    }
    return S_ISDIR(status.st_mode) ? entry_kind::folder : entry_kind::other;
}

struct listed_entry {
    std::string name;
    entry_kind kind;
};

// Every entry of `folder` but "." and "..", hidden ones included; false when the
// folder cannot be read.
bool list_folder(int folder, std::vector<listed_entry>& listed) {
    int const descriptor = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* const stream = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
    if (stream == nullptr) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return false;
    }
    while (dirent const* entry = ::readdir(stream)) {
        std::string const name = entry->d_name;
        if (name != "." && name != "..") {
            listed.push_back({name, kind_of(folder, name.c_str())});
        }
    }
    ::closedir(stream);
    return true;
}

// A folder of the install side, opened (and made when missing) only once a file
// needs it, so that a source folder without files creates nothing. Each call
// tries again. An entry in the way that is a symbolic link or no folder is
// refused, and so is the update's own folder or any folder below it, where a
// move would replace a file of the update still to be installed.
class target_folder {
public:
    target_folder(QString path, folder_identity const& update)
        : m_path(std::move(path)), m_update(update) {}
    target_folder(target_folder& parent, std::string name)
        : m_parent(&parent),
          m_name(std::move(name)),
          m_path(inside(parent.path(), QFile::decodeName(m_name.c_str()))),
          m_update(parent.m_update) {}

    QString const& path() const { return m_path; }

    // The open folder, or -1.
    int open() {
        if (m_handle.get() < 0) {
            folder_handle opened = m_parent != nullptr ? open_below_parent() : open_root();
            if (opened.get() >= 0 && is_in_update(opened.get())) {
                globals::logger->critical("Not installing into the update's own folder '{}'",
                                          m_path.toStdString());
                opened = folder_handle();
            }
            m_handle = std::move(opened);
        }
        return m_handle.get();
    }

private:
    // Below a folder that is not in the update, only the update folder itself is.
    bool is_in_update(int opened) const {
        if (m_parent == nullptr) {
            return lies_within(opened, m_update);
        }
        folder_identity identity;
        return !identify(opened, identity) || identity == m_update;
    }

    folder_handle open_root() const {
        QByteArray const path = QFile::encodeName(m_path);
        int descriptor = ::open(path.constData(), folder_flags);
        if (descriptor < 0 && errno == ENOENT && QDir().mkpath(m_path)) {
            descriptor = ::open(path.constData(), folder_flags);
        }
        return folder_handle(descriptor);
    }

    folder_handle open_below_parent() const {
        int const parent = m_parent->open();
        if (parent < 0) {
            return folder_handle();
        }
        switch (kind_of(parent, m_name.c_str())) {
            case entry_kind::missing:
                if (::mkdirat(parent, m_name.c_str(), 0755) != 0 && errno != EEXIST) {
                    return folder_handle();
                }
                break;
            case entry_kind::folder:
                break;
            case entry_kind::link:
                globals::logger->critical("Not installing through the symbolic link '{}'",
                                          m_path.toStdString());
                return folder_handle();
            default:
                return folder_handle();
        }
        return folder_handle(::openat(parent, m_name.c_str(), folder_flags));
    }

    target_folder* m_parent = nullptr;
    std::string m_name;
    QString m_path;
    folder_identity m_update;
    folder_handle m_handle;
};

class update_mover {
public:
    move_counts const& counts() const { return m_counts; }

    void move_folder(int source, QString const& source_path, target_folder& target) {
        std::vector<listed_entry> listed;
        if (!list_folder(source, listed)) {
            fail("Cannot read the folder '{}'", source_path);
            return;
        }
        for (auto const& entry : listed) {
            if (entry.kind == entry_kind::file) {
                move_file(source, source_path, entry.name, target);
            } else if (entry.kind == entry_kind::link) {
                fail("Not installing the symbolic link '{}'", path_of(source_path, entry.name));
            } else if (entry.kind != entry_kind::folder) {
                fail("Not installing '{}': neither a file nor a folder",
                     path_of(source_path, entry.name));
            }
        }
        for (auto const& entry : listed) {
            if (entry.kind == entry_kind::folder) {
                move_subfolder(source, source_path, entry.name, target);
            }
        }
    }

private:
    static QString path_of(QString const& folder, std::string const& name) {
        return inside(folder, QFile::decodeName(name.c_str()));
    }

    void fail(char const* message, QString const& path) {
        globals::logger->critical(fmt::runtime(message), path.toStdString());
        ++m_counts.failed;
    }

    // One rename(2) puts the new file over the old: a failed move leaves the old one.
    void move_file(int source, QString const& source_path, std::string const& name,
                   target_folder& target) {
        int const target_descriptor = target.open();
        if (target_descriptor < 0) {
            globals::logger->critical("Cannot create directory '{}'", target.path().toStdString());
        }
        if (target_descriptor < 0 ||
            ::renameat(source, name.c_str(), target_descriptor, name.c_str()) != 0) {
            globals::logger->critical("Cannot move file '{}' to '{}'",
                                      path_of(source_path, name).toStdString(),
                                      path_of(target.path(), name).toStdString());
            ++m_counts.failed;
            return;
        }
        ++m_counts.moved;
    }

    void move_subfolder(int source, QString const& source_path, std::string const& name,
                        target_folder& target) {
        folder_handle const subfolder(::openat(source, name.c_str(), folder_flags));
        if (subfolder.get() < 0) {
            fail("Cannot read the folder '{}'", path_of(source_path, name));
            return;
        }
        target_folder target_subfolder(target, name);
        move_folder(subfolder.get(), path_of(source_path, name), target_subfolder);
    }

    move_counts m_counts;
};

std::string start_failure_reason(frontend::gui::start_result const& started) {
    if (started.error != 0) {
        return std::strerror(started.error);
    }
    return started.signal != 0 ? fmt::format("ended by signal {}", started.signal)
                               : std::string("ended at once");
}

// Told on standard error as well: the log may be off.
void tell_start_failure(frontend::gui::start_result const& started) {
    std::string const program = globals::escaped_text(started.program);
    std::string const line =
        started.outcome == frontend::gui::launch_outcome::unknown
            ? fmt::format("Cannot tell whether the client '{}' started: no answer within {} ms",
                          program, frontend::gui::prepared_start::answer_bound().count())
            : fmt::format("Cannot start the client '{}': {}", program,
                          start_failure_reason(started));
    globals::logger->critical("{}", line);
    std::cerr << line << std::endl;
}

}  // namespace

void apply_update(frontend::utilities::runner& runner, std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    update_result const result = install_update(QDir::currentPath());
    if (!result.is_complete) {
        globals::logger->critical("The update is not installed completely; no restart");
        exit_client(1);
    }
    runner.set_instance_finished();
    frontend::gui::start_result const started =
        frontend::gui::manager::start_detached(QDir(result.install_folder), QString());
    if (started.outcome != frontend::gui::launch_outcome::running) {
        tell_start_failure(started);
        exit_client(1);
    }
    exit_client(0);
}

update_result install_update(QString const& working_folder) {
    QString const base = canonical_or_clean(working_folder);
    QString const parent = canonical_or_clean(inside(base, ".."));
    QString const source = inside(base, "extracted_updates");
    move_counts const counts = move_extracted_update(source, parent);
    remove_qml_cache(parent);
    if (counts.moved == 0 && counts.failed == 0) {
        globals::logger->critical("Nothing to install in '{}'", source.toStdString());
    }
    return {parent, counts.moved > 0 && counts.failed == 0};
}

move_counts move_extracted_update(QString const& source, QString const& target) {
    folder_handle const source_folder(::open(QFile::encodeName(source).constData(), folder_flags));
    folder_identity update;
    if (source_folder.get() < 0 || !identify(source_folder.get(), update)) {
        globals::logger->critical("Cannot open the update folder '{}'", source.toStdString());
        return {0, 1};
    }
    update_mover mover;
    target_folder root(target, update);
    mover.move_folder(source_folder.get(), source, root);
    return mover.counts();
}

void remove_qml_cache(QString const& folder) {
    for (QString const& name : entries(folder, file_filter)) {
        if (name.endsWith(QLatin1String(".qmlc"), Qt::CaseSensitive)) {
            QFile::remove(inside(folder, name));
        }
    }
    for (QString const& name : entries(folder, folder_filter)) {
        if (name != QLatin1String("bak")) {
            remove_qml_cache(inside(folder, name));
        }
    }
}

}  // namespace client
