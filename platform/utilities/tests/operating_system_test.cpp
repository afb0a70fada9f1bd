/*
 * Checks the memory figure against what sysinfo() reports as installed, and the signal functions
 * by raising a real SIGUSR1. The handler notes which stack it ran on in a global that the test
 * reads afterwards.
 */
#include <utilities/operating_system.h>

#include <signal.h>
#include <sys/sysinfo.h>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Starts at -1 so that a handler that never ran differs from one on the normal stack, which stores
// 0.
volatile sig_atomic_t ran_on_alternate_stack = -1;

void note_stack(int) {
    stack_t current{};
    ::sigaltstack(nullptr, &current);
    ran_on_alternate_stack = (current.ss_flags & SS_ONSTACK) != 0;
}

}  // namespace

TEST(OperatingSystem, AvailableRamIsPositiveAndWithinTheInstalledMemory) {
    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    std::uint64_t const total_mib =
        static_cast<std::uint64_t>(info.totalram) * info.mem_unit / (1024 * 1024);
    std::uint64_t const available = frontend::utilities::available_ram_mib();
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total_mib);
}

// A stack overflow can only be reported from a stack of its own.
TEST(OperatingSystem, SignalHandlersRunOnTheAlternateStackUntilReset) {
    frontend::utilities::set_signal_handler(SIGUSR1, note_stack);
    // raise() returns only after the handler has, so the result can be read at once.
    std::raise(SIGUSR1);
    EXPECT_EQ(ran_on_alternate_stack, 1);

    frontend::utilities::reset_signal_handler(SIGUSR1);
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGUSR1, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
