#pragma once

#include <cerrno>
#include <string>

// Opening and reading a file, failing on demand, in a test program linked with the target
// game_kit_failing_reads: that program defines open, open64 and read itself, and every
// library it loads calls those. Each runs as libc's (through the system call) until told
// to fail; the code under test keeps calling libc's names, as it does outside tests.
namespace games::kit::testing {

// The errors an open or a read reports while nothing is known of a file's content, with
// the texts a log shows for them: an access right, a full descriptor table (the process's
// or the system's), a disk error.
struct reading_error {
    char const* name;
    bool is_open;
    int error;
    char const* reason;
};
inline constexpr reading_error reading_errors[] = {
    {"no access", true, EACCES, "Permission denied"},
    {"a full descriptor table", true, EMFILE, "Too many open files"},
    {"the system's table full", true, ENFILE, "Too many open files in system"},
    {"a disk error in the open", true, EIO, "Input/output error"},
    {"a disk error in a read", false, EIO, "Input/output error"},
};

// While it lives, the calls it is told to fail fail with the error given, errno set; when
// it goes, every call runs as libc's again. One at a time.
class failing_reads {
public:
    failing_reads() = default;
    ~failing_reads();
    failing_reads(failing_reads const&) = delete;
    failing_reads& operator=(failing_reads const&) = delete;

    // Every open of a path that ends in `end` from now on; error 0 lets them run again.
    void fail_opens(int error, std::string const& end);
    // Every read of a file whose path ends in `end` from now on; error 0 lets them run
    // again.
    void fail_reads(int error, std::string const& end);
    // The open or every read of a path that ends in `end`, as the error says.
    void fail(reading_error const& failure, std::string const& end);
    // Every open and read from now on.
    void let_every_call_run();
};

}  // namespace games::kit::testing
