#pragma once

#include <string>

namespace frontend::utilities {

// Keeps the development settings the user interface reads and claims the
// single-instance key. The key becomes a lock on a file named after its SHA-256
// digest; the kernel frees that lock when the process dies, and the descriptor is
// close-on-exec so a restarted client never inherits it. The password is never
// logged and its bytes are wiped when it is replaced or the runner ends.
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

    // Claims `key` for this process; false when another process holds it. A lock
    // file that cannot be opened or locked, or that is not a regular file of the
    // effective user alone, is told in a warning and on standard error, and the
    // client runs without it. Group and others lose any access to the file.
    bool run(std::string const& key);
    // Releases the key (async-signal-safe: the crash handler calls it).
    void set_instance_finished() noexcept;

    void set_new_instance_tryed() { m_is_new_instance_tryed = true; }
    bool is_new_instance_tryed() const { return m_is_new_instance_tryed; }

    // "<folder>/<sha256 hex of key>.lock", in a folder no other user can write:
    // $XDG_RUNTIME_DIR when that is an absolute path, else "table_client" in the
    // user's cache ($XDG_CACHE_HOME when absolute, else ~/.cache), which run() makes,
    // open to the user alone, where it is missing. "" when none of these variables
    // (nor the user database's home folder) names an absolute folder.
    static std::string lock_file_path(std::string const& key);

private:
    bool m_is_development = false;
    int m_timeout = 0;
    std::string m_username;
    std::string m_password;
    bool m_is_new_instance_tryed = false;
    int m_lock_descriptor = -1;
};

}  // namespace frontend::utilities
