#include <utilities/runner.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QCryptographicHash>

#include <globals/logger.h>

namespace frontend::utilities {
namespace {

void wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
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
    char const* runtime_folder = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime_folder && *runtime_folder ? runtime_folder : "/tmp";
    QByteArray const digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    return folder + "/" + digest.toHex().toStdString() + ".lock";
}

bool runner::run(std::string const& key) {
    set_instance_finished();
    std::string const path = lock_file_path(key);
    int const descriptor = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        globals::logger->warn("Cannot open the single-instance lock '{}': {}", path,
                              std::strerror(errno));
        return true;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int const error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            return false;
        }
        globals::logger->warn("Cannot lock the single-instance lock '{}': {}", path,
                              std::strerror(error));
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
