/*
 * Drives the store of serializer listeners directly, without firing an event, and looks at its
 * maps after each join and leave. Unfiltered listeners sit in m_map; filtered ones sit in an inner
 * map of the same type, found by filter value in m_map1, m_map3, m_map13 or m_map123. The store
 * owns the functors handed to it, and the probes report each call in m_calls and each deletion in
 * m_deletions. Locking a map stands in for a walk in progress, during which changes are put off
 * until the unlock.
 */
#include <events/base_event.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

#include "support.h"

using namespace event_tests;

namespace {

using store = event3::serializer_listeners;
using listener_map = store::map_type;

// Serializer-listener stores seen from outside: which listeners each map holds, what
// their functors still do, and which functors were deleted.
class ListenerStore : public testing::Test {
protected:
    // Hands back a raw functor that the store takes over. The label is captured by value, so it
    // outlives this call, and each deletion raises m_deletions by one.
    void const* functor(std::string label) {
        return make_probe<bytes_functor>(
            [this, label](globals::byte_array const&) { m_calls.push_back(label); }, &m_deletions);
    }

    // Calls what the map holds in its own order, as a firing would. A functor that was switched
    // off is still visited but adds no label.
    std::vector<std::string> call_all(listener_map& map) {
        m_calls.clear();
        for (auto const& [listener, held] : map) {
            held->call(globals::byte_array());
        }
        return m_calls;
    }

    static std::vector<void const*> listeners_of(listener_map const& map) {
        std::vector<void const*> result;
        for (auto const& [listener, held] : map) {
            result.push_back(listener);
        }
        return result;
    }

    store m_store;
    std::vector<std::string> m_calls;
    int m_deletions = 0;
    table const m_table{1};
    table const m_other_table{2};
    // Both hold 0 because only their addresses tell the listeners apart.
    int const m_alice = 0;
    int const m_bob = 0;
};

}  // namespace

TEST_F(ListenerStore, FilteredAndUnfilteredJoinsAreLeftApart) {
    table const* const key = &m_table;
    m_store.add_to_map(functor("all"), &m_alice, m_store.m_map);
    // Filtered joins and leaves take the address of the filter value, here the address of a table
    // pointer, whereas find_listeners takes the value itself.
    m_store.add1(functor("one"), &m_alice, &key);
    m_store.leave(&m_alice);
    EXPECT_TRUE(m_store.m_map.empty());
    ASSERT_NE(m_store.m_map1.find_listeners(&m_table), nullptr);
    EXPECT_EQ(call_all(*m_store.m_map1.find_listeners(&m_table)),
              (std::vector<std::string>{"one"}));
    // The last listener of the filter goes, and the filter's entry in m_map1 goes with it; the two
    // functors joined above are now both deleted.
    m_store.leave1(&m_alice, &key);
    EXPECT_TRUE(m_store.m_map1.empty());
    EXPECT_EQ(m_deletions, 2);
}

TEST_F(ListenerStore, AFilterIsSharedUntilItsLastListenerLeaves) {
    step const seka_step = make_step(2, 5, {1.0}, {3});
    // Another step with the same player, type and counts is the same filter.
    step const same_filter = make_step(2, 5, {9.0}, {7});
    m_store.add3(functor("alice"), &m_alice, &seka_step);
    m_store.add3(functor("bob"), &m_bob, &same_filter);
    EXPECT_EQ(m_store.m_map3.size(), 1u);
    // Leaves through the equal step, not the one alice joined with; bob still holds the filter, so
    // its entry stays.
    m_store.leave3(&m_alice, &same_filter);
    EXPECT_EQ(m_store.m_map3.size(), 1u);
    m_store.leave3(&m_bob, &seka_step);
    EXPECT_TRUE(m_store.m_map3.empty());
}

TEST_F(ListenerStore, PairKeysFindTheirFilterWithoutCopies) {
    table const* const key = &m_table;
    step const seka_step = make_step(1, 4);
    unsigned const seat = 3;
    m_store.add13(functor("13"), &m_alice, &key, &seka_step);
    m_store.add123(functor("123"), &m_alice, &key, &seat, &seka_step);

    // One pair keeps copies of its parts, the other only points at them. Neither sorts before the
    // other, so an ordered lookup treats them as the same key, and a search can use the pointing
    // form without copying a step.
    events::pair<table const*, step> const stored(key, seka_step);
    events::pair<table const*, step> const pointing(&key, &seka_step);
    EXPECT_FALSE(stored < pointing);
    EXPECT_FALSE(pointing < stored);
    EXPECT_NE(m_store.m_map13.find_listeners(pointing), nullptr);

    table const* const other = &m_other_table;
    m_store.leave13(&m_alice, &other, &seka_step);  // another filter: nothing changes
    EXPECT_EQ(m_store.m_map13.size(), 1u);
    m_store.leave13(&m_alice, &key, &seka_step);
    m_store.leave123(&m_alice, &key, &seat, &seka_step);
    EXPECT_TRUE(m_store.m_map13.empty());
    EXPECT_TRUE(m_store.m_map123.empty());
    EXPECT_EQ(m_deletions, 2);
}

TEST_F(ListenerStore, AJoinAgainReplacesTheFunctorInPlace) {
    m_store.add_to_map(functor("first"), &m_alice, m_store.m_map);
    // A copy of the mapped value taken before the second join still leads to the first functor, so
    // calling it afterwards shows that the replacement silenced it.
    store::map_type::mapped_type const held = m_store.m_map.begin()->second;
    m_store.add_to_map(functor("second"), &m_alice, m_store.m_map);
    EXPECT_EQ(m_store.m_map.size(), 1u);
    held->call(globals::byte_array());
    EXPECT_TRUE(m_calls.empty());  // the first was switched off
    EXPECT_EQ(call_all(m_store.m_map), (std::vector<std::string>{"second"}));
}

// While a walk holds a map locked, joins and leaves wait for its end, and a listener
// never ends up called after it left.
TEST_F(ListenerStore, ChangesToALockedMapFollowTheLastWordOfEachListener) {
    struct locked_case {
        char const* name;
        std::function<void()> steps;
        std::vector<std::string> during;  // what the walk itself would still call
        std::vector<std::string> after;
        // Deletions between the lock and the unlock. A functor already in the map must survive
        // that span, since a walk may be inside it.
        int deleted_during;
    };
    locked_case const cases[] = {
        {"a new join waits for the unlock",
         [this] { m_store.add_to_map(functor("bob"), &m_bob, m_store.m_map); },
         {"alice"},
         {"alice", "bob"},
         0},
        {"a leave switches off at once and goes at the unlock",
         [this] { m_store.leave(&m_alice); },
         {},
         {},
         0},
        {"of two queued joins the later wins",
         [this] {
             // Only one join per listener is kept in the queue: "bob 1" is deleted as "bob 2"
             // takes its place, hence one deletion before the unlock.
             m_store.add_to_map(functor("bob 1"), &m_bob, m_store.m_map);
             m_store.add_to_map(functor("bob 2"), &m_bob, m_store.m_map);
         },
         {"alice"},
         {"alice", "bob 2"},
         1},
        {"a leave cancels a queued join",
         [this] {
             // The queued functor never reached the map, so no walk can hold it and the leave
             // deletes it at once.
             m_store.add_to_map(functor("bob"), &m_bob, m_store.m_map);
             m_store.leave(&m_bob);
         },
         {"alice"},
         {"alice"},
         1},
        {"a leave and a join again keep the new join",
         [this] {
             // The old functor falls silent at once and the new one is still queued, so the walk
             // calls nothing; neither is deleted before the unlock.
             m_store.leave(&m_alice);
             m_store.add_to_map(functor("alice again"), &m_alice, m_store.m_map);
         },
         {},
         {"alice again"},
         0},
    };
    // Each case starts from alice alone. The leaves clear what the case before left behind, and
    // the count is reset after them because they delete functors too.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.leave(&m_alice);
        m_store.leave(&m_bob);
        m_store.add_to_map(functor("alice"), &m_alice, m_store.m_map);
        m_deletions = 0;

        m_store.m_map.lock();
        c.steps();
        EXPECT_EQ(call_all(m_store.m_map), c.during);
        EXPECT_EQ(m_deletions, c.deleted_during);
        m_store.m_map.unlock();
        EXPECT_EQ(call_all(m_store.m_map), c.after);
    }
}

TEST_F(ListenerStore, AnInnerMapThatALeaveEmptiedWhileLockedKeepsItsFilterUntilLeftAgain) {
    table const* const key = &m_table;
    m_store.add1(functor("alice"), &m_alice, &key);
    listener_map& inner = *m_store.m_map1.find_listeners(&m_table);
    inner.lock();
    // The locked inner map cannot drop alice yet, so it is not empty and its filter stays in
    // m_map1.
    m_store.leave1(&m_alice, &key);
    EXPECT_EQ(m_store.m_map1.size(), 1u);
    // The unlock removes alice from the inner map only. The outer entry is dropped by a leave that
    // finds the inner map empty, and none runs here.
    inner.unlock();
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(m_store.m_map1.size(), 1u);
    m_store.add1(functor("bob"), &m_bob, &key);  // reuses the filter
    EXPECT_EQ(m_store.m_map1.size(), 1u);
    m_store.leave1(&m_bob, &key);
    EXPECT_TRUE(m_store.m_map1.empty());
}

TEST_F(ListenerStore, MissingPointersAreRecordedAndNothingIsStored) {
    // Starts from an empty recording, so that the entries below come from this test's calls alone.
    vt_registrator::set_recording(true);
    vt_registrator::clear_recorded();
    table const* const key = &m_table;
    m_store.add_to_map(nullptr, &m_alice, m_store.m_map);
    m_store.add_to_map(functor("no listener"), nullptr, m_store.m_map);
    m_store.add1(functor("no value"), &m_alice, nullptr);
    m_store.add123(functor("no values"), &m_alice, &key, nullptr, nullptr);
    m_store.leave(nullptr);
    m_store.leave2(&m_alice, nullptr);
    m_store.leave12(nullptr, &key, nullptr);

    std::vector<std::pair<int, std::string>> entries;
    for (auto const& record : vt_registrator::recorded()) {
        EXPECT_EQ(record.file, "events/inc/events/base_event");
        entries.emplace_back(record.line, record.function);
    }
    vt_registrator::set_recording(false);
    // Each missing pointer writes its own entry: the two null values of add123 give 366 twice, and
    // leave12 with a null listener and a null value gives 249 twice. leave(nullptr) writes two, as
    // it goes on into leave_from_map. The numbers follow the source of base_event and change when
    // its code moves.
    EXPECT_EQ(entries, (std::vector<std::pair<int, std::string>>{{377, "add_to_map"},
                                                                 {378, "add_to_map"},
                                                                 {313, "add1"},
                                                                 {366, "add123"},
                                                                 {366, "add123"},
                                                                 {204, "leave"},
                                                                 {393, "leave_from_map"},
                                                                 {224, "leave2"},
                                                                 {249, "leave12"},
                                                                 {249, "leave12"}}));
    EXPECT_TRUE(m_store.m_map.empty());
    EXPECT_TRUE(m_store.m_map1.empty());
    // Three of the four refused joins brought a functor; the first passed null, so it had nothing
    // to free.
    EXPECT_EQ(m_deletions, 3);  // every functor handed over is freed
}
