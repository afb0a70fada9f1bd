#pragma once

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace test_support {

// A full disk at a chosen size, for the writes of this process while it lives: no file
// grows past `bytes` (RLIMIT_FSIZE, which binds root too), and a write that would fails
// with an error rather than ending the process (SIGXFSZ ignored). The limit and the
// signal's handling are put back when it goes, so that nothing leaks into other tests.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }
    file_size_limit(file_size_limit const&) = delete;
    file_size_limit& operator=(file_size_limit const&) = delete;

private:
    rlimit m_saved{};
    void (*m_saved_handler)(int) = SIG_DFL;
};

}  // namespace test_support
