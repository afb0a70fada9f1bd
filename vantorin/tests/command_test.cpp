/*
 * Sends JSON commands to a slave and checks what reaches a recording listener, or which exception
 * comes out and with what reason. The fixture fills the store with one table and two players,
 * allows two command events and joins the recorder to both; a test then passes text to handle and
 * compares m_seen. The store, the allowed events and the joined listeners outlive a single test,
 * so SetUp and TearDown must set and undo them in pairs, while the events themselves are
 * registered once.
 */
#include <controller/slave.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <controller/command_events.h>
#include <database/client_info.h>
#include <database/framework_events.h>
#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/seat.h>
#include <database/step.h>
#include <database/store.h>
#include <events/base_event.h>
#include <events/manager.h>
#include <globals/exception.h>
#include <globals/int_to_type.h>
#include <test_support/records_traces.h>

namespace db = vantorin::database;
using db::store;
using events::manager;

namespace {

using two = manager::event_type_coordinator<quillon::generic::int_to_type<2>>;
using three = manager::event_type_coordinator<quillon::generic::int_to_type<3>>;

// What a listener received from one notification.
struct received {
    db::table const* table;
    db::player const* player;
    // The number of an action as text, or "current player/reserve time" for a step.
    std::string value;

    // Table and player are compared by address, so the listener must have been given the store's
    // own objects, not equal copies.
    bool operator==(received const& other) const {
        return table == other.table && player == other.player && value == other.value;
    }
};

// A game's step as the event machinery keeps it: copied, and ordered as a key.
struct test_step : db::step {
    // No step is less than another, so any two steps are equivalent as keys, whatever values they
    // hold.
    bool operator<(test_step const&) const { return false; }
};

// A table action with a player and a number, and a step without a player: the two
// shapes of the directors' command events.
class recorder {
public:
    void action(db::table const* table, db::player const* player, unsigned value) {
        m_seen.push_back({table, player, std::to_string(value)});
        // The call is already in m_seen when this throws, so a test can tell a listener that threw
        // from a command that never arrived.
        if (value == 13) {
            throw globals::exception("Unlucky number");
        }
    }
    void step(db::table const* table, test_step const& made) {
        // Null stands where an action has its player. A step with current player 2 and reserve
        // time 30 is kept as "2/30".
        m_seen.push_back({table, nullptr,
                          std::to_string(made.get_current_player()) + "/" +
                              std::to_string(made.get_reserve_time(0))});
    }
    std::vector<received> m_seen;
};

void register_command_events() {
    // The initialiser of the static runs on the first call only, so later tests do not register
    // the same names again.
    static bool const registered = [] {
        manager::register_event<db::table const*, db::player const*, unsigned>(
            "e_command_test_action");
        manager::register_event<db::table const*, test_step>("e_command_test_step");
        // Registered but left out of the calls below, so that tests can show that registration
        // alone does not make an event a command.
        manager::register_event<db::table*, int>("e_command_test_unallowed");
        return true;
    }();
    (void)registered;
    // Repeated on every call, outside the static, because TearDown forgets the allowed events
    // after each test.
    vantorin::controller::allow_command_event("e_command_test_action");
    vantorin::controller::allow_command_event("e_command_test_step");
}

// A poker cash game 5 with table 9, where bob (partner 1, player 11) sits in seat
// 1; player 13 is known and seated nowhere.
class Command : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        // Recording starts before anything else, so the entries made by the set-up are recorded
        // too and have to be dropped at its end.
        RecordsTraces::SetUp();
        store::reset();
        db::register_framework_events();
        register_command_events();
        db::partner* const partner = store::add_partner(1, "acme");
        m_bob = store::add_player(partner, 11, "bob");
        store::add_player(partner, 13, "carol");
        m_poker = store::add_product(3, "poker");
        m_table = store::add_table(store::add_cash_game(m_poker, 5, ""), 9, "t9", 2);
        (*m_table->get_seats())[0].player = m_bob;
        // The coordinator's number matches the listener's arguments: three for table, player and
        // number, two for table and step.
        manager::join(three("e_command_test_action"), &recorder::action, &m_recorder,
                      manager::normal);
        manager::join(two("e_command_test_step"), &recorder::step, &m_recorder, manager::normal);
        // Drops what the set-up recorded, so that a test counting entries sees only those it
        // caused itself.
        take_entries();
    }
    void TearDown() override {
        for (char const* name : {"e_command_test_action", "e_command_test_step"}) {
            // The recorder dies with the fixture while the wrappers stay in the manager's static
            // map. Without leaving, the next test's commands would be passed to a destroyed
            // object.
            manager::m_event_wrappers_map.at(name).at(manager::normal)->leave(&m_recorder);
        }
        store::reset();
        vantorin::controller::forget_command_events();
        // Comes last, so that entries recorded by the clearing above are thrown away with the rest
        // and do not reach the next test.
        RecordsTraces::TearDown();
    }

    void handle(std::string const& text) {
        globals::byte_array command(text);
        m_slave.handle_command(command);
    }

    // The start of a command for the table, before its own members.
    static std::string at_table(char const* event) {
        // The outer object stays open: the caller adds further members, each with a leading comma,
        // and the closing brace. The event name goes in unescaped, so it must not hold a quote.
        return std::string(R"({"event":")") + event +
               R"(","table":{"owner":"cash_game","owner_id":5,"id":9})";
    }

    db::product* m_poker = nullptr;
    db::table* m_table = nullptr;
    db::player const* m_bob = nullptr;
    recorder m_recorder;
    // Declared before the slave, which is given its address: members are built in this order and
    // destroyed in reverse, so the address stays valid for the slave's whole life.
    int m_connection = 0;
    // Built together with the fixture, before SetUp runs, so the slave exists before its table is
    // in the store.
    vantorin::controller::slave m_slave{&m_connection, "poker_table_9", "", db::client_info{}};
};

}  // namespace

TEST_F(Command, AGoodCommandReachesItsListenersWithTableAndPlayerAndArguments) {
    handle(at_table("e_command_test_action") + R"(,"player":{"partner":1,"id":11},"args":["7"]})");
    // A number may come as text or as a JSON number: "2" and 30 both arrive as numbers.
    handle(at_table("e_command_test_step") +
           R"(,"args":[{"current_player":"2","reserve_time_0":30}]})");
    // The members come in another order, and the table names its product, which is allowed even
    // where only one product has a cash game 5.
    handle(std::string(R"({"args":["4"],"player":{"id":11,"partner":1},)") +
           R"("table":{"id":9,"owner_id":5,"owner":"cash_game","product":3},)" +
           R"("event":"e_command_test_action"})");
    EXPECT_EQ(m_recorder.m_seen,
              (std::vector<received>{
                  {m_table, m_bob, "7"}, {m_table, nullptr, "2/30"}, {m_table, m_bob, "4"}}));
}

// Every part of a command is outside input: whatever is wrong, the command throws
// with the reason and nothing is raised.
TEST_F(Command, ABadCommandThrowsAndRaisesNothing) {
    std::string const bob = R"(,"player":{"partner":1,"id":11})";
    struct bad_case {
        char const* name;
        // The longest text has 1048576 letters in an extra member, so the characters around them
        // are enough to take it past the limit of 1048576 named in the reason.
        std::string text;
        // A piece of the message that may stand anywhere in it, not the whole message.
        std::string reason;
    };
    // Some texts lack more than their name says: those with a wrong id have neither player nor
    // arguments, so the expected reason also fixes which check speaks first. The id past 32 bits
    // is 4294967301, which is 4294967296 + 5; cut to 32 bits it would become 5 and find the
    // existing cash game, so it must be refused before any narrowing.
    bad_case const cases[] = {
        {"unknown event", at_table("e_no_such_event") + bob + R"(,"args":["7"]})",
         "event \"e_no_such_event\" is no table action or step of the poker director (product 3)"},
        {"registered but not allowed", at_table("e_command_test_unallowed") + R"(,"args":["7"]})",
         "is no table action or step"},
        {"a creation event", at_table("e_match_create") + R"(,"args":["1","new"]})",
         "event \"e_match_create\" is no table action or step"},
        {"no event", R"({"table":{"owner":"cash_game","owner_id":5,"id":9}})",
         "event \"\" is no table action or step"},
        {"unknown table",
         R"({"event":"e_command_test_action","table":{"owner":"cash_game",)"
         R"("owner_id":5,"id":10})" +
             bob + R"(,"args":["7"]})",
         "unknown table. Owner - cash_game, Owner id - 5, Table id - 10"},
        {"unknown container",
         R"({"event":"e_command_test_action","table":{"owner":"cash_game",)"
         R"("owner_id":6,"id":9})" +
             bob + R"(,"args":["7"]})",
         "unknown table. Owner - cash_game, Owner id - 6, Table id - 9"},
        {"another kind of owner",
         R"({"event":"e_command_test_action","table":{"owner":)"
         R"("tournament","owner_id":5,"id":9})" +
             bob + "}",
         "unknown table. Owner - tournament"},
        {"no kind of owner",
         R"({"event":"e_command_test_action","table":{"owner":"room",)"
         R"("owner_id":5,"id":9})" +
             bob + "}",
         "unknown table owner \"room\""},
        {"no table", R"({"event":"e_command_test_action","args":["7"]})", "\"table\" is no object"},
        {"unknown player",
         at_table("e_command_test_action") + R"(,"player":{"partner":1,"id":99},"args":["7"]})",
         "unknown player. Partner id - 1, Player id - 99"},
        {"unknown partner",
         at_table("e_command_test_action") + R"(,"player":{"partner":2,"id":11},"args":["7"]})",
         "unknown player. Partner id - 2, Player id - 11"},
        {"no player for an action", at_table("e_command_test_action") + R"(,"args":["7"]})",
         "needs a player"},
        {"a player for a step", at_table("e_command_test_step") + bob + R"(,"args":[{}]})",
         "takes no player"},
        {"bad JSON", at_table("e_command_test_action") + bob, "no JSON"},
        {"no JSON object", "[1,2]", "no JSON object"},
        {"empty", "", "no JSON"},
        {"a member named twice",
         at_table("e_command_test_action") + bob + R"(,"args":["7"],"args":["8"]})",
         "member \"args\" named twice"},
        {"a negative id",
         R"({"event":"e_command_test_action","table":{"owner":"cash_game",)"
         R"("owner_id":-5,"id":9}})",
         "\"owner_id\" of \"table\" is no id"},
        {"a fractional id",
         R"({"event":"e_command_test_action","table":{"owner":"cash_game",)"
         R"("owner_id":5,"id":9.5}})",
         "\"id\" of \"table\" is no id"},
        {"an id as text",
         R"({"event":"e_command_test_action","table":{"owner":"cash_game",)"
         R"("owner_id":"5","id":9}})",
         "\"owner_id\" of \"table\" is no id"},
        {"an id past 32 bits",
         R"({"event":"e_command_test_action","table":{"owner":)"
         R"("cash_game","owner_id":4294967301,"id":9}})",
         "\"owner_id\" of \"table\" is no id"},
        {"an argument refused", at_table("e_command_test_action") + bob + R"(,"args":["seven"]})",
         "event \"e_command_test_action\" refuses a value: args[0] takes a whole number from 0 to "
         "4294967295, not \"seven\""},
        {"a negative number", at_table("e_command_test_action") + bob + R"(,"args":[-1]})",
         "refuses a value: args[0] takes a whole number from 0 to 4294967295, not -1"},
        {"a step refused", at_table("e_command_test_step") + R"(,"args":[{"current_player":[]}]})",
         "event \"e_command_test_step\" refuses a value: args[0].current_player takes a whole "
         "number from 0 to 4294967295, not []"},
        {"too few arguments", at_table("e_command_test_action") + bob + R"(,"args":[]})",
         "takes 1 arguments after the table and player, not 0"},
        {"too many arguments", at_table("e_command_test_action") + bob + R"(,"args":["1","2"]})",
         "not 2"},
        {"arguments not a list", at_table("e_command_test_action") + bob + R"(,"args":"7"})",
         "\"args\" is no array"},
        {"too long",
         at_table("e_command_test_action") + bob + R"(,"args":["7"],"pad":")" +
             std::string(1024 * 1024, 'x') + "\"}",
         "more than 1048576"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Only globals::exception counts as a refusal; an exception of another type leaves the
        // loop and fails the test.
        try {
            handle(c.text);
            // Reached only when handle returns normally. The failure is noted and the remaining
            // cases still run.
            ADD_FAILURE() << "not refused";
        } catch (globals::exception const& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        // The list is not emptied between cases, so one command that got through also fails the
        // cases after it; the first one reported is the cause.
        EXPECT_TRUE(m_recorder.m_seen.empty());
    }
}

TEST_F(Command, LongOutsideTextIsQuotedShort) {
    std::string const name(200, 'e');
    try {
        handle(at_table(name.c_str()) + "}");
        ADD_FAILURE() << "not refused";
    } catch (globals::exception const& error) {
        // Of the 200 letters the message quotes the first 64, then gives the full length, so a
        // long name cannot swell the message.
        EXPECT_NE(std::string(error.what()).find("\"" + std::string(64, 'e') + "...\" (200 bytes)"),
                  std::string::npos)
            << error.what();
    }
}

// The framework's own events can never be allowed; the attempt is recorded.
TEST_F(Command, TheFrameworksEventsCannotBeAllowed) {
    for (char const* name : {"e_match_create", "e_game_delete", "e_handle_command", ""}) {
        SCOPED_TRACE(name);
        vantorin::controller::allow_command_event(name);
        EXPECT_FALSE(vantorin::controller::is_command_event(name));
    }
    // One entry for each of the four names, the empty one included. Entries from files outside the
    // prefix are not counted.
    EXPECT_EQ(take_entries("controller").size(), 4u);
}

// An event allowed for the tables of one product is a command at those tables only;
// one allowed for every product is a command at every table.
TEST_F(Command, AnEventAllowedForAProductIsACommandAtItsTablesOnly) {
    using vantorin::controller::is_command_event;
    std::string const command = at_table("e_command_test_unallowed") + R"(,"args":["7"]})";
    // The table belongs to product 3, so allowing the event for product 4 must leave the command
    // below refused.
    vantorin::controller::allow_command_event("e_command_test_unallowed", 4);
    EXPECT_TRUE(is_command_event("e_command_test_unallowed", 4));
    EXPECT_FALSE(is_command_event("e_command_test_unallowed", 3));
    // Asked without a product, the answer is already true when a single product has the event
    // allowed.
    EXPECT_TRUE(is_command_event("e_command_test_unallowed"));
    try {
        handle(command);
        ADD_FAILURE() << "not refused";
    } catch (globals::exception const& error) {
        // The whole message is compared here, so its opening words and the director's name are
        // fixed as well.
        EXPECT_EQ(std::string(error.what()),
                  "Command refused: event \"e_command_test_unallowed\" is no table action or step "
                  "of the poker director (product 3)");
    }
    vantorin::controller::allow_command_event("e_command_test_unallowed", 3);
    // No listener has joined this event: a command that nobody hears still counts as applied and
    // does not throw.
    EXPECT_NO_THROW(handle(command));
    // This event was allowed without a product, so it holds for product 2 too, which the store
    // does not even have.
    EXPECT_TRUE(is_command_event("e_command_test_action", 2));
}

// Whoever commands the slave hears why each command came to nothing, a listener's
// broken rule included, as the exception leaves; an applied command tells nothing.
TEST_F(Command, TheRefusalListenerHearsEachRefusalOnce) {
    std::vector<std::string> heard;
    vantorin::controller::refusal_listener const before =
        vantorin::controller::set_refusal_listener(
            [&heard](std::string const& reason) { heard.push_back(reason); });
    // The setter returns the listener it replaces, and none was set before.
    EXPECT_FALSE(before);
    std::string const bob = R"(,"player":{"partner":1,"id":11})";
    std::vector<std::string> thrown;
    // The three values take different paths: 7 is applied, "seven" is refused before the recorder
    // is called, and 13 reaches the recorder, which throws.
    for (char const* value : {"7", "seven", "13"}) {
        try {
            handle(at_table("e_command_test_action") + bob + R"(,"args":[")" + value + "\"]}");
        } catch (globals::exception const& error) {
            thrown.push_back(error.what());
        }
    }
    // Equal lists mean that each exception was told once, in order and with the same text, and
    // that the applied 7 told nothing.
    EXPECT_EQ(heard, thrown);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"Command refused: event \"e_command_test_action\" "
                                        "refuses a value: args[0] takes a whole number from 0 "
                                        "to 4294967295, not \"seven\"",
                                        "Unlucky number"}));
    // The listener holds a reference to the local list, so it must be taken off before the test
    // ends. The result is true because the replaced listener is returned.
    EXPECT_TRUE(vantorin::controller::set_refusal_listener(nullptr));
    EXPECT_THROW(handle("no JSON"), globals::exception);
    // The refusal just above still threw, but with no listener set the list keeps its two reasons.
    EXPECT_EQ(heard.size(), 2u);
}

// Containers of one kind and id under two products: the command names its product.
TEST_F(Command, ATableOwnerUnderSeveralProductsNeedsItsProduct) {
    db::product* const seka = store::add_product(4, "seka");
    // Cash game 5 and table 9 repeat the ids of the fixture's table, so only the product tells the
    // two apart.
    db::table* const seka_table = store::add_table(store::add_cash_game(seka, 5, ""), 9, "t9", 1);
    std::string const action = R"({"event":"e_command_test_action","table":{"owner":"cash_game",)"
                               R"("owner_id":5,"id":9)";
    // Begins with the brace that closes the table object, so a product put between the two pieces
    // becomes a member of the table.
    std::string const rest = R"(},"player":{"partner":1,"id":11},"args":["1"]})";
    EXPECT_THROW(handle(action + rest), globals::exception);
    EXPECT_TRUE(m_recorder.m_seen.empty());
    // The product 4 command goes first, so the expected list starts with the other product's
    // table; a mix-up of the two would show in the order.
    handle(action + R"(,"product":4)" + rest);
    handle(action + R"(,"product":3)" + rest);
    EXPECT_EQ(m_recorder.m_seen,
              (std::vector<received>{{seka_table, m_bob, "1"}, {m_table, m_bob, "1"}}));
}

// A listener's exception passes on to the slave; the command's events are freed.
TEST_F(Command, AListenersExceptionPassesOn) {
    EXPECT_THROW(handle(at_table("e_command_test_action") +
                        R"(,"player":{"partner":1,"id":11},"args":["13"]})"),
                 globals::exception);
    // The recorder was reached, so the exception came from the listener and not from a refusal
    // before it.
    EXPECT_EQ(m_recorder.m_seen.size(), 1u);
    events::base_event::finder key;
    key.set_name("e_command_test_action");
    // Looked up by name alone: null means that no event of this name is still held after the
    // throw.
    EXPECT_EQ(events::base_event::get_by_finder(key), nullptr);
}

// A listener at a priority above the others that, on its first step, joins another
// listener below them all.
class joining_recorder {
public:
    // Keeps a reference, so the list must outlive the recorder.
    explicit joining_recorder(std::vector<std::string>& heard) : m_heard(heard) {}
    void step(db::table const*, test_step const& made) {
        m_heard.push_back("high " + std::to_string(made.get_current_player()));
        // Without the flag, the second command would join late_step once more.
        if (!m_late_joined) {
            m_late_joined = true;
            // This runs while the step is being raised. The lowest priority is still to come at
            // that moment, so late_step hears this very step.
            manager::join(two("e_command_test_step"), &joining_recorder::late_step, this,
                          manager::lowest);
        }
    }
    void late_step(db::table const*, test_step const& made) {
        m_heard.push_back("lowest " + std::to_string(made.get_current_player()));
    }

private:
    std::vector<std::string>& m_heard;
    bool m_late_joined = false;
};

// The listeners of every priority hear a command's values, the highest first; one
// joined at a lower priority while the command is being raised hears them too.
TEST_F(Command, EveryPriorityHearsTheValuesAListenerJoinedOnTheWayToo) {
    std::vector<std::string> heard;
    joining_recorder joining(heard);
    manager::join(two("e_command_test_step"), &joining_recorder::step, &joining, manager::highest);
    handle(at_table("e_command_test_step") + R"(,"args":[{"current_player":"2"}]})");
    handle(at_table("e_command_test_step") + R"(,"args":[{"current_player":"3"}]})");
    auto& wrappers = manager::m_event_wrappers_map.at("e_command_test_step");
    // The joining recorder is local and TearDown takes off only m_recorder, so both of its
    // listeners have to leave before it goes out of scope.
    wrappers.at(manager::highest)->leave(&joining);
    wrappers.at(manager::lowest)->leave(&joining);

    // The first command runs high with 2, joins the late listener and reaches it with 2; the
    // second finds both joined and gives 3 to each.
    EXPECT_EQ(heard, (std::vector<std::string>{"high 2", "lowest 2", "high 3", "lowest 3"}));
    // The recorder at normal priority hears both steps too. The commands give no reserve time, so
    // it reads 0 and the values are "2/0" and "3/0".
    EXPECT_EQ(m_recorder.m_seen,
              (std::vector<received>{{m_table, nullptr, "2/0"}, {m_table, nullptr, "3/0"}}));
}
