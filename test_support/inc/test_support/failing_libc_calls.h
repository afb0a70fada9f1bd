#pragma once

#include <cerrno>
#include <string>

// The file calls a save makes, failing on demand, in a test program linked with the
// target test_support_failing_libc_calls: that program defines open, open64, read,
// fdatasync, fsync, unlink and renameat2 itself, and every library it loads calls those.
// Each runs as libc's (through the system call) until told to fail; the code under test
// keeps calling libc's names, as it does outside tests.
namespace test_support {

// The errors a sync reports for data it could not write, with the texts a log shows for
// them: a disk error, and a full disk or quota that NFS and some other file systems report
// only there.
struct sync_error {
    char const* name;
    int error;
    char const* reason;
};
inline constexpr sync_error sync_errors[] = {
    {"EIO", EIO, "Input/output error"},
    {"ENOSPC", ENOSPC, "No space left on device"},
    {"EDQUOT", EDQUOT, "Disk quota exceeded"},
};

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

// While it lives, the calls it is told to fail fail with the error given, errno set;
// when it goes, every call runs as libc's again. One at a time.
class failing_libc_calls {
public:
    failing_libc_calls() = default;
    ~failing_libc_calls();
    failing_libc_calls(failing_libc_calls const&) = delete;
    failing_libc_calls& operator=(failing_libc_calls const&) = delete;

    // Every fdatasync and fsync from now on; 0 lets them run again.
    void fail_syncs(int error);
    // Every fdatasync and fsync of a folder from now on, a file's running as libc's; 0
    // lets them run again.
    void fail_folder_syncs(int error);
    // Every unlink of a path that holds `part`; error 0 lets them run again.
    void fail_removals(int error, std::string const& part);
    // Every renameat2 of a path, either one, that holds `part`; error 0 lets them run again.
    void fail_renames(int error, std::string const& part);
    // Every open of a path that ends in `end` from now on; error 0 lets them run again.
    void fail_opens(int error, std::string const& end);
    // Every read of a file whose path ends in `end` from now on; error 0 lets them run
    // again.
    void fail_reads(int error, std::string const& end);
    // The open or every read of a path that ends in `end`, as the error says.
    void fail_reading(reading_error const& failure, std::string const& end);
    // Every open and read from now on.
    void let_reading_run();
};

}  // namespace test_support
