#include <test_support/failing_libc_calls.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A call's failure as asked for: the error, and the part of a path it is asked for.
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

}  // namespace test_support
