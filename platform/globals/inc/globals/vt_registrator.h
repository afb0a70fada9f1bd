#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <globals/trace_record.h>

// A ring as the test hooks show it: `head` is the oldest record, `tail` the slot
// written next, one slot always stays free; full, a push drops the oldest record
// and counts it. Capacity 0 switches the ring off.
template <typename T>
struct vt_ring {
    std::uint32_t capacity = 0;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::uint32_t dropped = 0;
    std::vector<T> storage;  // not "slots": Qt defines that word as a macro

    std::uint32_t size() const { return tail >= head ? tail - head : tail + capacity - head; }
    // k = 1 is the newest record.
    T const& newest(std::uint32_t k) const { return storage[(head + size() - k) % capacity]; }
};

using stack_tracer_utility::VTLogInfo;

// A call-trace record as a crash read hands it over; the texts live in the
// reader's stack frame for the length of the call.
struct vt_trace_view {
    std::int32_t line = 0;
    std::string_view file;
    std::string_view function;
    std::string_view label;
    std::string_view detail;
};

// Receives the rings during a crash read: every call trace newest first, then
// events_start(), then every event text newest first. Called from a signal
// handler: an implementation must allocate nothing and take no lock.
class vt_crash_reader {
public:
    virtual void trace(vt_trace_view const& record) noexcept = 0;
    virtual void events_start() noexcept = 0;
    virtual void event(std::string_view text) noexcept = 0;

protected:
    ~vt_crash_reader() = default;
};

// The two process-wide rings: call traces and event texts. Their slots are
// fixed-size records, made once and overwritten in place, whose texts are cut to
// the sizes below; so a crash handler reads them without allocating, and a read
// that cannot get the lock sees at worst a record half rewritten, never freed
// memory. Every thread pushes and pops under one mutex.
class vt_registrator {
public:
    using trace_ring = vt_ring<VTLogInfo>;
    using event_ring = vt_ring<std::string>;

    static constexpr std::uint32_t max_traces = 1024;  // also the default capacity
    static constexpr std::uint32_t max_events = 256;
    // The bytes a slot keeps of each text; longer texts are cut.
    static constexpr std::size_t file_bytes = 128;
    static constexpr std::size_t function_bytes = 128;
    static constexpr std::size_t label_bytes = 64;
    static constexpr std::size_t detail_bytes = 256;
    static constexpr std::size_t event_bytes = 256;

    static void push(VTLogInfo const& record);
    // Removes the newest record when its line, file, function and label match
    // (the texts as the ring keeps them).
    static void pop(int line, std::string const& file, std::string const& function,
                    std::string const& label);
    static void push_event(std::string const& text);

    // For the crash handler: tries the lock a few times (the faulting thread or a
    // stuck one may hold it), else reads without it. Allocates nothing.
    static void read_for_crash(vt_crash_reader& reader) noexcept;

    // Test hooks.
    static void set_capacities(std::uint32_t traces, std::uint32_t events);  // empties both;
                                                                             // at most the maxima
    static trace_ring trace_snapshot();
    static event_ring event_snapshot();
    static void set_recording(bool is_recording);
    static std::vector<VTLogInfo> recorded();  // every push since recording began, uncut
    static void clear_recorded();
    static std::vector<VTLogInfo> current_traces();  // newest first
    // The crash read's fallback at once, without trying the lock.
    static void read_unlocked(vt_crash_reader& reader) noexcept;
};
