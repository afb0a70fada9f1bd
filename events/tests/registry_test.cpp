/*
 * Exercises the event manager through its static interface: registering names, joining and leaving
 * with and without filters, firing, and creating events by hand. Each name leads to one wrapper
 * per priority, and a firing goes through them from the highest down. Recorder objects write what
 * they receive into the fixture's log, which gives the order of calls, while join counts and
 * recorded entries show what refused or incomplete calls left behind. The registry outlives a
 * single test, so the names are built from the running test's name.
 */
#include <events/manager.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <globals/exception.h>

#include "entries.h"
#include "support.h"

using event_tests::table;
using events::manager;
using quillon::generic::int_to_type;

namespace {

using one = manager::event_type_coordinator<int_to_type<1>>;
using two = manager::event_type_coordinator<int_to_type<2>>;
using three = manager::event_type_coordinator<int_to_type<3>>;
using two_arguments = events::binary_event<table const*, int>;
using three_arguments = events::ternary_event<table const*, int, std::string>;

// A listening object that logs each call as "<name> <what it received>". Parameters
// by value and by const reference both join: the registered types are met after
// references and const are dropped.
struct recorder {
    // Keeps only a pointer to the log, so all recorders of a test write to one sequence and the
    // log has to outlive them.
    recorder(std::vector<std::string>& log, std::string name) : log(&log), name(std::move(name)) {}

    void all_of_two(table const* t, int value) {
        note(std::to_string(t->id) + "/" + std::to_string(value));
    }
    void second_of_two(int const& value) { note(std::to_string(value)); }
    // For joins that filter on both arguments. The dash keeps such a call visible in the log
    // although nothing was received.
    void nothing() { note("-"); }
    void all_of_three(table const* t, int value, std::string const& text) {
        note(std::to_string(t->id) + "/" + std::to_string(value) + "/" + text);
    }
    void rest_of_three(int value, std::string text) { note(std::to_string(value) + "/" + text); }
    // Serves the one-argument join that a two-argument event must refuse, so it is not expected to
    // run.
    void only_one(int value) { note(std::to_string(value)); }

    void note(std::string const& received) { log->push_back(name + " " + received); }

    std::vector<std::string>* log;
    std::string name;
};

// Every test registers names of its own: the registry lives as long as the process.
class Registry : public RecordingEntries {
protected:
    std::string name(std::string const& suffix) const {
        auto const* const test = testing::UnitTest::GetInstance()->current_test_info();
        return std::string("e_") + test->name() + "_" + suffix;
    }

    // The manager's entries recorded since the last call, as "function line".
    static std::vector<std::string> manager_entries() {
        std::string const file = "events/inc/events/manager";
        std::vector<std::string> entries = take_entries(file);
        for (auto& entry : entries) {
            // Cuts the file name and the separator after it, leaving for example "register_event
            // 175".
            entry.erase(0, file.size() + 1);
        }
        return entries;
    }

    // Reads the manager's map directly. Both lookups are checked and throw for an unknown name or
    // priority, but the wrapper found must not be null.
    static std::int32_t joins(std::string const& name, manager::priority at) {
        return manager::m_event_wrappers_map.at(name).at(at)->get_number_of_joins();
    }

    std::vector<std::string> log;
    table const table_1{1};
    table const table_2{2};
};

// Turns a refusal into a string that can be compared. An action that does not throw gives a text
// no case expects, and an exception of another type passes through to the test.
std::string message_of(std::function<void()> const& action) {
    try {
        action();
    } catch (globals::exception const& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

}  // namespace

// The texts of the registry's errors, exactly; nothing is joined by a refused call.
TEST_F(Registry, RefusedCallsThrowTheirTextsAndStoreNothing) {
    std::string const pair = name("pair");
    std::string const triple = name("triple");
    std::string const missing = name("missing");
    manager::register_event<table const*, int>(pair);
    manager::register_event<table const*, int, std::string>(triple);
    recorder listener(log, "r");
    auto const at = manager::normal;

    // `action` must be delayed in a function: the call has to happen inside message_of for its
    // exception to be caught.
    struct error_case {
        char const* name;
        std::function<void()> action;
        std::string expected;
    };
    // Three groups: names that were not registered, joins whose number of arguments does not fit
    // the event, and a firing with the wrong event class. The lambdas refer to the locals above,
    // so they can only run within this test.
    error_case const cases[] = {
        {"join of an unknown name",
         [&] { manager::join(two(missing), &recorder::all_of_two, &listener, at); },
         "There is no event with name \"" + missing + "\" for join"},
        {"join1 of an unknown name",
         [&] { manager::join1(two(missing), &recorder::second_of_two, &listener, &table_1, at); },
         "There is no event with name \"" + missing + "\" for join"},
        {"join12 of an unknown name",
         [&] { manager::join12(two(missing), &recorder::nothing, &listener, &table_1, 3, at); },
         "There is no event with name \"" + missing + "\" for join"},
        {"leave1 of an unknown name", [&] { manager::leave1(missing, &listener, &table_1, at); },
         "There is no event with name \"" + missing + "\" for leaving"},
        {"leave12 of an unknown name",
         [&] { manager::leave12(missing, &listener, &table_1, 3, at); },
         "There is no event with name \"" + missing + "\" for leaving"},
        {"firing an unknown name", [&] { manager::notify<two_arguments>(missing, &table_1, 3); },
         "unsupported_event_type " + missing},
        {"one-argument join of two",
         [&] { manager::join(one(pair), &recorder::only_one, &listener, at); },
         "The event \"" + pair + "\" is not unary"},
        {"three-argument join of two",
         [&] { manager::join(three(pair), &recorder::all_of_three, &listener, at); },
         "The event \"" + pair + "\" is not ternary"},
        {"three-argument join1 of two",
         [&] { manager::join1(three(pair), &recorder::rest_of_three, &listener, &table_1, at); },
         "The event \"" + pair + "\" is not ternary"},
        {"two-argument join of three",
         [&] { manager::join(two(triple), &recorder::all_of_two, &listener, at); },
         "The event \"" + triple + "\" is not binary"},
        {"two-argument join1 of three",
         [&] { manager::join1(two(triple), &recorder::second_of_two, &listener, &table_1, at); },
         "The event \"" + triple + "\" is not binary"},
        {"join12 of three",
         [&] { manager::join12(two(triple), &recorder::nothing, &listener, &table_1, 3, at); },
         "The event \"" + triple + "\" is not binary"},
        {"firing with another event class",
         [&] { manager::notify<three_arguments>(pair, &table_1, 3, std::string("x")); },
         "Incorrect event parameters - " + pair},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(message_of(c.action), c.expected);
    }
    // The refused joins all asked for normal; the levels at both ends are read as well, to see
    // that nothing landed there.
    for (auto const level : {manager::lowest, manager::normal, manager::highest}) {
        EXPECT_EQ(joins(pair, level), 0);
        EXPECT_EQ(joins(triple, level), 0);
    }
    EXPECT_TRUE(log.empty());
}

// Every join form reaches the listeners it should, with the arguments it should, and
// a leave removes exactly its own join.
TEST_F(Registry, EachJoinFormIsCalledWithTheArgumentsItDoesNotFilterOn) {
    std::string const pair = name("pair");
    std::string const triple = name("triple");
    manager::register_event<table const*, int>(pair);
    manager::register_event<table const*, int, std::string>(triple);
    recorder all(log, "all");
    recorder on_table(log, "on_table");
    recorder on_both(log, "on_both");
    manager::join(two(pair), &recorder::all_of_two, &all, manager::normal);
    manager::join1(two(pair), &recorder::second_of_two, &on_table, &table_1, manager::normal);
    manager::join12(two(pair), &recorder::nothing, &on_both, &table_1, 7, manager::normal);
    manager::join(three(triple), &recorder::all_of_three, &all, manager::normal);
    manager::join1(three(triple), &recorder::rest_of_three, &on_table, &table_2, manager::normal);

    // Matches all three joins of the pair. The next call, with the other table, reaches only the
    // unfiltered one, since table_1 is part of both filters.
    manager::notify<two_arguments>(pair, &table_1, 7);
    manager::notify<two_arguments>(pair, &table_2, 7);
    manager::notify<three_arguments>(triple, &table_2, 5, std::string("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"all 1/7", "on_table 7", "on_both -", "all 2/7",
                                             "all 2/5/x", "on_table 5/x"}));

    log.clear();
    // A leave has to repeat the filter values and the priority of its join. The unfiltered
    // listener stays, so the same firing then logs one line instead of three.
    manager::leave1(pair, &on_table, &table_1, manager::normal);
    manager::leave12(pair, &on_both, &table_1, 7, manager::normal);
    manager::notify<two_arguments>(pair, &table_1, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"all 1/7"}));
}

// One firing notifies priority 4 first and 0 last; listeners of one priority keep
// the store's order.
TEST_F(Registry, AFiringNotifiesPrioritiesFromFourDownToZero) {
    std::string const event = name("pair");
    manager::register_event<table const*, int>(event);
    // Filled completely before any address is taken, because growing the vector moves its elements
    // and would leave joined pointers dangling.
    std::vector<recorder> listeners;
    for (std::string const label : {"p0", "p1", "p2", "p3", "p4"}) {
        listeners.emplace_back(log, label);
    }
    // The joins are made in a mixed order, so the expected sequence can only come from the
    // priorities and not from the order of joining.
    for (auto const level :
         {manager::low, manager::highest, manager::lowest, manager::high, manager::normal}) {
        // The priority doubles as an index: highest is 4 and picks "p4", lowest is 0 and picks
        // "p0".
        manager::join(two(event), &recorder::all_of_two, &listeners[level], level);
    }
    manager::notify<two_arguments>(event, &table_1, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"p4 1/3", "p3 1/3", "p2 1/3", "p1 1/3", "p0 1/3"}));
}

namespace {

// Joins `late` at `level` of the same name when it is first called.
struct joiner : recorder {
    // Holds `late` by pointer, so that recorder must live as long as firings can reach this one.
    joiner(std::vector<std::string>& log, std::string const& event, recorder& late,
           manager::priority level)
        : recorder(log, "joiner"), event(event), late(&late), level(level) {}

    void join_late(table const* t, int value) {
        all_of_two(t, value);
        // Joins once only, so the second firing shows the effect of the first join and not of
        // another.
        if (!has_joined) {
            has_joined = true;
            manager::join(two(event), &recorder::all_of_two, late, level);
        }
    }

    std::string event;
    recorder* late;
    manager::priority level;
    bool has_joined = false;
};

}  // namespace

// An event reads its wrapper's stores when it is notified: a join to a lower
// priority during a firing is called by that firing, one to a higher priority only
// by the next.
TEST_F(Registry, AJoinMadeDuringAFiringRunsWhenItsPriorityIsStillToCome) {
    struct late_case {
        char const* name;
        manager::priority level;
        std::vector<std::string> expected;
    };
    // The joiner sits at high. During the first firing low is still ahead, so "late 1/1" appears
    // at once; highest is already done, so `late` is first called by the second firing, and then
    // before the joiner.
    late_case const cases[] = {
        {"lower", manager::low, {"joiner 1/1", "late 1/1", "joiner 1/2", "late 1/2"}},
        {"higher", manager::highest, {"joiner 1/1", "late 1/2", "joiner 1/2"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Uses the case's name as the suffix, so the listeners of the first case are not on the
        // second event.
        std::string const event = name(c.name);
        manager::register_event<table const*, int>(event);
        recorder late(log, "late");
        joiner first(log, event, late, c.level);
        manager::join(two(event), &joiner::join_late, &first, manager::high);
        manager::notify<two_arguments>(event, &table_1, 1);
        manager::notify<two_arguments>(event, &table_1, 2);
        EXPECT_EQ(log, c.expected);
    }
}

namespace {

struct thrower {
    void fail(table const*, int) { throw globals::exception("listener failed"); }
};

}  // namespace

// A listener's exception leaves the firing at once; the events of the firing are
// freed on the way (LeakSanitizer would see the rest), none is left alive.
TEST_F(Registry, AThrowingListenerStopsTheFiringAndFreesEveryEvent) {
    std::string const event = name("pair");
    manager::register_event<table const*, int>(event);
    recorder before(log, "before");
    recorder after(log, "after");
    thrower failing;
    // One listener on either side of the failing one: "before" must have run when the exception
    // leaves notify, and "after" must not.
    manager::join(two(event), &recorder::all_of_two, &before, manager::highest);
    manager::join(two(event), &thrower::fail, &failing, manager::high);
    manager::join(two(event), &recorder::all_of_two, &after, manager::low);

    EXPECT_EQ(message_of([&] { manager::notify<two_arguments>(event, &table_1, 4); }),
              "listener failed");
    EXPECT_EQ(log, (std::vector<std::string>{"before 1/4"}));
    // Looks for a living event by its name. A null result means that those for the priorities not
    // yet reached were destroyed too.
    events::base_event::finder key;
    key.set_name(event);
    EXPECT_EQ(events::base_event::get_by_finder(key), nullptr);
}

// A second registration changes nothing but a trace entry: the wrappers and their
// listeners stay.
TEST_F(Registry, ASecondRegistrationKeepsTheFirstWithItsListeners) {
    std::string const event = name("pair");
    manager::register_event<table const*, int>(event);
    // A copy, not a reference. The later comparison is between the stored wrapper pointers, so it
    // proves that the same objects are still in place.
    manager::wrappers const first = manager::m_event_wrappers_map.at(event);
    recorder listener(log, "r");
    manager::join(two(event), &recorder::all_of_two, &listener, manager::normal);
    // Throws away what was recorded up to here, so that the next reading holds the second
    // registration alone.
    manager_entries();

    // Different argument types under the same name. The event stays a two-argument one, as the
    // firing below with the first types shows.
    manager::register_event<table const*, int, std::string>(event);
    EXPECT_EQ(manager_entries(), (std::vector<std::string>{"register_event 175"}));
    EXPECT_EQ(manager::m_event_wrappers_map.at(event), first);
    manager::notify<two_arguments>(event, &table_1, 9);
    EXPECT_EQ(log, (std::vector<std::string>{"r 1/9"}));
}

// A join or leave that would read out of range or through null records its entry
// and changes nothing.
TEST_F(Registry, AJoinOrLeaveWithoutObjectPriorityOrWrapperOnlyRecords) {
    std::string const event = name("pair");
    manager::register_event<table const*, int>(event);
    std::string const holed = name("holed");
    manager::register_event<table const*, int>(holed);
    // Takes the wrapper over from the registry so that it is freed when the test ends, since the
    // slot is set to null next. The cast is unchecked and has to name the types `holed` was
    // registered with.
    std::unique_ptr<events::wrapper<two_arguments>> const taken(
        static_cast<events::wrapper<two_arguments>*>(
            manager::m_event_wrappers_map.at(holed)[manager::normal]));
    manager::m_event_wrappers_map.at(holed)[manager::normal] = nullptr;
    recorder listener(log, "r");
    // The priorities run from 0 to 4, so 5 is the first value beyond the wrappers.
    auto const beyond = static_cast<manager::priority>(5);
    manager_entries();

    recorder* const nobody = nullptr;
    // Six calls with one obstacle each: a null object, a priority out of range for join, join1 and
    // leave1, and an empty slot for join12 and leave12. Each leaves one entry, in the order of the
    // calls.
    manager::join(two(event), &recorder::all_of_two, nobody, manager::normal);
    manager::join(two(event), &recorder::all_of_two, &listener, beyond);
    manager::join1(two(event), &recorder::second_of_two, &listener, &table_1, beyond);
    manager::join12(two(holed), &recorder::nothing, &listener, &table_1, 2, manager::normal);
    manager::leave1(event, &listener, &table_1, beyond);
    manager::leave12(holed, &listener, &table_1, 2, manager::normal);
    EXPECT_EQ(manager_entries(),
              (std::vector<std::string>{"join 467", "join 473", "join1 493", "join12 536",
                                        "leave1 198", "leave12 242"}));

    manager::notify<two_arguments>(event, &table_1, 1);
    EXPECT_TRUE(log.empty());
    // Goes through all five levels, so a join stored under some other priority would be noticed
    // too.
    for (std::uint32_t level = 0; level < manager::number_of_priorities; ++level) {
        EXPECT_EQ(joins(event, static_cast<manager::priority>(level)), 0);
    }
}

TEST_F(Registry, CreateEventsMakesOneEventPerPriorityHighestFirst) {
    std::string const event = name("pair");
    manager::register_event<table const*, int>(event);
    std::vector<events::base_event*> const made = manager::create_events(event, false);
    // Stops the test on a wrong size, because the rest relies on five events being there.
    ASSERT_EQ(made.size(), manager::number_of_priorities);
    for (auto const* const one_event : made) {
        EXPECT_NE(dynamic_cast<two_arguments const*>(one_event), nullptr);
        EXPECT_EQ(one_event->get_name(), event);
    }
    // The second argument is the index to start from. With 5 there is nothing left to delete, so
    // the next call, from 0, can still free all five events.
    manager::delete_events(made, 5);
    manager::delete_events(made, 0);
    EXPECT_TRUE(manager_entries().empty());
}
