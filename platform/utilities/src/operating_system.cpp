/*
 * Measures free memory and switches signal handlers without allocating, so that a crash handler
 * can call it. The memory figure comes from the text of /proc/meminfo, read into a stack buffer
 * and parsed by hand, with sysinfo() as the fallback. Installing a handler first registers one
 * static alternate stack, which SA_ONSTACK then makes the handler run on.
 */
#include <utilities/operating_system.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>

namespace frontend::utilities {
namespace {

constexpr std::size_t alternate_stack_size = 64 * 1024;
alignas(16) char alternate_stack[alternate_stack_size];
std::atomic<bool> is_alternate_stack_set{false};

void set_alternate_stack() noexcept {
    // The exchange lets a single caller through, so the stack is registered once, for the thread
    // that came first.
    if (is_alternate_stack_set.exchange(true)) {
        return;
    }
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = alternate_stack_size;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);
}

// Reads the whole small file into `buffer` without allocating; returns the length.
std::size_t read_file(char const* path, char* buffer, std::size_t size) noexcept {
    int const descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return 0;
    }
    std::size_t length = 0;
    // One byte stays free for the terminator: a buffer of 8192 takes at most 8191 bytes. A read
    // may give less than asked, hence the loop.
    while (length + 1 < size) {
        ssize_t const count = ::read(descriptor, buffer + length, size - 1 - length);
        if (count <= 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    buffer[length] = '\0';
    return length;
}

// The kB figure of "MemAvailable:" in /proc/meminfo's text, or -1.
long long mem_available_kib(char const* text) noexcept {
    static constexpr char label[] = "MemAvailable:";
    char const* position = std::strstr(text, label);
    if (position == nullptr) {
        return -1;
    }
    // sizeof counts the terminator: 14 - 1 skips the label's 13 characters.
    position += sizeof label - 1;
    while (*position == ' ' || *position == '\t') {
        ++position;
    }
    if (*position < '0' || *position > '9') {
        return -1;
    }
    long long kib = 0;
    for (; *position >= '0' && *position <= '9'; ++position) {
        kib = kib * 10 + (*position - '0');
    }
    return kib;
}

}  // namespace

std::uint64_t available_ram_mib() noexcept {
    char text[8192];
    if (read_file("/proc/meminfo", text, sizeof text) > 0) {
        long long const kib = mem_available_kib(text);
        // Zero is a valid figure; only -1, no readable label or number, falls through to
        // sysinfo().
        if (kib >= 0) {
            return static_cast<std::uint64_t>(kib) / 1024;
        }
    }
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) {
        return 0;
    }
    // freeram counts units of mem_unit bytes: 262144 units of 4096 give 1024 MiB.
    return static_cast<std::uint64_t>(info.freeram) * info.mem_unit / (1024 * 1024);
}

void set_signal_handler(int signal, void (*handler)(int)) noexcept {
    set_alternate_stack();
    struct sigaction action {};
    action.sa_handler = handler;
    // SA_NODEFER: a fault inside the handler enters it again instead of ending the
    // process at once, so the handler decides what happens.
    action.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void reset_signal_handler(int signal) noexcept {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace frontend::utilities
