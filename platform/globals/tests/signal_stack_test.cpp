#include <globals/signal_stack.h>

#include <signal.h>

#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>

#include <globals/logger.h>

namespace {

stack_t current_signal_stack() {
    stack_t current{};
    EXPECT_EQ(::sigaltstack(nullptr, &current), 0);
    return current;
}

bool is_set(stack_t const& stack) {
    return (stack.ss_flags & SS_DISABLE) == 0;
}

void set_signal_stack(stack_t const& stack) {
    stack_t wanted = stack;
    wanted.ss_flags &= SS_DISABLE;
    EXPECT_EQ(::sigaltstack(&wanted, nullptr), 0);
}

// Runs `body` on a new thread that starts without a signal stack, as the kernel
// makes threads; a sanitizer's own stack is put back before the thread ends.
void on_a_new_thread_without_one(std::function<void()> const& body) {
    std::thread([&body] {
        stack_t const before = current_signal_stack();
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        set_signal_stack(off);
        body();
        set_signal_stack(before);
    }).join();
}

}  // namespace

TEST(ThreadSignalStack, AThreadWithoutOneHasOneOfItsOwnForTheObjectsLife) {
    on_a_new_thread_without_one([] {
        {
            globals::thread_signal_stack const stack;
            stack_t const made = current_signal_stack();
            EXPECT_TRUE(is_set(made));
            EXPECT_EQ(made.ss_size, globals::thread_signal_stack::size);
        }
        EXPECT_FALSE(is_set(current_signal_stack()));
    });
}

// The main thread's stack, or a sanitizer's, is neither replaced nor switched off.
TEST(ThreadSignalStack, AThreadWithOneKeepsIt) {
    on_a_new_thread_without_one([] {
        auto const own = std::make_unique<char[]>(globals::thread_signal_stack::size);
        stack_t set{};
        set.ss_sp = own.get();
        set.ss_size = globals::thread_signal_stack::size;
        set_signal_stack(set);
        {
            globals::thread_signal_stack const stack;
            EXPECT_EQ(current_signal_stack().ss_sp, own.get());
        }
        stack_t const after = current_signal_stack();
        EXPECT_TRUE(is_set(after));
        EXPECT_EQ(after.ss_sp, own.get());
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        set_signal_stack(off);
    });
}

TEST(ThreadSignalStack, AThreadKeepsTheStackItWasGivenFirst) {
    on_a_new_thread_without_one([] {
        globals::ensure_thread_signal_stack();
        stack_t const first = current_signal_stack();
        EXPECT_TRUE(is_set(first));
        globals::ensure_thread_signal_stack();
        EXPECT_EQ(current_signal_stack().ss_sp, first.ss_sp);
    });
}

// spdlog's flush thread runs no code of ours but the logger's flush: that gives it
// its stack, as a first log call gives any thread one.
TEST(ThreadSignalStack, AThreadThatFlushesOrLogsGetsOne) {
    globals::setup_logger({std::make_shared<spdlog::sinks::null_sink_mt>()});
    on_a_new_thread_without_one([] {
        globals::logger->flush();
        EXPECT_TRUE(is_set(current_signal_stack()));
    });
    on_a_new_thread_without_one([] {
        globals::logger->info("a line");
        EXPECT_TRUE(is_set(current_signal_stack()));
    });
    globals::setup_logger({});
}
