#include <globals/vt_registrator.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr std::uint32_t default_trace_capacity = 1024;
constexpr std::uint32_t default_event_capacity = 256;

struct rings {
    std::mutex mutex;
    vt_registrator::trace_ring traces;
    vt_registrator::event_ring events;
    bool is_recording = false;
    std::vector<VTLogInfo> recorded;

    rings() {
        resize(traces, default_trace_capacity);
        resize(events, default_event_capacity);
    }

    template <typename T>
    static void resize(vt_ring<T>& ring, std::uint32_t capacity) {
        ring = vt_ring<T>();
        ring.capacity = capacity;
        ring.storage.resize(capacity);
    }
};

// Built on first use, so that code in other libraries may push during their own
// static initialisation; never destroyed, so that pushes during exit stay safe.
rings& shared_rings() {
    static rings* const instance = new rings();
    return *instance;
}

template <typename T>
void push_into(vt_ring<T>& ring, T const& value) {
    if (ring.capacity == 0) {
        return;
    }
    ring.storage[ring.tail] = value;
    ring.tail = (ring.tail + 1) % ring.capacity;
    if (ring.tail == ring.head) {
        ++ring.dropped;
        ring.head = (ring.head + 1) % ring.capacity;
    }
}

}  // namespace

void vt_registrator::push(VTLogInfo const& record) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    push_into(shared.traces, record);
    if (shared.is_recording) {
        shared.recorded.push_back(record);
    }
}

void vt_registrator::pop(int line, std::string const& file, std::string const& function,
                         std::string const& label) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    trace_ring& ring = shared.traces;
    if (ring.head == ring.tail) {
        return;
    }
    std::uint32_t const newest = ring.tail == 0 ? ring.capacity - 1 : ring.tail - 1;
    VTLogInfo const& record = ring.storage[newest];
    if (record.line == line && record.file == file && record.function == function &&
        record.label == label) {
        ring.tail = newest;
    }
}

void vt_registrator::push_event(std::string const& text) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    push_into(shared.events, text);
}

void vt_registrator::read_for_crash(crash_visitor visitor, void* context) noexcept {
    rings& shared = shared_rings();
    // The faulting thread may hold the lock itself; a torn read beats a hang.
    bool is_locked = false;
    for (int attempt = 0; attempt < 5 && !is_locked; ++attempt) {
        is_locked = shared.mutex.try_lock();
        if (!is_locked) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    visitor(shared.traces, shared.events, context);
    if (is_locked) {
        shared.mutex.unlock();
    }
}

void vt_registrator::set_capacities(std::uint32_t traces, std::uint32_t events) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    rings::resize(shared.traces, traces);
    rings::resize(shared.events, events);
}

vt_registrator::trace_ring vt_registrator::trace_snapshot() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.traces;
}

vt_registrator::event_ring vt_registrator::event_snapshot() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.events;
}

void vt_registrator::set_recording(bool is_recording) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.is_recording = is_recording;
}

std::vector<VTLogInfo> vt_registrator::recorded() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.recorded;
}

void vt_registrator::clear_recorded() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.recorded.clear();
}

std::vector<VTLogInfo> vt_registrator::current_traces() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    std::vector<VTLogInfo> traces;
    std::uint32_t const count = shared.traces.size();
    for (std::uint32_t k = 1; k <= count; ++k) {
        traces.push_back(shared.traces.newest(k));
    }
    return traces;
}
