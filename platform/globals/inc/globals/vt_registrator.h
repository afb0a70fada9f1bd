#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <globals/trace_record.h>

// A fixed ring: `head` is the oldest record, `tail` the slot written next, one slot
// always stays free; full, a push drops the oldest record and counts it.
// Capacity 0 switches the ring off.
template <typename T>
struct vt_ring {
    std::uint32_t capacity = 0;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::uint32_t dropped = 0;
    std::vector<T> storage;  // not "slots": Qt defines that word as a macro

    std::uint32_t size() const {
        return tail >= head ? tail - head : tail + capacity - head;
    }
    // k = 1 is the newest record.
    T const& newest(std::uint32_t k) const { return storage[(head + size() - k) % capacity]; }
};

using stack_tracer_utility::VTLogInfo;

// The two process-wide rings: call traces (1024 slots) and event texts (256 slots).
// Every thread pushes and pops under one mutex; the crash handler reads them
// without waiting for it.
class vt_registrator {
public:
    using trace_ring = vt_ring<VTLogInfo>;
    using event_ring = vt_ring<std::string>;
    using crash_visitor = void (*)(trace_ring const&, event_ring const&, void* context);

    static void push(VTLogInfo const& record);
    // Removes the newest record when its line, file, function and label match.
    static void pop(int line, std::string const& file, std::string const& function,
                    std::string const& label);
    static void push_event(std::string const& text);

    // For the crash handler: tries the lock a few times, else reads unlocked.
    // Allocates nothing.
    static void read_for_crash(crash_visitor visitor, void* context) noexcept;

    // Test hooks.
    static void set_capacities(std::uint32_t traces, std::uint32_t events);  // empties both
    static trace_ring trace_snapshot();
    static event_ring event_snapshot();
    static void set_recording(bool is_recording);
    static std::vector<VTLogInfo> recorded();  // every push since recording began
    static void clear_recorded();
    static std::vector<VTLogInfo> current_traces();  // newest first
};
