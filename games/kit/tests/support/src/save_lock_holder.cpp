/*
 * Forks a child that takes the folder's save lock, reports it through one pipe, then polls the
 * kernel's lock list until the parent waits for a flock or closes the other pipe. The child then
 * makes its change and hands back what it saw as its exit status. saw_a_wait() closes the pipe and
 * reaps the child; the destructor goes through it too.
 */
#include <game_kit_tests/save_lock_holder.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <game_kit/history_store.h>

namespace games::kit::testing {

namespace {

// How the child ends.
enum child_end : int { saw_the_wait = 0, told_done = 1, no_lock = 2 };

// Whether the other end of the pipe is closed; waits a moment for it, so that the child
// looking at the kernel's list does not spin.
bool is_closed(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    // Nothing is written to this pipe, so only the hang-up makes poll() return above 0; it is
    // reported although just POLLIN is asked for.
    return ::poll(&watched, 1, 1) > 0;
}

[[noreturn]] void hold_the_lock(QString const& folder, std::function<void()> const& change,
                                pid_t waiter, int held, int done) {
    int end = no_lock;
    {
        // The lock lives in an inner block because _exit() runs no destructors.
        history_save_lock const lock(folder);
        if (lock.is_held()) {
            char const word = 'L';
            if (::write(held, &word, 1) == 1) {
                end = wait_for_a_flock_wait(waiter, done) ? saw_the_wait : told_done;
                change();
            }
        }
    }
    ::_exit(end);
}

}  // namespace

bool waits_for_a_flock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) {
            fields.push_back(word);
        }
        // A waiting entry has the arrow as its second word, which puts the pid at index 5; a
        // holder's entry has no arrow.
        if (fields.size() > 5 && fields[1] == "->" && fields[2] == "FLOCK" &&
            fields[5] == std::to_string(pid)) {
            return true;
        }
    }
    return false;
}

bool wait_for_a_flock_wait(pid_t pid, int pipe_end) {
    while (!is_closed(pipe_end)) {
        if (waits_for_a_flock(pid)) {
            return true;
        }
    }
    return false;
}

save_lock_holder::save_lock_holder(QString const& folder, std::function<void()> const& change) {
    int held[2] = {-1, -1};
    int done[2] = {-1, -1};
    if (::pipe(held) != 0 || ::pipe(done) != 0) {
        return;
    }
    pid_t const waiter = ::getpid();
    // Empties stdio's buffers before the fork, so that the child inherits no pending output it
    // could write again.
    std::fflush(nullptr);
    m_child = ::fork();
    if (m_child == 0) {
        ::close(held[0]);
        ::close(done[1]);
        hold_the_lock(folder, change, waiter, held[1], done[0]);
    }
    ::close(held[1]);
    ::close(done[0]);
    m_done = done[1];
    char word = 0;
    // Blocks until the child writes its byte. If the child ends without the lock the read returns
    // 0, which needs this process's own write end closed first.
    m_is_held = m_child > 0 && ::read(held[0], &word, 1) == 1;
    ::close(held[0]);
}

save_lock_holder::~save_lock_holder() {
    saw_a_wait();
}

bool save_lock_holder::saw_a_wait() {
    if (m_done >= 0) {
        ::close(m_done);
        m_done = -1;
    }
    if (m_child <= 0) {
        return false;
    }
    int status = 0;
    bool const ended = ::waitpid(m_child, &status, 0) == m_child;
    // Keeps a later call, the destructor's included, from waiting again; such a call returns false
    // whatever the first one returned.
    m_child = -1;
    return m_is_held && ended && WIFEXITED(status) && WEXITSTATUS(status) == saw_the_wait;
}

}  // namespace games::kit::testing
