// The definitions below replace libc's; a fortified header would declare open inline.
#undef _FORTIFY_SOURCE

#include <game_kit_tests/failing_reads.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A call's failure as asked for: the error, and the end of the paths it is asked for.
struct failure {
    int error = 0;
    std::string end;
};

// Read by any thread that touches a file (Qt's and spdlog's included); never freed, so
// that calls made while the program ends find it.
struct failures {
    std::mutex lock;
    failure open;
    failure read;
};

failures& asked() {
    static auto* const made = new failures;
    return *made;
}

bool ends_with(char const* path, std::string const& end) {
    std::size_t const length = std::strlen(path);
    return length >= end.size() && end.compare(0, end.size(), path + length - end.size()) == 0;
}

// The error a call on that path fails with, 0 where it runs.
int error_for(failure const& wanted, char const* path) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    return wanted.error != 0 && path != nullptr && ends_with(path, wanted.end) ? wanted.error : 0;
}

// The error a read of that descriptor fails with, 0 where it runs: its path is looked up
// only while reads are asked to fail.
int read_error_for(int descriptor) {
    {
        std::lock_guard<std::mutex> const guard(asked().lock);
        if (asked().read.error == 0) {
            return 0;
        }
    }
    std::string const link = "/proc/self/fd/" + std::to_string(descriptor);
    char path[PATH_MAX + 1] = {};
    ssize_t const length = ::readlink(link.c_str(), path, PATH_MAX);
    return length > 0 ? error_for(asked().read, path) : 0;
}

int opened(char const* path, int flags, std::va_list arguments) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        mode = va_arg(arguments, mode_t);
    }
    if (int const error = error_for(asked().open, path); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

}  // namespace

extern "C" int open(char const* path, int flags, ...) {
    std::va_list arguments;
    va_start(arguments, flags);
    int const descriptor = opened(path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

// Qt opens files by this name.
extern "C" int open64(char const* path, int flags, ...) __attribute__((alias("open")));

extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
    if (int const error = read_error_for(descriptor); error != 0) {
        errno = error;
        return -1;
    }
    return ::syscall(SYS_read, descriptor, buffer, size);
}

namespace games::kit::testing {

failing_reads::~failing_reads() {
    let_every_call_run();
}

void failing_reads::fail_opens(int error, std::string const& end) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    asked().open = {error, end};
}

void failing_reads::fail_reads(int error, std::string const& end) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    asked().read = {error, end};
}

void failing_reads::fail(reading_error const& failure, std::string const& end) {
    if (failure.is_open) {
        fail_opens(failure.error, end);
    } else {
        fail_reads(failure.error, end);
    }
}

void failing_reads::let_every_call_run() {
    fail_opens(0, std::string());
    fail_reads(0, std::string());
}

}  // namespace games::kit::testing
