#include <globals/signal_stack.h>

#include <signal.h>

#include <new>

namespace globals {
namespace {

bool has_signal_stack() noexcept {
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
}

}  // namespace

thread_signal_stack::thread_signal_stack() noexcept {
    if (has_signal_stack()) {
        return;
    }
    char* const stack = new (std::nothrow) char[size];
    if (stack == nullptr) {
        return;
    }
    stack_t made{};
    made.ss_sp = stack;
    made.ss_size = size;
    made.ss_flags = 0;
    if (::sigaltstack(&made, nullptr) != 0) {
        delete[] stack;
        return;
    }
    m_stack = stack;
}

// Switched off before it is freed, unless something set another since, which then
// stays. A thread that ends from inside a signal handler still stands on it: it is
// left to the process then.
thread_signal_stack::~thread_signal_stack() {
    if (m_stack == nullptr) {
        return;
    }
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_stack) {
        if ((current.ss_flags & SS_ONSTACK) != 0) {
            return;
        }
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    delete[] m_stack;
}

void ensure_thread_signal_stack() noexcept {
    static thread_local thread_signal_stack const stack;
}

}  // namespace globals
