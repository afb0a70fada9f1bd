#include <utilities/runner.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <globals/logger.h>
#include <globals/outside_text.h>

namespace frontend::utilities {
namespace {

void wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
}

// Closes the descriptor it holds when it goes out of scope.
class owned_descriptor {
public:
    explicit owned_descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~owned_descriptor() { reset(); }
    owned_descriptor(owned_descriptor&& other) noexcept : m_descriptor(other.release()) {}
    owned_descriptor& operator=(owned_descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_descriptor = other.release();
        }
        return *this;
    }

    bool is_open() const { return m_descriptor >= 0; }
    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    void reset() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }

    int m_descriptor;
};

// Why a lock cannot be used: the verb of the line that tells it, and the reason.
struct lock_fault {
    char const* what = "";
    std::string reason;
};

lock_fault error_fault(char const* what, int error) {
    return {what, std::strerror(error)};
}

// Why the open lock file is not one the user alone may use, or "" when it is: it
// must be a regular file of the effective user with a single name. Group and others
// lose any access they had to it.
std::string own_file_fault(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    if (status.st_uid != ::geteuid()) {
        return "owned by user " + std::to_string(status.st_uid);
    }
    if (status.st_nlink != 1) {
        return "a file with " + std::to_string(status.st_nlink) + " names";
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(descriptor, status.st_mode & 0700) != 0) {
        return std::string("its mode cannot be made private: ") + std::strerror(errno);
    }
    return std::string();
}

// Why the folder opened without following a link cannot hold a lock, or "" when it
// can: it must be a folder of the effective user that no other user can write, else
// another user could delete the lock or put a file of their choice in its place.
std::string lock_folder_fault(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::strerror(errno);
    }
    if (S_ISLNK(status.st_mode)) {
        return "its folder is a symbolic link";
    }
    if (!S_ISDIR(status.st_mode)) {
        return "its folder is not a directory";
    }
    if (status.st_uid != ::geteuid()) {
        return "its folder is owned by user " + std::to_string(status.st_uid);
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "its folder is writable by other users";
    }
    return std::string();
}

// The variable's value where it is an absolute path, else "".
std::string absolute_variable(char const* name) {
    char const* const value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// $HOME where absolute, else the user's home folder in the user database.
std::string home_folder() {
    if (std::string const home = absolute_variable("HOME"); !home.empty()) {
        return home;
    }
    long const suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::string();
    }
    return found->pw_dir;
}

// The absolute path without trailing slashes, so that its last name is the folder's
// own and not what a link there leads to.
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The absolute path's folder and last name ("/" and "." for the root itself).
std::pair<std::string, std::string> split_path(std::string const& path) {
    std::size_t const slash = path.rfind('/');
    std::string name = path.substr(slash + 1);
    return {slash == 0 ? "/" : path.substr(0, slash), name.empty() ? "." : name};
}

// The user's cache folder ($XDG_CACHE_HOME when absolute, else ~/.cache), "" when
// none can be named. A relative folder in these variables is to be ignored, as the
// XDG rules say.
std::string cache_folder() {
    if (std::string const cache = absolute_variable("XDG_CACHE_HOME"); !cache.empty()) {
        return without_trailing_slashes(cache);
    }
    std::string const home = home_folder();
    return home.empty() ? std::string() : without_trailing_slashes(home) + "/.cache";
}

// A folder that holds a lock: the runtime folder is the system's to make, the cache's
// folder is the client's.
struct lock_place {
    std::string folder;
    bool is_made_where_missing;
};

// See lock_file_paths.
std::vector<lock_place> lock_places() {
    std::vector<lock_place> places;
    if (std::string const runtime = absolute_variable("XDG_RUNTIME_DIR"); !runtime.empty()) {
        places.push_back({without_trailing_slashes(runtime), false});
    }
    if (std::string const cache = cache_folder(); !cache.empty()) {
        places.push_back({cache + "/table_client", true});
    }
    return places;
}

// Opens `name` in the folder `parent` (at `parent_path`) without following a link
// there. Where it is missing and `may_make`, it is made open to the user alone, but
// only inside a folder of the user's own: a client run as root with another user's
// home must not leave that user folders they cannot write.
owned_descriptor open_in(int parent, std::string const& parent_path, std::string const& name,
                         bool may_make, lock_fault& fault) {
    owned_descriptor folder(::openat(parent, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (folder.is_open() || errno != ENOENT || !may_make) {
        if (!folder.is_open()) {
            fault = error_fault("Cannot open", errno);
        }
        return folder;
    }
    std::string const path = parent_path == "/" ? "/" + name : parent_path + "/" + name;
    struct stat status {};
    if (::fstat(parent, &status) != 0) {
        fault = error_fault("Cannot make", errno);
        return folder;
    }
    if (status.st_uid != ::geteuid()) {
        fault = {"Cannot make", fmt::format("'{}' is missing and '{}' is owned by user {}",
                                            globals::escaped_text(path),
                                            globals::escaped_text(parent_path), status.st_uid)};
        return folder;
    }
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        fault = {"Cannot make",
                 fmt::format("'{}': {}", globals::escaped_text(path), std::strerror(errno))};
        return folder;
    }
    folder = owned_descriptor(::openat(parent, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.is_open()) {
        fault = error_fault("Cannot open", errno);
    }
    return folder;
}

// Opens the absolute folder `path`, following links; with `may_make`, a missing one
// is made as open_in makes it.
owned_descriptor open_folder(std::string const& path, bool may_make, lock_fault& fault) {
    owned_descriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.is_open() || errno != ENOENT || !may_make || path == "/") {
        if (!folder.is_open()) {
            fault = error_fault("Cannot open", errno);
        }
        return folder;
    }
    auto const [parent_path, name] = split_path(path);
    owned_descriptor const parent = open_folder(parent_path, may_make, fault);
    if (!parent.is_open()) {
        return owned_descriptor();
    }
    return open_in(parent.get(), parent_path, name, may_make, fault);
}

// The lock file of the place, opened in a folder checked to be the user's own; the
// folders above that one may be links (a cache on another disk).
owned_descriptor open_lock_file(lock_place const& place, std::string const& file_name,
                                lock_fault& fault) {
    auto const [parent_path, name] = split_path(place.folder);
    owned_descriptor const parent = open_folder(parent_path, place.is_made_where_missing, fault);
    if (!parent.is_open()) {
        return owned_descriptor();
    }
    owned_descriptor const folder =
        open_in(parent.get(), parent_path, name, place.is_made_where_missing, fault);
    if (!folder.is_open()) {
        return owned_descriptor();
    }
    if (std::string const reason = lock_folder_fault(folder.get()); !reason.empty()) {
        fault = {"Cannot use", reason};
        return owned_descriptor();
    }
    owned_descriptor file(
        ::openat(folder.get(), file_name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.is_open()) {
        fault = error_fault("Cannot open", errno);
        return file;
    }
    if (std::string const reason = own_file_fault(file.get()); !reason.empty()) {
        fault = {"Cannot use", reason};
        return owned_descriptor();
    }
    return file;
}

// Told on standard error as well as in the log, which may be off.
void tell_running_unguarded(std::string const& what) {
    std::string const line = what + "; running without it";
    globals::logger->warn("{}", line);
    std::cerr << line << std::endl;
}

void tell_unused_lock(lock_fault const& fault, std::string const& path) {
    tell_running_unguarded(fmt::format("{} the single-instance lock '{}': {}", fault.what,
                                       globals::escaped_text(path), fault.reason));
}

std::string lock_file_name(std::string const& key) {
    QByteArray const digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
            .toHex();
    return digest.toStdString() + ".lock";
}

}  // namespace

runner::~runner() {
    wipe(m_password);
    set_instance_finished();
}

void runner::set_password(std::string const& password) {
    wipe(m_password);
    m_password = password;
}

std::vector<std::string> runner::lock_file_paths(std::string const& key) {
    std::string const file_name = lock_file_name(key);
    std::vector<std::string> paths;
    for (lock_place const& place : lock_places()) {
        paths.push_back(place.folder + "/" + file_name);
    }
    return paths;
}

bool runner::run(std::string const& key) {
    set_instance_finished();
    std::vector<lock_place> const places = lock_places();
    if (places.empty()) {
        tell_running_unguarded(
            "No folder for the single-instance lock: neither XDG_RUNTIME_DIR, "
            "XDG_CACHE_HOME nor HOME is an absolute path");
        return true;
    }
    if (!places.back().is_made_where_missing) {
        tell_running_unguarded(
            "No cache folder for the single-instance lock: neither XDG_CACHE_HOME nor HOME is "
            "an absolute path");
    }
    std::string const file_name = lock_file_name(key);
    for (lock_place const& place : places) {
        std::string const path = place.folder + "/" + file_name;
        lock_fault fault;
        owned_descriptor lock = open_lock_file(place, file_name, fault);
        if (!lock.is_open()) {
            tell_unused_lock(fault, path);
            continue;
        }
        if (holds_file_of(lock.get())) {
            continue;  // both folders are one
        }
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                set_instance_finished();
                return false;
            }
            tell_unused_lock(error_fault("Cannot lock", errno), path);
            continue;
        }
        for (int& held : m_lock_descriptors) {
            if (held < 0) {
                held = lock.release();
                break;
            }
        }
    }
    return true;
}

bool runner::holds_file_of(int descriptor) const {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return false;
    }
    for (int const held : m_lock_descriptors) {
        struct stat held_status {};
        if (held >= 0 && ::fstat(held, &held_status) == 0 && held_status.st_dev == status.st_dev &&
            held_status.st_ino == status.st_ino) {
            return true;
        }
    }
    return false;
}

void runner::set_instance_finished() noexcept {
    for (int& descriptor : m_lock_descriptors) {
        if (descriptor >= 0) {
            ::flock(descriptor, LOCK_UN);
            ::close(descriptor);
            descriptor = -1;
        }
    }
}

}  // namespace frontend::utilities
