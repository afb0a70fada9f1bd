#pragma once

#include <functional>

#include <sys/types.h>

#include <QString>

namespace games::kit::testing {

// Whether the process waits for a flock, as the kernel lists it: "1: -> FLOCK ADVISORY
// WRITE <pid> ...".
bool waits_for_a_flock(pid_t pid);

// Looks at the kernel's list of locks until the process waits for a flock, or until the
// other end of the pipe is closed: whether the process waits.
bool wait_for_a_flock_wait(pid_t pid, int pipe_end);

// Another client's save, in a forked child: it takes the folder's save lock, holds it
// until this process waits for it (the kernel's list of locks shows the wait) or tells it
// is done without waiting, then makes its change and ends, letting the lock go. So a save
// of this process that takes the lock finds the change made, and one that does not makes
// its own before it. No clock is read: the child looks at the list until either happens.
class save_lock_holder {
public:
    // Returns once the child holds the lock.
    save_lock_holder(QString const& folder, std::function<void()> const& change);
    ~save_lock_holder();
    save_lock_holder(save_lock_holder const&) = delete;
    save_lock_holder& operator=(save_lock_holder const&) = delete;

    // Whether the child held the lock and saw this process wait for it: tells the child
    // this process is done and waits for it to end.
    bool saw_a_wait();

private:
    pid_t m_child = -1;
    // The write end of the pipe whose closing tells the child this process is done.
    int m_done = -1;
    bool m_is_held = false;
};

}  // namespace games::kit::testing
