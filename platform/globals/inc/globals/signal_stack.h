#pragma once

#include <cstddef>

namespace globals {

// An alternate signal stack for the calling thread while the object lives, so that a
// crash handler can still run when the thread has overflowed its own stack. The
// kernel gives a new thread none. A thread that already has one (the main thread's,
// set up with the crash handler, or one of the sanitizers' own) keeps it, and the
// object does nothing. Made and destroyed on the same thread.
class thread_signal_stack {
public:
    static constexpr std::size_t size = 64 * 1024;

    thread_signal_stack() noexcept;
    ~thread_signal_stack();
    thread_signal_stack(thread_signal_stack const&) = delete;
    thread_signal_stack& operator=(thread_signal_stack const&) = delete;

private:
    // Set while the thread runs on a stack of ours: null when it had one already or
    // none could be made.
    char* m_stack = nullptr;
};

// Gives the calling thread a thread_signal_stack that it keeps until it ends; later
// calls on the same thread do nothing. Every thread the client starts calls it as it
// begins its work: the odds workers at each run, spdlog's flush thread in the
// logger's flush.
void ensure_thread_signal_stack() noexcept;

}  // namespace globals
