/*
 * Checks joining listeners to named events through event_joins, and run_logged, which turns a
 * throw into a log line. A join test registers an event name with the manager, joins a listener
 * for one table, notifies, and then calls leave_all, which runs the remembered leave actions and
 * empties the list. Refusals are read back from two places: the trace entries of RecordsTraces and
 * the critical lines of captured_log, which is created before the calls whose lines it collects.
 */
#include <game_kit/event_joining.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <events/binary_event.h>
#include <events/manager.h>
#include <test_support/captured_log.h>
#include <test_support/records_traces.h>

namespace {

using events::manager;
using games::kit::event_joins;
using games::kit::join_remembered;
using games::kit::run_logged;
using games::kit::trace_point;

struct table {
    int id = 0;
};

using two_arguments = events::binary_event<table const*, int>;

// Hears what follows the table among an event's arguments: hear fits the two-argument event,
// hear_two an event with a string more.
struct listener {
    void hear(int value) { heard.push_back(value); }
    void hear_two(int value, std::string const&) { heard.push_back(value); }
    std::vector<int> heard;
};

// The parts of this point come back in the entry "board join_to_events 23", and "board" also
// starts the critical line.
trace_point const where{23, "board", "join_to_events"};

// Every test registers names of its own: the registry lives as long as the process.
class EventJoining : public test_support::RecordsTraces {
protected:
    // For the suffix "step" in a test called X this gives "e_kit_X_step", so tests in one process
    // do not meet in the registry.
    static std::string name(std::string const& suffix) {
        auto const* const test = testing::UnitTest::GetInstance()->current_test_info();
        return std::string("e_kit_") + test->name() + "_" + suffix;
    }
};

}  // namespace

TEST_F(EventJoining, ARememberedJoinHearsItsTableUntilItIsLeft) {
    std::string const step = name("step");
    manager::register_event<table const*, int>(step);
    table const joined{1};
    table const other{2};
    listener heard;
    event_joins joins;
    // The 2 counts the event's arguments, table and int. The table is bound to &joined here, so
    // the listener is handed only the int.
    join_remembered<2>(joins, step.c_str(), &listener::hear, &heard, &joined, manager::normal,
                       where);
    EXPECT_FALSE(joins.empty());

    manager::notify<two_arguments>(step, &joined, 5);
    // The same event for another table: 6 must not arrive.
    manager::notify<two_arguments>(step, &other, 6);
    EXPECT_EQ(heard.heard, std::vector<int>{5});

    joins.leave_all(where);
    EXPECT_TRUE(joins.empty());
    manager::notify<two_arguments>(step, &joined, 7);
    EXPECT_EQ(heard.heard, std::vector<int>{5});
    EXPECT_TRUE(take_entries("board").empty());
}

// A name never registered, or one of another number of arguments, is refused: an entry at
// the caller's point, a critical line, and nothing to leave.
TEST_F(EventJoining, ARefusedJoinIsRecordedLoggedAndNeverLeft) {
    std::string const step = name("step");
    manager::register_event<table const*, int>(step);
    std::string const missing = name("missing");
    table const joined{1};
    listener heard;
    event_joins joins;
    test_support::captured_log log;
    join_remembered<2>(joins, missing.c_str(), &listener::hear, &heard, &joined, manager::normal,
                       where);
    // The name is registered, but with two arguments, so the join with three is refused for its
    // count alone.
    join_remembered<3>(joins, step.c_str(), &listener::hear_two, &heard, &joined, manager::normal,
                       where);
    EXPECT_TRUE(joins.empty());
    EXPECT_EQ(take_located_entries("board"),
              std::vector<std::string>(2, "board join_to_events 23"));
    std::vector<std::string> const lines = log.critical_lines();
    ASSERT_EQ(lines.size(), 2u);
    // Searching back from position 0 matches only at the start of the line; the reason after the
    // prefix is left open.
    EXPECT_EQ(lines[0].rfind("board: the join of " + missing + " was refused: ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("board: the join of " + step + " was refused: ", 0), 0u) << lines[1];
}

TEST_F(EventJoining, ARefusedLeaveIsRecordedAndLoggedAndTheOthersStillRun) {
    event_joins joins;
    std::vector<std::string> left;
    joins.add("e_first", [&left] { left.push_back("first"); });
    // Throws between two actions that work: were the throw caught around the whole run and not
    // around each action, "last" would be missing.
    joins.add("e_gone", [] { throw std::runtime_error("no such listener"); });
    joins.add("e_last", [&left] { left.push_back("last"); });
    test_support::captured_log log;
    // A point other than where, which shows that the entry takes its place from the argument of
    // leave_all.
    joins.leave_all(trace_point{88, "match", "leave_from_events"});
    EXPECT_EQ(left, (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(joins.empty());
    EXPECT_EQ(take_located_entries("match"),
              std::vector<std::string>{"match leave_from_events 88"});
    EXPECT_EQ(log.critical_lines(),
              std::vector<std::string>{"match: the leave of e_gone was refused: no such listener"});
    // The refused action was dropped with the others, so a second call runs nothing and left stays
    // at two.
    joins.leave_all(where);
    EXPECT_EQ(left.size(), 2u);
}

// What the action throws is logged with its context, composed only for a refusal, and goes
// no further.
TEST(RunLogged, LogsWhatTheActionThrowsAndGoesOn) {
    int composed = 0;
    auto const compose = [&composed] {
        ++composed;
        return std::string("Seka match 7 could not join \"e_seka_step\"");
    };
    auto const runs = [] {};
    auto const refuses = [] { throw std::runtime_error("not registered"); };
    // Not a std::exception, so there is no what() to log and the line ends in "an unknown
    // exception".
    auto const throws_other = [] { throw 42; };

    test_support::captured_log log;
    EXPECT_TRUE(run_logged("The board could not join", runs));
    EXPECT_TRUE(run_logged(compose, runs));
    EXPECT_EQ(composed, 0);
    EXPECT_FALSE(run_logged("The board could not join", refuses));
    // With no context the line is the reason alone, without a leading ": ".
    EXPECT_FALSE(run_logged(nullptr, refuses));
    EXPECT_FALSE(run_logged(compose, refuses));
    EXPECT_FALSE(run_logged("The game could not leave", throws_other));
    EXPECT_EQ(composed, 1);
    EXPECT_EQ(log.critical_lines(),
              (std::vector<std::string>{
                  "The board could not join: not registered",
                  "not registered",
                  "Seka match 7 could not join \"e_seka_step\": not registered",
                  "The game could not leave: an unknown exception",
              }));
}
