#include <globals/vt_registrator.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class VtRegistrator : public testing::Test {
protected:
    void SetUp() override { vt_registrator::set_capacities(8, 4); }
    void TearDown() override {
        vt_registrator::set_recording(false);
        vt_registrator::clear_recorded();
        vt_registrator::set_capacities(1024, 256);
    }
};

VTLogInfo record(int line) { return VTLogInfo(line, "file", "function", "", ""); }

}  // namespace

TEST_F(VtRegistrator, PopRemovesOnlyAMatchingNewestRecord) {
    vt_registrator::push(record(1));
    vt_registrator::push(record(2));
    vt_registrator::pop(1, "file", "function", "");  // not the newest: stays
    vt_registrator::pop(2, "file", "other", "");     // another function: stays
    ASSERT_EQ(vt_registrator::current_traces().size(), 2u);
    vt_registrator::pop(2, "file", "function", "");
    auto const traces = vt_registrator::current_traces();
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
    EXPECT_EQ(recorded[0].line, 5);
    EXPECT_EQ(recorded[1].line, 6);
    vt_registrator::clear_recorded();
    EXPECT_TRUE(vt_registrator::recorded().empty());
}

TEST_F(VtRegistrator, CrashReadSeesBothRings) {
    vt_registrator::push(record(9));
    vt_registrator::push_event("e_poker_step");
    struct seen {
        std::uint32_t traces = 0;
        std::uint32_t events = 0;
    } counts;
    vt_registrator::read_for_crash(
        [](vt_registrator::trace_ring const& traces, vt_registrator::event_ring const& events,
           void* context) {
            auto* out = static_cast<seen*>(context);
            out->traces = traces.size();
            out->events = events.size();
        },
        &counts);
    EXPECT_EQ(counts.traces, 1u);
    EXPECT_EQ(counts.events, 1u);
}

TEST_F(VtRegistrator, ConcurrentPushesAndPopsKeepTheRingConsistent) {
    vt_registrator::set_capacities(64, 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                vt_registrator::push(record(t));
                vt_registrator::pop(t, "file", "function", "");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto const ring = vt_registrator::trace_snapshot();
    EXPECT_LT(ring.size(), ring.capacity);
    EXPECT_LT(ring.head, ring.capacity);
    EXPECT_LT(ring.tail, ring.capacity);
}
