#pragma once

#include <cstdint>

namespace frontend::utilities {

// The physical memory still available, in MiB: MemAvailable of /proc/meminfo,
// else the free memory sysinfo() reports. Async-signal-safe.
std::uint64_t available_ram_mib() noexcept;

// Installs `handler` for `signal` with sigaction, run on a 64 KiB alternate stack
// (set up for the calling thread on first use) so that a stack overflow can still
// be reported. The signal is not blocked while its handler runs: a fault inside
// the handler enters it again. Async-signal-safe.
void set_signal_handler(int signal, void (*handler)(int)) noexcept;
// Back to the default action. Async-signal-safe.
void reset_signal_handler(int signal) noexcept;

}  // namespace frontend::utilities
