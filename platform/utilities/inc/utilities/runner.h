#pragma once

#include <array>
#include <string>
#include <vector>

namespace frontend::utilities {

// Keeps the development settings the user interface reads and claims the
// single-instance key. The key becomes a lock on a file named after its SHA-256
// digest in each folder of lock_file_paths; the kernel frees those locks when the
// process dies, and their descriptors are close-on-exec so a restarted client never
// inherits them. The password is never logged and its bytes are wiped when it is
// replaced or the runner ends.
class runner {
public:
    runner() = default;
    ~runner();
    runner(runner const&) = delete;
    runner& operator=(runner const&) = delete;

    void set_development(bool is_development) { m_is_development = is_development; }
    void set_timeout(int timeout) { m_timeout = timeout; }
    void set_username(std::string const& username) { m_username = username; }
    void set_password(std::string const& password);

    bool is_development() const { return m_is_development; }
    int timeout() const { return m_timeout; }
    std::string const& username() const { return m_username; }
    std::string const& password() const { return m_password; }

    // Claims `key` for this process: locks the file in each folder of
    // lock_file_paths, and gives false, holding none, when another process holds
    // either. So a client started with a runtime folder (a desktop session) and one
    // started without (a cron job, an ssh shell) find each other in the cache.
    //
    // A folder holds a lock only when it is the effective user's own, not a symbolic
    // link, and writable by no other user; the folders above it may be links. The
    // cache's "table_client" and the missing folders above it are made, open to the
    // user alone, but only inside a folder of the user's own. A lock file must be a
    // regular file of the effective user with one name; group and others lose any
    // access to it. A lock that cannot be used for any of these reasons, or cannot
    // be opened or locked, is told in a warning and on standard error, and the client
    // runs on with the other lock, or without the guard when it has none.
    bool run(std::string const& key);
    // Releases every lock it holds (async-signal-safe: the crash handler calls it).
    void set_instance_finished() noexcept;

    void set_new_instance_tryed() { m_is_new_instance_tryed = true; }
    bool is_new_instance_tryed() const { return m_is_new_instance_tryed; }

    // "<folder>/<sha256 hex of key>.lock" in the order run() takes them: in
    // $XDG_RUNTIME_DIR when that is an absolute path, then in "table_client" of the
    // user's cache ($XDG_CACHE_HOME when absolute, else ~/.cache, with the home folder
    // from $HOME when absolute, else from the user database). The cache's is left out
    // when none of these names an absolute folder.
    static std::vector<std::string> lock_file_paths(std::string const& key);

private:
    // Whether one of the held locks is on the same file as `descriptor`: a second
    // lock of it through another open would refuse this very process.
    bool holds_file_of(int descriptor) const;

    bool m_is_development = false;
    int m_timeout = 0;
    std::string m_username;
    std::string m_password;
    bool m_is_new_instance_tryed = false;
    // One for each folder of lock_file_paths; -1 where none is held.
    std::array<int, 2> m_lock_descriptors{-1, -1};
};

}  // namespace frontend::utilities
