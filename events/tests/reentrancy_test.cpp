/*
 * Fires a three-argument event at listeners that join, leave, fire again or throw while they are
 * being called, and checks the calls and the maps afterwards. A map that is being walked is
 * locked: changes to it wait until the walk ends, while changes to other maps count at once. The
 * fixture owns the blocks, the arguments and the event, so a listener's action can reach all of
 * them through `this`. The tests read the log for the calls made and the map sizes for what was
 * finally stored.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

using namespace event_tests;
using globals::functional::binary;
using globals::functional::ternary;

namespace {

using all_functor = ternary<table const*, unsigned, step>;
using typed = event3::typed_listeners;

// Listeners that join and leave while a notification walks the very maps they sit in.
class Reentrancy : public testing::Test {
protected:
    // The event refers to these members instead of copying them, so the arguments must be members
    // that live as long as it does.
    Reentrancy() {
        m_event.set_argument_1(m_table_pointer);
        m_event.set_argument_2(m_seat);
        m_event.set_argument_3(m_step);
    }

    // Wraps an action that takes no arguments in a functor for the unfiltered map. The lambda is
    // mutable so that the action may change state of its own between calls.
    template <typename Action>
    void join_all(void const* listener, Action action) {
        m_blocks.typed.add_to_map(
            make_probe<all_functor>(
                [action](table const*, unsigned, step const&) mutable { action(); }),
            listener, m_blocks.typed.m_map);
    }
    // Joins the map filtered on the third argument, which is walked after the unfiltered one. That
    // gives the tests a map still to come during the first walk.
    template <typename Action>
    void join_on_step(void const* listener, Action action) {
        m_blocks.typed.add3(
            make_probe<typed::F3>([action](table const*, unsigned) mutable { action(); }), listener,
            &m_step);
    }
    void logging(void const* listener, std::string const& name) {
        join_all(listener, [this, name] { m_log.push_back(name); });
    }

    // Declared before m_event, which is built from the addresses of its blocks; destruction runs
    // the other way round, so the event goes first.
    blocks3 m_blocks;
    table const m_table{1};
    // The event keeps the address of the pointer it was given, so the pointer needs a home of its
    // own beside the table.
    table const* const m_table_pointer = &m_table;
    unsigned const m_seat = 2;
    step const m_step = make_step(1, 4);
    event3 m_event{"e_seka_individual_step", false, &m_blocks.typed, &m_blocks.serializers};
    std::vector<std::string> m_log;
    int const m_alice = 0;
    int const m_bob = 0;
    int const m_carol = 0;
};

}  // namespace

TEST_F(Reentrancy, AJoinToTheWalkedMapWaitsAndAMatchingFilterJoinIsCalledAtOnce) {
    join_all(&m_alice, [this] {
        m_log.push_back("alice");
        logging(&m_carol, "carol");  // the map being walked: next notification
        join_on_step(&m_bob, [this] { m_log.push_back("bob on step"); });  // a later map
    });
    m_event.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"alice", "bob on step"}));
    m_log.clear();
    // Alice joins carol and bob again during this round, yet each is called once: a repeated join
    // by the same listener adds no second entry.
    m_event.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"alice", "carol", "bob on step"}));
}

TEST_F(Reentrancy, AListenerThatLeavesItselfOrAnotherIsNotCalledAgain) {
    join_all(&m_alice, [this] {
        m_log.push_back("alice");
        m_blocks.typed.leave(&m_alice);
        // Bob is still to come in the walk under way. His removal from the map waits, but he must
        // be passed over from this moment on.
        m_blocks.typed.leave(&m_bob);
        m_blocks.typed.leave3(&m_alice, &m_step);  // its filtered join goes at once
    });
    logging(&m_bob, "bob");
    join_on_step(&m_alice, [this] { m_log.push_back("alice on step"); });
    m_event.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"alice"}));
    // The removals that had to wait are carried out by the time notify returns.
    EXPECT_TRUE(m_blocks.typed.m_map.empty());
    EXPECT_TRUE(m_blocks.typed.m_map3.empty());
}

// The running functor is held for its call: the listener may drop or replace it and
// still read what the functor holds (ASan checks the reads).
TEST_F(Reentrancy, AListenerMayLeaveOrJoinAgainFromInsideItsOwnCallOnEveryRoad) {
    // The lambda's own copy of this pointer lives inside the functor. If leaving destroyed the
    // running functor, the later read of `name` would touch freed memory, even though the string
    // itself is still owned here.
    auto const name = std::make_shared<std::string>("alice");
    join_all(&m_alice, [this, name] {
        m_blocks.typed.leave(&m_alice);
        m_log.push_back(*name + " left");
    });
    m_event.notify(&m_alice);  // nothing locked on this road: the entry goes at once
    EXPECT_TRUE(m_blocks.typed.m_map.empty());

    join_all(&m_alice, [this, name] {
        // Joining with the same listener replaces the functor that is running at this moment,
        // which then reads `name` once more.
        logging(&m_alice, "alice again");
        m_log.push_back(*name + " replaced");
    });
    m_event.notify(&m_alice);
    // The named notification ran the old functor and logged "alice replaced"; this one finds only
    // its successor and logs "alice again".
    m_event.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"alice left", "alice replaced", "alice again"}));

    m_blocks.serializers.add_to_map(
        make_probe<bytes_functor>([this, name](globals::byte_array const&) {
            m_blocks.serializers.leave(&m_bob);
            m_log.push_back(*name + " bytes");
        }),
        &m_bob, m_blocks.serializers.m_map);
    m_log.clear();
    // Bob sits in the serializer map alone, so the typed maps add nothing to the log.
    m_event.notify(&m_bob);
    EXPECT_EQ(m_log, (std::vector<std::string>{"alice bytes"}));
    EXPECT_TRUE(m_blocks.serializers.m_map.empty());
}

TEST_F(Reentrancy, AFiringFromInsideNestsItsWalkAndTheOuterOneAppliesTheChanges) {
    int depth = 0;
    join_all(&m_alice, [this, &depth] {
        m_log.push_back("alice " + std::to_string(depth));
        // The first call sees 0 and fires again. The nested call sees 1 and stops, so the
        // recursion ends after one level.
        if (depth++ == 0) {
            logging(&m_bob, "bob");
            event3 nested("e_seka_individual_step", false, &m_blocks.typed, &m_blocks.serializers);
            nested.copy_arguments(&m_event);
            nested.notify();
        }
    });
    m_event.notify();
    // Bob is missing from both walks: the nested one ends while the outer one still holds the map,
    // so his join waits for the outer walk. The size below shows that it was then applied.
    EXPECT_EQ(m_log, (std::vector<std::string>{"alice 0", "alice 1"}));
    EXPECT_EQ(m_blocks.typed.m_map.size(), 2u);
}

TEST_F(Reentrancy, AThrowingListenerStopsTheNotificationAndLeavesTheMapUnlocked) {
    join_all(&m_alice, [] { throw globals::exception("refused"); });
    logging(&m_bob, "bob");
    m_blocks.serializers.add_to_map(
        make_probe<bytes_functor>([this](globals::byte_array const&) { m_log.push_back("bytes"); }),
        &m_bob, m_blocks.serializers.m_map);
    try {
        m_event.notify();
        FAIL() << "the listener's exception was swallowed";
    } catch (globals::exception const& error) {
        EXPECT_STREQ(error.what(), "refused");
    }
    // Neither bob, who comes after alice in the same map, nor the serializer listener was reached.
    EXPECT_TRUE(m_log.empty());
    m_blocks.typed.leave(&m_bob);  // unlocked: takes effect at once
    EXPECT_EQ(m_blocks.typed.m_map.size(), 1u);
}

TEST_F(Reentrancy, AnyOtherExceptionPassesUnchangedAndAlsoUnlocks) {
    join_all(&m_alice, [] { throw std::runtime_error("not ours"); });
    EXPECT_THROW(m_event.notify(), std::runtime_error);
    // A join to a map still locked would wait, so the size of 2 right after it shows that the lock
    // was released.
    logging(&m_bob, "bob");
    EXPECT_EQ(m_blocks.typed.m_map.size(), 2u);
    // The throwing listener has to go first, or the next notification would stop at it again
    // before reaching bob.
    m_blocks.typed.leave(&m_alice);
    m_event.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"bob"}));
}
