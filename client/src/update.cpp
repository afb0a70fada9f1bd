#include "update.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <QFile>

#include <globals/logger.h>
#include <globals/outside_text.h>
#include <gui/manager.h>
#include <utilities/runner.h>

#include "process.h"

namespace client {
namespace {

// O_NOFOLLOW: a folder that is a symbolic link is never opened.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Enough to climb to a folder's parent and stat it, without the right to read it.
constexpr int climb_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The update tree's paths are kept as the file system's bytes, so that a message
// shows a name as it stands, whatever its encoding.
std::string inside(std::string const& folder, std::string const& name) {
    return folder + '/' + name;
}

std::string encoded(QString const& path) {
    return QFile::encodeName(path).toStdString();
}

// A path as a message quotes it.
std::string shown(std::string const& path) {
    return globals::escaped_text(path);
}

// Every critical line of the update run goes to standard error as well: the log
// may be off, and the exit status alone does not say why the run failed.
template <typename... Args>
void tell(fmt::format_string<Args...> format, Args&&... args) {
    std::string const line = fmt::format(format, std::forward<Args>(args)...);
    globals::logger->critical("{}", line);
    std::cerr << line << std::endl;
}

// The canonical path as far as the path exists, cleaned past that.
std::string canonical_or_clean(std::string const& path) {
    std::error_code error;
    std::filesystem::path const absolute = std::filesystem::absolute(path, error);
    std::filesystem::path const canonical =
        error ? std::filesystem::path() : std::filesystem::weakly_canonical(absolute, error);
    return error ? path : canonical.string();
}

// An open folder, closed with the object.
class folder_handle {
public:
    folder_handle() = default;
    explicit folder_handle(int descriptor) : m_descriptor(descriptor) {}
    folder_handle(folder_handle const&) = delete;
    folder_handle& operator=(folder_handle const&) = delete;
    folder_handle(folder_handle&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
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

// Every entry of `folder` but "." and "..", hidden ones included; 0, or the error
// that kept the folder from being read.
int list_folder(int folder, std::vector<listed_entry>& listed) {
    int const descriptor = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* const stream = descriptor < 0 ? nullptr : ::fdopendir(descriptor);
    if (stream == nullptr) {
        int const error = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return error;
    }
    while (dirent const* entry = ::readdir(stream)) {
        std::string const name = entry->d_name;
        if (name != "." && name != "..") {
            listed.push_back({name, kind_of(folder, name.c_str())});
        }
    }
    ::closedir(stream);
    return 0;
}

// mkdir -p: 0, or the error of the first folder on the way that could not be made.
int make_folders(std::string const& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        if (::mkdir(path.substr(0, end).c_str(), 0755) != 0 && errno != EEXIST) {
            return errno;
        }
        if (end == std::string::npos) {
            return 0;
        }
    }
}

constexpr char const* refused_folder = "its folder is refused";

// A folder of the install side, opened (and made when missing) only once a file
// needs it, so that a source folder without files creates nothing. Each call
// tries again, and tells again what stands in the way. An entry in the way that
// is a symbolic link or no folder is refused, and so is the update's own folder or
// any folder below it, where a move would replace a file of the update still to
// be installed.
class target_folder {
public:
    target_folder(std::string path, folder_identity const& update)
        : m_path(std::move(path)), m_update(update) {}
    target_folder(target_folder& parent, std::string const& name)
        : m_parent(&parent),
          m_name(name),
          m_path(inside(parent.path(), name)),
          m_update(parent.m_update) {}

    std::string const& path() const { return m_path; }

    // The open folder, or -1.
    int open() {
        if (m_handle.get() < 0) {
            m_handle = m_parent != nullptr ? open_below_parent() : open_root();
            if (m_handle.get() >= 0 && is_in_update(m_handle.get())) {
                m_handle = refuse(
                    fmt::format("Not installing into the update's own folder '{}'", shown(m_path)));
            }
        }
        return m_handle.get();
    }

    // Why the last open() failed, as the line of a file that could not move gives it.
    std::string const& failure() const { return m_failure; }

private:
    // Below a folder that is not in the update, only the update folder itself is.
    bool is_in_update(int opened) const {
        if (m_parent == nullptr) {
            return lies_within(opened, m_update);
        }
        folder_identity identity;
        return !identify(opened, identity) || identity == m_update;
    }

    folder_handle refuse(std::string const& line) {
        tell("{}", line);
        m_failure = refused_folder;
        return folder_handle();
    }

    folder_handle refuse_link() {
        return refuse(fmt::format("Not installing through the symbolic link '{}'", shown(m_path)));
    }

    folder_handle cannot_create(int error) {
        m_failure = std::strerror(error);
        tell("Cannot create directory '{}': {}", shown(m_path), m_failure);
        return folder_handle();
    }

    folder_handle open_root() {
        int descriptor = ::open(m_path.c_str(), folder_flags);
        if (descriptor < 0 && errno == ENOENT) {
            if (int const error = make_folders(m_path); error != 0) {
                return cannot_create(error);
            }
            descriptor = ::open(m_path.c_str(), folder_flags);
        }
        if (descriptor < 0) {
            int const error = errno;
            return kind_of(AT_FDCWD, m_path.c_str()) == entry_kind::link ? refuse_link()
                                                                         : cannot_create(error);
        }
        return folder_handle(descriptor);
    }

    folder_handle open_below_parent() {
        int const parent = m_parent->open();
        if (parent < 0) {
            m_failure = m_parent->failure();
            return folder_handle();
        }
        switch (kind_of(parent, m_name.c_str())) {
            case entry_kind::missing:
                if (::mkdirat(parent, m_name.c_str(), 0755) != 0 && errno != EEXIST) {
                    return cannot_create(errno);
                }
                break;
            case entry_kind::folder:
                break;
            case entry_kind::link:
                return refuse_link();
            default:
                return cannot_create(EEXIST);
        }
        int const descriptor = ::openat(parent, m_name.c_str(), folder_flags);
        return descriptor >= 0 ? folder_handle(descriptor) : cannot_create(errno);
    }

    target_folder* m_parent = nullptr;
    std::string m_name;
    std::string m_path;
    folder_identity m_update;
    folder_handle m_handle;
    std::string m_failure;
};

class update_mover {
public:
    move_counts const& counts() const { return m_counts; }

    void move_folder(int source, std::string const& source_path, target_folder& target) {
        std::vector<listed_entry> listed;
        if (int const error = list_folder(source, listed); error != 0) {
            fail("Cannot read the folder '{}': {}", shown(source_path), std::strerror(error));
            return;
        }
        for (auto const& entry : listed) {
            std::string const path = inside(source_path, entry.name);
            if (entry.kind == entry_kind::file) {
                move_file(source, source_path, entry.name, target);
            } else if (entry.kind == entry_kind::link) {
                fail("Not installing the symbolic link '{}'", shown(path));
            } else if (entry.kind != entry_kind::folder) {
                fail("Not installing '{}': neither a file nor a folder", shown(path));
            }
        }
        for (auto const& entry : listed) {
            if (entry.kind == entry_kind::folder) {
                move_subfolder(source, source_path, entry.name, target);
            }
        }
    }

private:
    template <typename... Args>
    void fail(fmt::format_string<Args...> format, Args&&... args) {
        tell(format, std::forward<Args>(args)...);
        ++m_counts.failed;
    }

    // One rename(2) puts the new file over the old: a failed move leaves the old one.
    void move_file(int source, std::string const& source_path, std::string const& name,
                   target_folder& target) {
        int const target_descriptor = target.open();
        std::string reason;
        if (target_descriptor < 0) {
            reason = target.failure();
        } else if (::renameat(source, name.c_str(), target_descriptor, name.c_str()) != 0) {
            reason = std::strerror(errno);
        }
        if (!reason.empty()) {
            fail("Cannot move file '{}' to '{}': {}", shown(inside(source_path, name)),
                 shown(inside(target.path(), name)), reason);
            return;
        }
        ++m_counts.moved;
    }

    void move_subfolder(int source, std::string const& source_path, std::string const& name,
                        target_folder& target) {
        std::string const path = inside(source_path, name);
        folder_handle const subfolder(::openat(source, name.c_str(), folder_flags));
        if (subfolder.get() < 0) {
            fail("Cannot read the folder '{}': {}", shown(path), std::strerror(errno));
            return;
        }
        target_folder target_subfolder(target, name);
        move_folder(subfolder.get(), path, target_subfolder);
    }

    move_counts m_counts;
};

struct update_folder {
    folder_handle handle;
    folder_identity identity;
};

// The update folder, opened; nothing, with the reason told, when it is missing, no
// folder, a symbolic link or cannot be read.
std::optional<update_folder> open_update_folder(std::string const& path) {
    update_folder update{folder_handle(::open(path.c_str(), folder_flags)), {}};
    if (update.handle.get() < 0 || !identify(update.handle.get(), update.identity)) {
        int const error = errno;
        tell("Cannot open the update folder '{}': {}", shown(path),
             kind_of(AT_FDCWD, path.c_str()) == entry_kind::link ? "a symbolic link, refused"
                                                                 : std::strerror(error));
        return std::nullopt;
    }
    return update;
}

// Nothing when the update folder could not be opened.
std::optional<move_counts> move_update(std::string const& source, std::string const& target) {
    std::optional<update_folder> const update = open_update_folder(source);
    if (!update) {
        return std::nullopt;
    }
    update_mover mover;
    target_folder root(target, update->identity);
    mover.move_folder(update->handle.get(), source, root);
    return mover.counts();
}

std::string start_failure_reason(frontend::gui::start_result const& started) {
    if (started.error != 0) {
        return std::strerror(started.error);
    }
    return started.signal != 0 ? fmt::format("ended by signal {}", started.signal)
                               : std::string("ended at once");
}

void tell_start_failure(frontend::gui::start_result const& started) {
    std::string const program = globals::escaped_text(started.program);
    if (started.outcome == frontend::gui::launch_outcome::unknown) {
        tell("Cannot tell whether the client '{}' started: no answer within {} ms", program,
             frontend::gui::prepared_start::answer_bound().count());
    } else {
        tell("Cannot start the client '{}': {}", program, start_failure_reason(started));
    }
}

bool is_hidden(std::string const& name) {
    return name.front() == '.';
}

bool is_qml_cache(std::string const& name) {
    std::string const ending = ".qmlc";
    return name.size() >= ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Hidden entries and links stay, as a folder listing without them shows the tree.
void remove_qml_cache_below(int folder) {
    std::vector<listed_entry> listed;
    if (list_folder(folder, listed) != 0) {
        return;
    }
    for (auto const& entry : listed) {
        if (is_hidden(entry.name)) {
            continue;
        }
        if (entry.kind == entry_kind::file && is_qml_cache(entry.name)) {
            ::unlinkat(folder, entry.name.c_str(), 0);
        } else if (entry.kind == entry_kind::folder && entry.name != "bak") {
            folder_handle const subfolder(::openat(folder, entry.name.c_str(), folder_flags));
            if (subfolder.get() >= 0) {
                remove_qml_cache_below(subfolder.get());
            }
        }
    }
}

}  // namespace

void apply_update(frontend::utilities::runner& runner, std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
    update_result const result = install_update(working_folder());
    if (!result.is_complete) {
        exit_client(1);
    }
    runner.set_instance_finished();
    frontend::gui::start_result const started = frontend::gui::manager::start_detached(
        result.install_folder, QString(), frontend::gui::start_program::folder_copy);
    if (started.outcome != frontend::gui::launch_outcome::running) {
        tell_start_failure(started);
        exit_client(1);
    }
    exit_client(0);
}

update_result install_update(std::string const& working_folder) {
    std::string const base = canonical_or_clean(working_folder);
    std::string const parent = canonical_or_clean(inside(base, ".."));
    std::string const source = inside(base, "extracted_updates");
    std::optional<move_counts> const counts = move_update(source, parent);
    remove_qml_cache(parent);
    if (!counts) {
        return {parent, false};
    }
    if (counts->failed > 0) {
        tell("The update is not installed completely; no restart");
    } else if (counts->moved == 0) {
        tell("Nothing to install in '{}'", shown(source));
    }
    return {parent, counts->moved > 0 && counts->failed == 0};
}

move_counts move_extracted_update(QString const& source, QString const& target) {
    return move_update(encoded(source), encoded(target)).value_or(move_counts{0, 1});
}

void remove_qml_cache(std::string const& folder) {
    folder_handle const opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() >= 0) {
        remove_qml_cache_below(opened.get());
    }
}

}  // namespace client
