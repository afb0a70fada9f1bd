/*
 * Exercises the registrator's trace ring, event ring and recording through its static calls,
 * comparing snapshots and crash reads with what was pushed. That state belongs to the process and
 * not to a fixture object, so the fixture sets small capacities before each test and puts
 * recording and capacities back afterwards. Crash reads are checked through reader classes whose
 * callbacks receive the records first, then the start of the events, then the event texts. Two
 * tests add threads: one holds a crash read open while another runs, the other interleaves pushes
 * and pops.
 */
#include <globals/vt_registrator.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class VtRegistrator : public testing::Test {
protected:
    // Four event slots hold three texts, so a test can overflow that ring with four pushes.
    void SetUp() override { vt_registrator::set_capacities(8, 4); }
    void TearDown() override {
        // A test that turned recording on may have stopped early at a failed ASSERT, so it is
        // turned off here whatever happened.
        vt_registrator::set_recording(false);
        vt_registrator::clear_recorded();
        vt_registrator::set_capacities(1024, 256);
    }
};

VTLogInfo record(int line) {
    return VTLogInfo(line, "file", "function", "", "");
}

}  // namespace

// A pop takes a record away only when that record is the newest and its line and function match;
// otherwise the ring stays as it was.
TEST_F(VtRegistrator, PopRemovesOnlyAMatchingNewestRecord) {
    vt_registrator::push(record(1));
    vt_registrator::push(record(2));
    vt_registrator::pop(1, "file", "function", "");  // not the newest: stays
    vt_registrator::pop(2, "file", "other", "");     // another function: stays
    ASSERT_EQ(vt_registrator::current_traces().size(), 2u);
    vt_registrator::pop(2, "file", "function", "");
    auto const traces = vt_registrator::current_traces();
    // ASSERT, not EXPECT: with an empty result the index below would read out of range.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].line, 1);
}

TEST_F(VtRegistrator, EventRingDropsTheOldestText) {
    for (char const* text : {"a", "b", "c", "d"}) {
        vt_registrator::push_event(text);
    }
    auto const events = vt_registrator::event_snapshot();
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(events.dropped, 1u);
    // Counts back from 1: of a, b, c, d the ring holds b, c, d, so newest(1) is d and newest(3) is
    // b, the oldest left.
    EXPECT_EQ(events.newest(1), "d");
    EXPECT_EQ(events.newest(3), "b");
}

TEST_F(VtRegistrator, RecordingKeepsEveryPushIncludingPoppedOnes) {
    vt_registrator::set_recording(true);
    vt_registrator::push(record(5));
    vt_registrator::pop(5, "file", "function", "");
    vt_registrator::push(record(6));
    auto const recorded = vt_registrator::recorded();
    ASSERT_EQ(recorded.size(), 2u);
    // The recording runs oldest first, the opposite of a crash read.
    EXPECT_EQ(recorded[0].line, 5);
    EXPECT_EQ(recorded[1].line, 6);
    vt_registrator::clear_recorded();
    EXPECT_TRUE(vt_registrator::recorded().empty());
}

// Collects what a crash read hands over, as "line file function label detail"
// and the event texts, newest first.
class collecting_reader : public vt_crash_reader {
public:
    void trace(vt_trace_view const& record) noexcept override {
        traces.push_back(std::to_string(record.line) + " " + std::string(record.file) + " " +
                         std::string(record.function) + " " + std::string(record.label) + " " +
                         std::string(record.detail));
    }
    // Flips instead of setting true, so a second call within one read would turn it back and fail
    // the check.
    void events_start() noexcept override { has_started_events = !has_started_events; }
    void event(std::string_view text) noexcept override { events.emplace_back(text); }

    std::vector<std::string> traces;
    bool has_started_events = false;
    std::vector<std::string> events;
};

TEST_F(VtRegistrator, ACrashReadGivesBothRingsNewestFirstLockedOrNot) {
    vt_registrator::push(VTLogInfo(9, "file", "function", "label", "detail"));
    vt_registrator::push(record(10));
    vt_registrator::push_event("e_poker_step");
    vt_registrator::push_event("e_poker_end");
    for (bool const is_locked : {true, false}) {
        SCOPED_TRACE(is_locked ? "locked" : "unlocked");
        collecting_reader reader;
        if (is_locked) {
            vt_registrator::read_for_crash(reader);
        } else {
            vt_registrator::read_unlocked(reader);
        }
        // An empty label and detail still bring their separating blanks, hence the two at the end
        // of the first text.
        EXPECT_EQ(reader.traces,
                  (std::vector<std::string>{"10 file function  ", "9 file function label detail"}));
        EXPECT_TRUE(reader.has_started_events);
        EXPECT_EQ(reader.events, (std::vector<std::string>{"e_poker_end", "e_poker_step"}));
    }
}

// A thread that holds the lock (here: inside its own crash read) does not keep a
// crash read waiting.
TEST_F(VtRegistrator, ACrashReadDoesNotWaitForAHeldLock) {
    class holding_reader : public vt_crash_reader {
    public:
        void trace(vt_trace_view const&) noexcept override {}
        void events_start() noexcept override {
            is_holding = true;
            while (!is_released) {
                std::this_thread::yield();
            }
        }
        void event(std::string_view) noexcept override {}
        std::atomic<bool> is_holding{false};
        std::atomic<bool> is_released{false};
    } holder;
    vt_registrator::push(record(3));
    std::thread holding_thread([&] { vt_registrator::read_for_crash(holder); });
    // Without this wait the second read could run before the other thread is inside its own, and
    // the test would show nothing.
    while (!holder.is_holding) {
        std::this_thread::yield();
    }
    collecting_reader reader;
    // The holder is released only after this returns, so a read that waited for it would hang the
    // test.
    vt_registrator::read_for_crash(reader);
    holder.is_released = true;
    holding_thread.join();
    EXPECT_EQ(reader.traces, std::vector<std::string>{"3 file function  "});
}

// A slot keeps the first bytes of a long text; the scope that pushed it still
// finds its record, and the recording keeps the whole text.
TEST_F(VtRegistrator, LongTextsAreCutInTheRingOnly) {
    std::string const long_file(vt_registrator::file_bytes + 5, 'f');
    std::string const long_event(vt_registrator::event_bytes + 1, 'e');
    vt_registrator::set_recording(true);
    vt_registrator::push(record(1));
    vt_registrator::push(VTLogInfo(2, long_file, "function", "", ""));
    vt_registrator::push_event(long_event);
    // Index 0 is the newest record, the one with the long file name, not record(1).
    EXPECT_EQ(vt_registrator::current_traces()[0].file,
              long_file.substr(0, vt_registrator::file_bytes));
    EXPECT_EQ(vt_registrator::event_snapshot().newest(1),
              long_event.substr(0, vt_registrator::event_bytes));
    EXPECT_EQ(vt_registrator::recorded().back().file, long_file);

    // Passes the whole name although the slot holds only its first file_bytes bytes; the match has
    // to allow for the cut.
    vt_registrator::pop(2, long_file, "function", "");
    auto const traces = vt_registrator::current_traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].line, 1);
}

TEST_F(VtRegistrator, CapacitiesStopAtTheSlotsTheRingsHave) {
    vt_registrator::set_capacities(vt_registrator::max_traces + 10, vt_registrator::max_events + 1);
    EXPECT_EQ(vt_registrator::trace_snapshot().capacity, vt_registrator::max_traces);
    EXPECT_EQ(vt_registrator::event_snapshot().capacity, vt_registrator::max_events);
}

TEST_F(VtRegistrator, ConcurrentPushesAndPopsKeepTheRingConsistent) {
    vt_registrator::set_capacities(64, 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                vt_registrator::push(record(t));
                // Another thread may have pushed in between: if 0 pushes, then 1 pushes, 0's pop
                // finds 1's record newest and leaves its own behind. How many records remain
                // therefore varies, and only bounds are checked below.
                vt_registrator::pop(t, "file", "function", "");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto const ring = vt_registrator::trace_snapshot();
    // Strictly less, as a full ring still keeps one slot free.
    EXPECT_LT(ring.size(), ring.capacity);
    EXPECT_LT(ring.head, ring.capacity);
    EXPECT_LT(ring.tail, ring.capacity);
}
