// Pushes, pops and crash reads of the rings on several threads at once, under
// ThreadSanitizer: any data race is reported by the sanitizer and fails the run
// (its exit code is 66). The crash reads run both ways, after trying the lock and
// without it at once; the unlocked read must stay race-free as well.

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <globals/stack_tracer.h>
#include <globals/vt_registrator.h>

namespace {

constexpr int pushing_threads = 6;
constexpr int rounds_per_thread = 2000;

// Formats what it is handed into a fixed buffer, as the crash report does, and
// checks that no text is longer than a slot keeps.
class bounded_reader final : public vt_crash_reader {
public:
    void trace(vt_trace_view const& record) noexcept override {
        ++m_traces;
        m_is_bounded = m_is_bounded && record.file.size() <= vt_registrator::file_bytes &&
                       record.function.size() <= vt_registrator::function_bytes &&
                       record.label.size() <= vt_registrator::label_bytes &&
                       record.detail.size() <= vt_registrator::detail_bytes;
        append(record.file);
        append(record.function);
        append(record.detail);
    }
    void events_start() noexcept override { m_has_started_events = true; }
    void event(std::string_view text) noexcept override {
        ++m_events;
        m_is_bounded = m_is_bounded && text.size() <= vt_registrator::event_bytes;
        append(text);
    }

    bool is_sound() const {
        return m_is_bounded && m_has_started_events && m_traces < vt_registrator::max_traces &&
               m_events < vt_registrator::max_events;
    }

private:
    void append(std::string_view text) noexcept {
        for (char const character : text) {
            m_text[m_size++ % sizeof m_text] = character;
        }
    }

    char m_text[4096] = {};
    std::size_t m_size = 0;
    std::uint32_t m_traces = 0;
    std::uint32_t m_events = 0;
    bool m_is_bounded = true;
    bool m_has_started_events = false;
};

void push_and_pop(int thread) {
    std::string const function = "thread " + std::to_string(thread);
    // Long enough to fill several words of a slot and to be cut.
    std::string const detail(vt_registrator::detail_bytes + thread,
                             static_cast<char>('a' + thread));
    for (int round = 0; round < rounds_per_thread; ++round) {
        stack_tracer_utility::VTStackLoggerInserter const scope(round, "tsan/rings", function, "",
                                                                detail);
        stack_tracer_utility::record_entry(round, "tsan/rings", function);
        vt_registrator::push_event("e_" + function);
    }
}

}  // namespace

int main() {
    vt_registrator::set_recording(true);
    std::atomic<bool> is_done{false};
    std::atomic<int> unsound_reads{0};
    std::thread crash_reader([&] {
        for (bool is_locked = true; !is_done; is_locked = !is_locked) {
            bounded_reader reader;
            if (is_locked) {
                vt_registrator::read_for_crash(reader);
            } else {
                vt_registrator::read_unlocked(reader);
            }
            unsound_reads += reader.is_sound() ? 0 : 1;
        }
    });
    std::thread hook_reader([&] {
        while (!is_done) {
            vt_registrator::current_traces();
            vt_registrator::event_snapshot();
        }
    });

    std::vector<std::thread> pushers;
    for (int thread = 0; thread < pushing_threads; ++thread) {
        pushers.emplace_back(push_and_pop, thread);
    }
    for (auto& pusher : pushers) {
        pusher.join();
    }
    is_done = true;
    crash_reader.join();
    hook_reader.join();

    std::size_t const recorded = vt_registrator::recorded().size();
    std::size_t const expected = std::size_t{pushing_threads} * rounds_per_thread * 2;
    auto const ring = vt_registrator::trace_snapshot();
    bool const is_consistent =
        recorded == expected && ring.size() < ring.capacity && unsound_reads == 0;
    std::printf("rings: %zu pushes recorded of %zu, %u records left, %d unsound crash reads\n",
                recorded, expected, ring.size(), unsound_reads.load());
    return is_consistent ? 0 : 1;
}
