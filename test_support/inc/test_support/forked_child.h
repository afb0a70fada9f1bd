#pragma once

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// What a forked child that ran to the end of its body exits with.
inline constexpr int ran_through = 99;

// Runs `body` in a forked child, a crash standing in for the way it ends: the body ends
// the child itself (`_exit`), else the child exits with ran_through once it is done.
// Nothing of the child's memory comes back; its files stay. The child's exit code, -1
// where it did not exit (a signal).
inline int exit_code_of_child(std::function<void()> const& body) {
    std::fflush(nullptr);
    pid_t const child = ::fork();
    if (child == 0) {
        body();
        ::_exit(ran_through);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace test_support
