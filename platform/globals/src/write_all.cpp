#include <globals/write_all.h>

#include <unistd.h>

#include <cerrno>

namespace globals {

bool write_all(int descriptor, std::string_view text) noexcept {
    while (!text.empty()) {
        ssize_t const written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace globals
