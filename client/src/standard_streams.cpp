#include "standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace client {
namespace {

bool is_closed(int descriptor) {
    return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

// open takes the lowest free number, which is the stream's own as those below it are
// open by now. Not close-on-exec: a standard stream is passed on.
void hold_with_null_device(int descriptor) {
    int const held = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != descriptor) {
        ::dup2(held, descriptor);
        ::close(held);
    }
}

}  // namespace

closed_streams hold_standard_streams() noexcept {
    bool closed[3] = {};
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        closed[descriptor] = is_closed(descriptor);
        if (closed[descriptor]) {
            hold_with_null_device(descriptor);
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    closed_streams result;
    result.input = closed[STDIN_FILENO];
    result.output = closed[STDOUT_FILENO];
    return result;
}

}  // namespace client
