#include <globals/write_all.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace globals {
namespace {

// A descriptor that its opener left non-blocking refuses bytes while its reader is
// behind: wait until it takes more. False, errno set, when it never will.
bool wait_until_writable(int descriptor) noexcept {
    pollfd watched{descriptor, POLLOUT, 0};
    for (;;) {
        int const ready = ::poll(&watched, 1, -1);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

bool write_all(int descriptor, std::string_view text) noexcept {
    while (!text.empty()) {
        ssize_t const written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_until_writable(descriptor)) {
                return false;
            }
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace globals
