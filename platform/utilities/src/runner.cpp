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

// Makes each missing folder of the absolute path, open to the user alone. A folder
// that cannot be made shows as the lock file's failure to open.
void make_private_folders(std::string const& path) {
    std::size_t end = 0;
    do {
        end = path.find('/', end + 1);
        ::mkdir(path.substr(0, end).c_str(), 0700);
    } while (end != std::string::npos);
}

// See lock_file_path.
std::string lock_folder() {
    // A relative folder in these variables is to be ignored, as the XDG rules say.
    if (std::string const runtime = absolute_variable("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime;
    }
    std::string cache = absolute_variable("XDG_CACHE_HOME");
    if (cache.empty()) {
        std::string const home = home_folder();
        if (home.empty()) {
            return std::string();
        }
        cache = home + "/.cache";
    }
    return cache + "/table_client";
}

// Told on standard error as well as in the log, which may be off: the client runs
// on without the single-instance guard.
void tell_running_unguarded(std::string const& what) {
    std::string const line = what + "; running without it";
    globals::logger->warn("{}", line);
    std::cerr << line << std::endl;
}

void tell_unused_lock(char const* what, std::string const& path, std::string const& reason) {
    tell_running_unguarded(fmt::format("{} the single-instance lock '{}': {}", what,
                                       globals::escaped_text(path), reason));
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

std::string runner::lock_file_path(std::string const& key) {
    std::string const folder = lock_folder();
    if (folder.empty()) {
        return std::string();
    }
    QByteArray const digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
            .toHex();
    return folder + "/" + digest.toStdString() + ".lock";
}

bool runner::run(std::string const& key) {
    set_instance_finished();
    std::string const path = lock_file_path(key);
    if (path.empty()) {
        tell_running_unguarded(
            "No folder for the single-instance lock: neither XDG_RUNTIME_DIR, "
            "XDG_CACHE_HOME nor HOME is an absolute path");
        return true;
    }
    if (absolute_variable("XDG_RUNTIME_DIR").empty()) {
        // The runtime folder is the system's to make; the cache folder is the client's.
        make_private_folders(path.substr(0, path.rfind('/')));
    }
    int const descriptor = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        tell_unused_lock("Cannot open", path, std::strerror(errno));
        return true;
    }
    if (std::string const fault = own_file_fault(descriptor); !fault.empty()) {
        ::close(descriptor);
        tell_unused_lock("Cannot use", path, fault);
        return true;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int const error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            return false;
        }
        tell_unused_lock("Cannot lock", path, std::strerror(error));
        return true;
    }
    m_lock_descriptor = descriptor;
    return true;
}

void runner::set_instance_finished() noexcept {
    if (m_lock_descriptor < 0) {
        return;
    }
    ::flock(m_lock_descriptor, LOCK_UN);
    ::close(m_lock_descriptor);
    m_lock_descriptor = -1;
}

}  // namespace frontend::utilities
