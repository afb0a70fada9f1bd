/*
 * Checks the ring of call trace records behind the stack tracer: a scope object adds a record when
 * made and takes it off when destroyed, and record_entry leaves a brief check point. Small
 * capacities force the ring to overflow, so the tests can see which records are dropped and that
 * later unwinding removes no other scope's record.
 */
#include <globals/stack_tracer.h>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

using stack_tracer_utility::VTStackLoggerInserter;

namespace {

class StackTracer : public testing::Test {
protected:
    // The capacities are static state and would carry over to later tests. TearDown runs even
    // after a failed ASSERT.
    void TearDown() override { vt_registrator::set_capacities(1024, 256); }

    // Held by pointer so that a test can end a scope at a chosen moment with reset().
    static std::unique_ptr<VTStackLoggerInserter> scope(int line, std::string const& detail = "") {
        return std::make_unique<VTStackLoggerInserter>(line, "file", "function", "", detail);
    }
};

}  // namespace

TEST_F(StackTracer, CapacityZeroNeverChangesTheRing) {
    vt_registrator::set_capacities(0, 0);
    {
        auto outer = scope(1);
        stack_tracer_utility::record_entry(2, "file", "function");
    }
    auto const ring = vt_registrator::trace_snapshot();
    EXPECT_EQ(ring.head, 0u);
    EXPECT_EQ(ring.tail, 0u);
    EXPECT_EQ(ring.dropped, 0u);
}

TEST_F(StackTracer, NestedScopesOnASmallRingDropTheOldestAndUnwindCleanly) {
    vt_registrator::set_capacities(4, 4);
    auto a = scope(1);
    auto b = scope(2);
    auto c = scope(3);
    auto d = scope(4);
    auto traces = vt_registrator::current_traces();
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].line, 4);
    EXPECT_EQ(traces[2].line, 2);
    EXPECT_EQ(vt_registrator::trace_snapshot().dropped, 1u);
    d.reset();
    c.reset();
    b.reset();
    EXPECT_TRUE(vt_registrator::current_traces().empty());
    a.reset();  // its record was dropped: the ring stays as it is
    auto const ring = vt_registrator::trace_snapshot();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.dropped, 1u);
}

TEST_F(StackTracer, ACheckPointOnAFullRingCostsOneRecord) {
    vt_registrator::set_capacities(4, 4);
    auto a = scope(1);
    auto b = scope(2);
    auto c = scope(3);
    stack_tracer_utility::record_entry(9, "file", "function");
    auto const ring = vt_registrator::trace_snapshot();
    EXPECT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring.dropped, 1u);
}

TEST_F(StackTracer, TheDetailIsNotComparedOnPop) {
    vt_registrator::set_capacities(8, 4);
    auto outer = scope(1);
    {
        VTStackLoggerInserter first(5, "file", "function", "", "first detail");
        EXPECT_EQ(vt_registrator::current_traces().size(), 2u);
        // Matches by line, file and function without giving the detail, and still removes the
        // record.
        vt_registrator::pop(5, "file", "function", "");
        EXPECT_EQ(vt_registrator::current_traces().size(), 1u);
    }
    // The scope found its record gone, and the one below it was not its own.
    EXPECT_EQ(vt_registrator::current_traces().size(), 1u);
}

TEST_F(StackTracer, ACheckPointLeavesTheRingAsItFoundIt) {
    vt_registrator::set_capacities(8, 4);
    auto outer = scope(1, "kept");
    // With room to spare, the check point adds and removes its own record and the outer one keeps
    // its detail.
    stack_tracer_utility::record_entry(77, "events/inc/events/manager", "join");
    auto const traces = vt_registrator::current_traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].detail, "kept");
}
