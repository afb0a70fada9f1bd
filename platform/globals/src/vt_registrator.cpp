/*
 * Keeps the latest trace records and event texts in two fixed rings that can still be read in a
 * crash while another thread is stuck in a write. Ordinary calls take one mutex, copy text into a
 * slot and then move the ring's indices; a crash read tries for that mutex but goes on without it.
 * For this the slots and indices are relaxed atomics, and the crash read checks them before use.
 * Beside the rings, a growing list keeps whole copies of the traces pushed while recording is on;
 * pop does not touch it.
 */
#include <globals/vt_registrator.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// A text of at most Bytes bytes held in relaxed atomic words. The writers hold the
// rings' mutex; a crash read without it may see words of two texts, but every
// access stays defined and inside the slot.
template <std::size_t Bytes>
class shared_text {
    static_assert(Bytes % sizeof(std::uint64_t) == 0, "a shared text is made of whole words");
    static constexpr std::size_t word_bytes = sizeof(std::uint64_t);

public:
    void store(std::string_view text) noexcept {
        // Text past Bytes is dropped without notice. Words beyond the new end keep the bytes of an
        // earlier, longer text; m_length keeps readers away from them.
        text = cut(text);
        for (std::size_t offset = 0; offset < text.size(); offset += word_bytes) {
            m_words[offset / word_bytes].store(word_of(text, offset), relaxed);
        }
        m_length.store(static_cast<std::uint32_t>(text.size()), relaxed);
    }

    // Copies the text into `buffer`, which must hold Bytes bytes.
    std::string_view load(char* buffer) const noexcept {
        std::size_t const length = std::min<std::size_t>(m_length.load(relaxed), Bytes);
        for (std::size_t offset = 0; offset < length; offset += word_bytes) {
            std::uint64_t const word = m_words[offset / word_bytes].load(relaxed);
            std::memcpy(buffer + offset, &word, std::min(word_bytes, length - offset));
        }
        return std::string_view(buffer, length);
    }

    // Whether the kept text is `text` as a store would cut it.
    bool equals(std::string_view text) const noexcept {
        text = cut(text);
        if (m_length.load(relaxed) != text.size()) {
            return false;
        }
        for (std::size_t offset = 0; offset < text.size(); offset += word_bytes) {
            if (m_words[offset / word_bytes].load(relaxed) != word_of(text, offset)) {
                return false;
            }
        }
        return true;
    }

private:
    static std::string_view cut(std::string_view text) noexcept { return text.substr(0, Bytes); }

    // The word at `offset`, zero-padded past the end of the text.
    static std::uint64_t word_of(std::string_view text, std::size_t offset) noexcept {
        // A text of 10 bytes gives a full word at offset 0 and, at offset 8, two bytes followed by
        // six zeros. store and equals both use this form, so whole words can be compared.
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + offset, std::min(word_bytes, text.size() - offset));
        return word;
    }

    std::atomic<std::uint32_t> m_length{0};
    std::atomic<std::uint64_t> m_words[Bytes / word_bytes] = {};
};

struct trace_slot {
    std::atomic<std::int32_t> line{0};
    shared_text<vt_registrator::file_bytes> file;
    shared_text<vt_registrator::function_bytes> function;
    shared_text<vt_registrator::label_bytes> label;
    shared_text<vt_registrator::detail_bytes> detail;

    void store(VTLogInfo const& record) noexcept {
        line.store(record.line, relaxed);
        file.store(record.file);
        function.store(record.function);
        label.store(record.label);
        detail.store(record.detail);
    }

    // A stack copy for one call: what a crash read hands to its reader.
    struct copy {
        // The views in `view` point into these arrays, so they die with the object, and a copied
        // object would still point into the first one.
        char file[vt_registrator::file_bytes];
        char function[vt_registrator::function_bytes];
        char label[vt_registrator::label_bytes];
        char detail[vt_registrator::detail_bytes];
        vt_trace_view view;
    };
    void load(copy& out) const noexcept {
        out.view.line = line.load(relaxed);
        out.view.file = file.load(out.file);
        out.view.function = function.load(out.function);
        out.view.label = label.load(out.label);
        out.view.detail = detail.load(out.detail);
    }

    VTLogInfo to_record() const {
        copy out;
        load(out);
        return VTLogInfo(out.view.line, std::string(out.view.file), std::string(out.view.function),
                         std::string(out.view.label), std::string(out.view.detail));
    }
};

struct event_slot {
    shared_text<vt_registrator::event_bytes> text;

    std::string to_record() const {
        char buffer[vt_registrator::event_bytes];
        return std::string(text.load(buffer));
    }
};

// A ring over a fixed array of slots; `capacity` of them are in use. The indices
// change under the mutex and are read by a crash read without it.
template <typename Slot, std::uint32_t Slots>
struct fixed_ring {
    std::atomic<std::uint32_t> capacity{0};
    // Head is the oldest record, tail the slot to write next, and equal indices mean empty. One
    // slot therefore stays free: a capacity of 4 holds 3 records, and a capacity of 1 holds none.
    std::atomic<std::uint32_t> head{0};
    std::atomic<std::uint32_t> tail{0};
    std::atomic<std::uint32_t> dropped{0};
    Slot slots[Slots];

    // Empties the ring by its indices alone; the slots keep their old contents. A capacity above
    // the array is cut to Slots, and 0 turns the ring off.
    void reset(std::uint32_t new_capacity) noexcept {
        capacity.store(std::min(new_capacity, Slots), relaxed);
        head.store(0, relaxed);
        tail.store(0, relaxed);
        dropped.store(0, relaxed);
    }

    // The slot a push writes next, or null when the ring is off.
    Slot* next_slot() noexcept {
        return capacity.load(relaxed) == 0 ? nullptr : &slots[tail.load(relaxed)];
    }

    // Takes the slot that next_slot() gave, dropping the oldest record when full.
    void commit() noexcept {
        // Needs a slot from next_slot(), since a capacity of 0 would divide by zero here. With
        // capacity 4, head 0 and tail 3, the tail wraps to 0 and meets the head, so dropped grows
        // by one and head moves to 1.
        std::uint32_t const size = capacity.load(relaxed);
        std::uint32_t const new_tail = (tail.load(relaxed) + 1) % size;
        tail.store(new_tail, relaxed);
        if (new_tail == head.load(relaxed)) {
            dropped.fetch_add(1, relaxed);
            head.store((head.load(relaxed) + 1) % size, relaxed);
        }
    }

    // Visits the records newest first. The indices are read once and checked, so
    // a read that races a writer never leaves the array.
    template <typename Visit>
    void for_each_newest(Visit&& visit) const noexcept {
        std::uint32_t const size = capacity.load(relaxed);
        std::uint32_t const first = head.load(relaxed);
        std::uint32_t const next = tail.load(relaxed);
        if (size == 0 || size > Slots || first >= size || next >= size) {
            return;
        }
        // With size 4, first 1 and next 0 the count is 0 + 4 - 1 = 3, and the loop visits slots 3,
        // 2 and 1. Adding count before subtracting k keeps the unsigned index from going below
        // zero.
        std::uint32_t const count = next >= first ? next - first : next + size - first;
        for (std::uint32_t k = 1; k <= count; ++k) {
            visit(slots[(first + count - k) % size]);
        }
    }

    template <typename T>
    vt_ring<T> snapshot() const {
        vt_ring<T> ring;
        ring.capacity = capacity.load(relaxed);
        ring.head = head.load(relaxed);
        ring.tail = tail.load(relaxed);
        ring.dropped = dropped.load(relaxed);
        // Copies the slots in array order, not by age, and includes free ones; head and tail tell
        // which hold records. The caller must hold the mutex so that indices and slots belong
        // together.
        for (std::uint32_t index = 0; index < ring.capacity; ++index) {
            ring.storage.push_back(slots[index].to_record());
        }
        return ring;
    }
};

struct rings {
    std::mutex mutex;
    fixed_ring<trace_slot, vt_registrator::max_traces> traces;
    fixed_ring<event_slot, vt_registrator::max_events> events;
    bool is_recording = false;
    std::vector<VTLogInfo> recorded;

    rings() {
        traces.reset(vt_registrator::max_traces);
        events.reset(vt_registrator::max_events);
    }
};

// Built on first use, so that code in other libraries may push during their own
// static initialisation; never destroyed, so that pushes during exit stay safe.
rings& shared_rings() {
    static rings* const instance = new rings();
    return *instance;
}

// Traces go first, then events_start(), even when there are no events, then the events. The views
// point into stack buffers that last for one call, so the reader must copy what it wants to keep.
// It must not throw: this function is noexcept.
void read_rings(rings const& shared, vt_crash_reader& reader) noexcept {
    shared.traces.for_each_newest([&](trace_slot const& slot) {
        trace_slot::copy out;
        slot.load(out);
        reader.trace(out.view);
    });
    reader.events_start();
    shared.events.for_each_newest([&](event_slot const& slot) {
        char buffer[vt_registrator::event_bytes];
        reader.event(slot.text.load(buffer));
    });
}

}  // namespace

void vt_registrator::push(VTLogInfo const& record) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Fill first, commit after: the slot at the tail is the free one, so filling it disturbs no
    // record that the indices still count.
    if (trace_slot* const slot = shared.traces.next_slot()) {
        slot->store(record);
        shared.traces.commit();
    }
    if (shared.is_recording) {
        shared.recorded.push_back(record);
    }
}

// Takes back the newest trace only when line, file, function and label match it; otherwise the
// ring stays as it is, as when another thread pushed in between. The detail is not compared.
void vt_registrator::pop(int line, std::string const& file, std::string const& function,
                         std::string const& label) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    auto& ring = shared.traces;
    std::uint32_t const tail = ring.tail.load(relaxed);
    if (ring.head.load(relaxed) == tail) {
        return;
    }
    std::uint32_t const newest = tail == 0 ? ring.capacity.load(relaxed) - 1 : tail - 1;
    trace_slot const& slot = ring.slots[newest];
    if (slot.line.load(relaxed) == line && slot.file.equals(file) &&
        slot.function.equals(function) && slot.label.equals(label)) {
        ring.tail.store(newest, relaxed);
    }
}

void vt_registrator::push_event(std::string const& text) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (event_slot* const slot = shared.events.next_slot()) {
        slot->text.store(text);
        shared.events.commit();
    }
}

void vt_registrator::read_for_crash(vt_crash_reader& reader) noexcept {
    constexpr int lock_attempts = 5;
    constexpr timespec between_attempts{0, 1000 * 1000};
    rings& shared = shared_rings();
    bool is_locked = shared.mutex.try_lock();
    // Five tries with four pauses of 1 ms wait about 4 ms. A blocking lock could hang for good if
    // the holder never runs again, so after that the rings are read unlocked.
    for (int attempt = 1; attempt < lock_attempts && !is_locked; ++attempt) {
        ::nanosleep(&between_attempts, nullptr);
        is_locked = shared.mutex.try_lock();
    }
    read_rings(shared, reader);
    if (is_locked) {
        shared.mutex.unlock();
    }
}

// Never touches the mutex, for a caller that cannot wait or may itself hold it.
void vt_registrator::read_unlocked(vt_crash_reader& reader) noexcept {
    read_rings(shared_rings(), reader);
}

// Changing the capacities also discards the records and the drop counts of both rings. Recorded
// traces stay.
void vt_registrator::set_capacities(std::uint32_t traces, std::uint32_t events) {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.traces.reset(traces);
    shared.events.reset(events);
}

vt_registrator::trace_ring vt_registrator::trace_snapshot() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.traces.snapshot<VTLogInfo>();
}

vt_registrator::event_ring vt_registrator::event_snapshot() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.events.snapshot<std::string>();
}

// Switching off keeps what was recorded, and switching on again appends to it; clear_recorded()
// empties the list.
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

// Unlike trace_snapshot(), gives just the live records, newest first, as owned copies.
std::vector<VTLogInfo> vt_registrator::current_traces() {
    rings& shared = shared_rings();
    std::lock_guard<std::mutex> lock(shared.mutex);
    std::vector<VTLogInfo> traces;
    shared.traces.for_each_newest(
        [&](trace_slot const& slot) { traces.push_back(slot.to_record()); });
    return traces;
}
