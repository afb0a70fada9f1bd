#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <controller/slave_core.h>
#include <database/client_info.h>
#include <database/kinds.h>
#include <events/listener.h>
#include <events/manager.h>
#include <events/registration.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <network/manager.h>
#include <session/director_binding.h>
#include <session/table_session.h>
#include <test_support/captured_log.h>

#include "directors.h"

namespace {

namespace db = vantorin::database;
using events::utilities::raise;

// Counts the steps of the director's step event and throws a broken rule on the
// first `failures` of them.
template <typename Step>
class step_counter {
public:
    void step(db::table const*, Step const&) {
        ++steps;
        if (steps <= failures) {
            throw globals::exception(rule);
        }
    }
    int steps = 0;
    int failures = 0;
    std::string rule = "A broken rule";
};

// One table of the director's product with its slave "table_7" on a connection.
template <typename Director>
class TableSlave : public testing::Test {
protected:
    void SetUp() override {
        m_session.bind(Director::binding());
        m_table = m_session.open_table(director_tests::table_of(Director::product));
        m_session.start_match(m_table, 1);
        network::manager::clear_subscriptions();
        m_slave = m_session.connect(Director::binding(), "table_7");
        m_log.take();
    }

    // A step command for the slave's table.
    globals::byte_array step_command() const {
        return session::command_bytes(Director::step_event, *m_table, nullptr, "[{}]");
    }

    test_support::captured_log m_log;
    session::table_session m_session;
    db::table* m_table = nullptr;
    vantorin::controller::slave* m_slave = nullptr;
};

TYPED_TEST_SUITE(TableSlave, director_tests::all_director_types);

TYPED_TEST(TableSlave, IsTheDirectorsOwnSlaveOverItsConnection) {
    EXPECT_NE(dynamic_cast<typename TypeParam::slave*>(this->m_slave), nullptr);
    EXPECT_EQ(this->m_slave->get_name(), "table_7");
    EXPECT_NE(this->m_slave->get_connection(), nullptr);
}

// Construction, then "e_connecting" and "e_connected" as the session raises them.
TYPED_TEST(TableSlave, LogsItsConnectionInThreeLines) {
    test_support::captured_log log;
    vantorin::controller::slave* const other =
        this->m_session.connect(TypeParam::binding(), "table_8");
    EXPECT_EQ(log.take(),
              "info table_8 connected\ninfo table_8 connecting...\ninfo table_8 connected ...\n");
    EXPECT_EQ(other->connecting_calls(), 1u);
    EXPECT_EQ(other->connected_calls(), 1u);
    EXPECT_EQ(this->m_slave->connected_calls(), 1u);
}

// The framework names the connection: its lines show the name escaped and whole,
// however long.
TYPED_TEST(TableSlave, LogsItsNameEscapedAndWhole) {
    struct name_case {
        char const* name;
        std::string slave;
        std::string shown;
    };
    name_case const cases[] = {
        {"a line end, a terminal escape and a byte that is no UTF-8",
         "table_8\ninfo forged\x1b[2J\xff", R"(table_8\ninfo forged\x1b[2J\xff)"},
        {"a name past 64 bytes", std::string(63, 't') + "\xe2\x82\xac" + std::string(40, 'u'),
         std::string(63, 't') + "\xe2\x82\xac" + std::string(40, 'u')},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::captured_log log;
        this->m_session.connect(TypeParam::binding(), c.slave);
        EXPECT_EQ(log.take(), "info " + c.shown + " connected\ninfo " + c.shown +
                                  " connecting...\ninfo " + c.shown + " connected ...\n");
    }
}

TYPED_TEST(TableSlave, SubscribesItsConnectionToTheFourTableRequests) {
    void* const connection = this->m_slave->get_connection();
    EXPECT_EQ(network::manager::subscriptions(),
              (std::vector<network::subscription>{{connection, "e_table_open_request"},
                                                  {connection, "e_table_close_request"},
                                                  {connection, "e_table_sit_request"},
                                                  {connection, "e_table_stand_request"}}));
}

// A command reaches the slave of its name only; one the road refuses is one
// critical line.
TYPED_TEST(TableSlave, TakesTheCommandsOfItsNameOnly) {
    this->m_session.command("table_8", globals::byte_array("no JSON", -1));
    EXPECT_EQ(this->m_log.take(), "");
    this->m_session.command("table_7", globals::byte_array("no JSON", -1));
    std::string const logged = this->m_log.take();
    EXPECT_EQ(logged.rfind("critical Exception occurred: Command refused: no JSON", 0), 0u)
        << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
}

// A broken rule in a listener drops that command with one critical line; the next
// command is handled.
TYPED_TEST(TableSlave, DropsACommandWhoseListenerBreaksARule) {
    step_counter<typename TypeParam::step> counter;
    counter.failures = 1;
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                              TypeParam::step_event),
                          &step_counter<typename TypeParam::step>::step, &counter,
                          events::manager::normal);
    this->m_session.command("table_7", this->step_command());
    EXPECT_EQ(this->m_log.take(), "critical Exception occurred: A broken rule\n");
    this->m_session.command("table_7", this->step_command());
    EXPECT_EQ(this->m_log.take(), "");
    EXPECT_EQ(counter.steps, 2);
    events::manager::m_event_wrappers_map.at(TypeParam::step_event)
        .at(events::manager::normal)
        ->leave(&counter);
}

// A broken rule's text may quote what the command brought: its line shows it escaped.
TYPED_TEST(TableSlave, LogsABrokenRuleEscaped) {
    step_counter<typename TypeParam::step> counter;
    counter.failures = 1;
    counter.rule = "A broken rule: \"x\nforged line\x1b[2J\x7f\xff\"";
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                              TypeParam::step_event),
                          &step_counter<typename TypeParam::step>::step, &counter,
                          events::manager::normal);
    this->m_session.command("table_7", this->step_command());
    EXPECT_EQ(
        this->m_log.take(),
        "critical Exception occurred: A broken rule: \"x\\nforged line\\x1b[2J\\x7f\\xff\"\n");
    events::manager::m_event_wrappers_map.at(TypeParam::step_event)
        .at(events::manager::normal)
        ->leave(&counter);
}

// Any other exception is no broken rule of the command: it passes on.
TYPED_TEST(TableSlave, PassesOnWhatIsNoBrokenRule) {
    class throwing {
    public:
        void step(db::table const*, typename TypeParam::step const&) {
            throw std::runtime_error("no rule");
        }
    } listener;
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                              TypeParam::step_event),
                          &throwing::step, &listener, events::manager::normal);
    EXPECT_THROW(this->m_session.command("table_7", this->step_command()), std::runtime_error);
    EXPECT_EQ(this->m_log.take(), "");
    events::manager::m_event_wrappers_map.at(TypeParam::step_event)
        .at(events::manager::normal)
        ->leave(&listener);
}

// The director's slave with its handle_command overridden once more: it keeps the
// address of the command it was handed.
template <typename Slave>
class command_keeping_slave : public Slave {
public:
    using Slave::Slave;
    void handle_command(globals::byte_array& command) override {
        handled = &command;
        Slave::handle_command(command);
    }
    globals::byte_array const* handled = nullptr;
};

// "e_handle_command" hands the slave the caller's own command object, through the
// slave's virtual table.
TYPED_TEST(TableSlave, HandlesTheCallersOwnCommandObject) {
    int connection = 0;
    command_keeping_slave<typename TypeParam::slave> keeping(&connection, "table_9", "",
                                                             db::client_info{});
    globals::byte_array command = this->step_command();
    raise<std::string, globals::byte_array>("e_handle_command", "table_9", command);
    EXPECT_EQ(keeping.handled, &command);
}

TYPED_TEST(TableSlave, HearsNothingOnceDestroyed) {
    void* const connection = this->m_slave->get_connection();
    this->m_session.disconnect(this->m_slave);
    this->m_session.command("table_7", globals::byte_array("no JSON", -1));
    raise<void*, std::string>("e_connected", connection, "table_7");
    raise<void*, std::string>("e_connecting", connection, "table_7");
    EXPECT_EQ(this->m_log.take(), "");
}

// Deleting a slave through its listener base takes the whole slave down; under the
// address sanitizer a part left behind would show.
TYPED_TEST(TableSlave, GoesWholeThroughItsListenerBase) {
    int token = 0;
    vantorin::controller::slave* const made = TypeParam::binding().make_slave(&token, "table_9");
    ASSERT_NE(made, nullptr);
    events::listener<typename TypeParam::slave>* const listener =
        dynamic_cast<typename TypeParam::slave*>(made);
    delete listener;
    this->m_session.command("table_9", globals::byte_array("no JSON", -1));
    EXPECT_EQ(this->m_log.take(), "info table_9 connected\n");
}

// The client finds each director's functions by their plain names.
TYPED_TEST(TableSlave, TheSessionFindsTheDirectorsFunctions) {
    session::director_binding const linked = TypeParam::binding();
    session::director_binding const loaded = session::load_director(linked.name, DIRECTOR_FOLDER);
    EXPECT_EQ(loaded.bind, linked.bind);
    EXPECT_EQ(loaded.unbind, linked.unbind);
    EXPECT_EQ(loaded.make_slave, linked.make_slave);
}

}  // namespace
