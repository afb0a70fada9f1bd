/*
 * Exercises an object that joins events by name and keeps a record of each join, so that its
 * destructor can leave them all. The fixture registers a command event and a connection event
 * under the running test's name, and fire() notifies both, addressed to one slave name. Slaves
 * write to a shared log, which shows who was reached and in what order. joins_left() reads the
 * registry's side, number_of_records() the object's side, and the tests compare the two after
 * leaving, failing or being destroyed.
 */
#include <events/listener.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <globals/exception.h>
#include <globals/logger.h>
#include <globals/vt_registrator.h>

using events::manager;

namespace {

using command_event = events::binary_event<std::string, int>;
using connection_event = events::binary_event<void*, std::string>;

// A table slave as the directors build theirs: it joins the commands sent to its
// name and the connection events of its connection and name.
class slave : public events::listener<slave> {
public:
    slave(std::vector<std::string>& log, std::string name) : m_log(&log), m_name(std::move(name)) {}

    // A filtered argument is not passed on: join1 filters on the name, so handle_command gets only
    // the int, while join12 filters on both arguments and connected gets none.
    void join_to(std::string const& commands, std::string const& connections, void* connection,
                 manager::priority at = manager::normal) {
        join1(commands, &slave::handle_command, m_name, at);
        join12(connections, &slave::connected, connection, m_name, at);
    }

    void handle_command(int value) {
        m_log->push_back(m_name + " command " + std::to_string(value));
    }
    void connected() { m_log->push_back(m_name + " connected"); }

    std::size_t number_of_records() const { return m_leave_records.size(); }

private:
    // Not owned: the log must outlive the slave.
    std::vector<std::string>* m_log;
    std::string m_name;
};

class Listener : public testing::Test {
protected:
    void SetUp() override {
        std::string const test = testing::UnitTest::GetInstance()->current_test_info()->name();
        commands = "e_" + test + "_command";
        connections = "e_" + test + "_connected";
        manager::register_event<std::string, int>(commands);
        manager::register_event<void*, std::string>(connections);
    }

    // The command event carries the name first, the connection event second, so `to` picks the
    // slave in both.
    void fire(std::string const& to, int value) {
        manager::notify<command_event>(commands, to, value);
        manager::notify<connection_event>(connections, connection, to);
    }

    // Sums over every priority of both events, so a join left behind at any priority shows up.
    std::int32_t joins_left() const {
        std::int32_t joins = 0;
        for (auto const& name : {commands, connections}) {
            for (auto* const wrapper : manager::m_event_wrappers_map.at(name)) {
                joins += wrapper->get_number_of_joins();
            }
        }
        return joins;
    }

    std::string commands;
    std::string connections;
    // Only its address is used, as a connection that equals no other.
    int connection_token = 0;
    void* connection = &connection_token;
    std::vector<std::string> log;
};

}  // namespace

// Destroying a listening object leaves all its joins: later firings never reach it
// (AddressSanitizer would see a call into the freed object).
TEST_F(Listener, ADestroyedObjectIsNeverCalledAgain) {
    // Held by pointer so that it can be destroyed in mid-test while the second slave lives on.
    auto first = std::make_unique<slave>(log, "t1");
    slave second(log, "t2");
    first->join_to(commands, connections, connection);
    second.join_to(commands, connections, connection);
    EXPECT_EQ(first->number_of_records(), 2u);
    fire("t1", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"t1 command 1", "t1 connected"}));

    log.clear();
    first.reset();
    fire("t1", 2);
    fire("t2", 3);
    EXPECT_EQ(log, (std::vector<std::string>{"t2 command 3", "t2 connected"}));
    // The two joins of the second slave; those of the first are gone from the registry too.
    EXPECT_EQ(joins_left(), 2);
}

// Joins that agree on name, filter shape, priority and values share one record;
// another priority is another record, and destruction leaves both.
TEST_F(Listener, TheSameJoinTwiceMakesOneRecord) {
    {
        slave listening(log, "t1");
        listening.join_to(commands, connections, connection);
        listening.join_to(commands, connections, connection);
        EXPECT_EQ(listening.number_of_records(), 2u);
        // Same names and values at another priority: two more records, which makes four.
        listening.join_to(commands, connections, connection, manager::high);
        EXPECT_EQ(listening.number_of_records(), 4u);
        // Once per priority, not once per join_to call: three calls give two commands, not three.
        // All commands come before the connections because fire() finishes the first event before
        // it notifies the second.
        fire("t1", 1);
        EXPECT_EQ(log, (std::vector<std::string>{"t1 command 1", "t1 command 1", "t1 connected",
                                                 "t1 connected"}));
    }
    EXPECT_EQ(joins_left(), 0);
}

// A join that the registry refuses (unknown name, other number of arguments)
// throws before anything is recorded.
TEST_F(Listener, AnUnregisteredNameThrowsAndRecordsNothing) {
    slave listening(log, "t1");
    EXPECT_THROW(listening.join1(commands + "_unknown", &slave::handle_command, std::string("t1"),
                                 manager::normal),
                 globals::exception);
    // With one of three arguments filtered, two would remain for a handler that takes a single
    // int.
    manager::register_event<std::string, int, int>(commands + "_three");
    EXPECT_THROW(listening.join1(commands + "_three", &slave::handle_command, std::string("t1"),
                                 manager::normal),
                 globals::exception);
    EXPECT_EQ(listening.number_of_records(), 0u);
}

TEST_F(Listener, LeavingAllTwiceLeavesEachJoinOnce) {
    slave listening(log, "t1");
    listening.join_to(commands, connections, connection);
    // This leaves the join but keeps its record, so the count stays at 2 and leave_from_all_events
    // meets a join that is already gone. The template argument turns the literal into the
    // std::string the event was registered with.
    listening.leave1_from_set<std::string>(commands, "t1", manager::normal);
    EXPECT_EQ(listening.number_of_records(), 2u);
    fire("t1", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"t1 connected"}));

    listening.leave_from_all_events();
    EXPECT_EQ(listening.number_of_records(), 0u);
    listening.leave_from_all_events();
    // Zero rather than a negative sum: the command join, left twice, was subtracted once.
    EXPECT_EQ(joins_left(), 0);
}

// A leave that fails while leaving all is logged at critical; the other leaves
// still run and nothing escapes (the destructor runs the same walk).
TEST_F(Listener, AFailedLeaveIsLoggedAndTheOthersStillRun) {
    std::ostringstream out;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    // Level and message only, so the output can be compared exactly, without a time.
    sink->set_pattern("%l %v");
    globals::setup_logger({sink});
    globals::logging_enabled = true;

    slave listening(log, "t1");
    listening.join_to(commands, connections, connection);
    // Taking the wrappers out of the registry makes the command leave fail by name. The extracted
    // node keeps them with their joins, and inserting it again restores them unchanged.
    auto taken = manager::m_event_wrappers_map.extract(commands);
    EXPECT_NO_THROW(listening.leave_from_all_events());
    manager::m_event_wrappers_map.insert(std::move(taken));

    // Logging is put back before `out` is destroyed, because the sink writes to it by reference.
    globals::logging_enabled = false;
    globals::setup_logger({});
    EXPECT_EQ(out.str(), "critical Exception occurred while leaving event '" + commands +
                             "': There is no event with name \"" + commands + "\" for leaving\n");
    // The connection was left although the command leave failed, so only the command still
    // arrives.
    fire("t1", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"t1 command 1"}));
    // The failed leave kept this join in the wrapper; leaving it by hand stops the registry from
    // holding the address of a destroyed slave.
    manager::leave1(commands, &listening, std::string("t1"), manager::normal);
}

// Records order by name, then filter shape, then priority, then values.
TEST(LeaveRecords, OrderByNameShapePriorityThenValues) {
    using record = events::arguments<std::string, int, int>;
    struct order_case {
        char const* name;
        record left;
        record right;
    };
    auto const at = manager::normal;
    // In the first three rows the values run the other way, "z" on the left and "a" on the right,
    // so a comparison that looked at them too early would fail. For the shape, a record without
    // filters sorts before one filtered on its first argument.
    order_case const cases[] = {
        {"name first", record("e_a", true, false, false, manager::highest, "z", 0, 0),
         record("e_b", true, false, false, manager::lowest, "a", 0, 0)},
        {"then the filter shape", record("e_a", false, false, false, at, "z", 0, 0),
         record("e_a", true, false, false, at, "a", 0, 0)},
        {"then the priority", record("e_a", true, false, false, manager::low, "z", 0, 0),
         record("e_a", true, false, false, manager::high, "a", 0, 0)},
        {"then the values", record("e_a", true, false, false, at, "a", 0, 0),
         record("e_a", true, false, false, at, "b", 0, 0)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks both directions and a record against itself, since an ordered container needs a
        // strict order.
        EXPECT_TRUE(c.left < c.right);
        EXPECT_FALSE(c.right < c.left);
        EXPECT_FALSE(c.left < c.left);
    }
}
