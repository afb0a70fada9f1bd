// The definitions below replace libc's; a fortified header would declare open inline.
#undef _FORTIFY_SOURCE

#include <test_support/failing_libc_calls.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A call's failure as asked for: the error, and the part (or, for opens and reads, the
// end) of a path it is asked for.
struct failure {
    int error = 0;
    std::string part;
};

// Read by any thread that touches a file (Qt's and spdlog's included); never freed, so
// that calls made while the program ends find it.
struct failures {
    std::mutex lock;
    std::atomic<int> sync_error{0};
    std::atomic<int> folder_sync_error{0};
    failure removal;
    failure rename;
    failure open;
    failure read;
};

failures& asked() {
    static auto* const made = new failures;
    return *made;
}

// The error a call on that path fails with, 0 where it runs.
int error_for(failure const& wanted, char const* path) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    return wanted.error != 0 && path != nullptr && std::strstr(path, wanted.part.c_str()) != nullptr
               ? wanted.error
               : 0;
}

bool ends_with(char const* path, std::string const& end) {
    std::size_t const length = std::strlen(path);
    return length >= end.size() && end.compare(0, end.size(), path + length - end.size()) == 0;
}

// The error an open or read of that path fails with, 0 where it runs.
int error_at_end(failure const& wanted, char const* path) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    return wanted.error != 0 && path != nullptr && ends_with(path, wanted.part) ? wanted.error : 0;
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
    return length > 0 ? error_at_end(asked().read, path) : 0;
}

int opened(char const* path, int flags, std::va_list arguments) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        mode = va_arg(arguments, mode_t);
    }
    if (int const error = error_at_end(asked().open, path); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

int failed_with(int error) {
    errno = error;
    return -1;
}

bool is_folder(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

int sync_through(long system_call, int descriptor) {
    int error = asked().sync_error.load();
    if (error == 0 && is_folder(descriptor)) {
        error = asked().folder_sync_error.load();
    }
    if (error != 0) {
        return failed_with(error);
    }
    return static_cast<int>(::syscall(system_call, descriptor));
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

extern "C" int fdatasync(int descriptor) {
    return sync_through(SYS_fdatasync, descriptor);
}

extern "C" int fsync(int descriptor) {
    return sync_through(SYS_fsync, descriptor);
}

extern "C" int unlink(char const* path) {
    int const error = error_for(asked().removal, path);
    if (error != 0) {
        return failed_with(error);
    }
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

extern "C" int renameat2(int from_folder, char const* from, int to_folder, char const* to,
                         unsigned int flags) {
    int const error = std::max(error_for(asked().rename, from), error_for(asked().rename, to));
    if (error != 0) {
        return failed_with(error);
    }
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, flags));
}

namespace test_support {

failing_libc_calls::~failing_libc_calls() {
    fail_syncs(0);
    fail_folder_syncs(0);
    fail_removals(0, std::string());
    fail_renames(0, std::string());
    let_reading_run();
}

void failing_libc_calls::fail_syncs(int error) {
    asked().sync_error = error;
}

void failing_libc_calls::fail_folder_syncs(int error) {
    asked().folder_sync_error = error;
}

void failing_libc_calls::fail_removals(int error, std::string const& part) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    asked().removal = {error, part};
}

void failing_libc_calls::fail_renames(int error, std::string const& part) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    asked().rename = {error, part};
}

void failing_libc_calls::fail_opens(int error, std::string const& end) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    asked().open = {error, end};
}

void failing_libc_calls::fail_reads(int error, std::string const& end) {
    std::lock_guard<std::mutex> const guard(asked().lock);
    asked().read = {error, end};
}

void failing_libc_calls::fail_reading(reading_error const& failure, std::string const& end) {
    if (failure.is_open) {
        fail_opens(failure.error, end);
    } else {
        fail_reads(failure.error, end);
    }
}

void failing_libc_calls::let_reading_run() {
    fail_opens(0, std::string());
    fail_reads(0, std::string());
}

}  // namespace test_support
