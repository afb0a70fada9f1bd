#include <utilities/runner.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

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

// Told on standard error as well as in the log, which may be off: the client runs
// on without the single-instance guard.
void tell_unused_lock(char const* what, std::string const& path, std::string const& reason) {
    std::string const line = fmt::format("{} the single-instance lock '{}': {}; running without it",
                                         what, globals::escaped_text(path), reason);
    globals::logger->warn("{}", line);
    std::cerr << line << std::endl;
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
    QByteArray const digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256)
            .toHex();
    char const* const runtime_folder = std::getenv("XDG_RUNTIME_DIR");
    // A relative runtime folder is to be ignored, as the XDG rules say.
    if (runtime_folder != nullptr && runtime_folder[0] == '/') {
        return std::string(runtime_folder) + "/" + digest.toStdString() + ".lock";
    }
    return "/tmp/" + digest.toStdString() + "-" + std::to_string(::geteuid()) + ".lock";
}

bool runner::run(std::string const& key) {
    set_instance_finished();
    std::string const path = lock_file_path(key);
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
