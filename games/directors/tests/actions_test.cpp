/*
 * Checks what the seka and backgammon directors do to an open table: seat states on sitting and on
 * state changes, and balances at the end of a match. The fixture binds three directors to one
 * table session, and the tests raise events through the registry or send a command through a
 * slave. Watchers joined at normal priority show whether a director acted before or after them.
 * Seats start in a marker state, so an unwanted write is visible.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <controller/command_events.h>
#include <database/seat.h>
#include <events/manager.h>
#include <events/registration.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <session/table_session.h>
#include <tavla_ledger/table_options.h>
#include <test_support/records_traces.h>

#include "directors.h"

namespace {

namespace db = vantorin::database;
using director_tests::count_of;
using director_tests::table_of;
using events::utilities::raise;
using session::container_kind;

using director_tests::untouched;

// Seats count from 1 and the list from 0, so seat 2 reads element 1. The seat must be at least 1.
std::uint32_t state_of(db::table const* table, unsigned seat) {
    return (*table->get_seats())[seat - 1].state;
}

// The seat states of a table as each seat's listener at priority 2 saw them.
class state_watch {
public:
    void seen(db::table* table, db::player const*, unsigned) {
        // Seat 1 is read whichever player the event names; the sit test using this watch seats
        // player 11, who holds that seat.
        states.push_back(state_of(table, 1));
    }
    void join(char const* event) {
        // The 3 matches the number of arguments that seen() takes; the watch for a match's end,
        // with two arguments, uses 2.
        events::manager::join(
            events::manager::event_type_coordinator<quillon::generic::int_to_type<3>>(event),
            &state_watch::seen, this, events::manager::normal);
        // Set after the join, so that a join that throws leaves nothing for the destructor to
        // undo.
        m_event = event;
    }
    // The registry keeps this object's address, so the watch must leave before it goes. A watch
    // that was not joined has a null event name and skips this.
    ~state_watch() {
        if (m_event != nullptr) {
            events::manager::m_event_wrappers_map.at(m_event)
                .at(events::manager::normal)
                ->leave(this);
        }
    }
    std::vector<std::uint32_t> states;

private:
    char const* m_event = nullptr;
};

// The directors but poker's, so that the seka director's actions show alone.
class TableActions : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        RecordsTraces::SetUp();
        // What poker allowed as commands in another test must not stand in for seka.
        vantorin::controller::forget_command_events();
        for (session::director_binding const& director :
             {director_tests::backgammon::binding(), director_tests::seka::binding(),
              director_tests::open_face::binding()}) {
            m_session.bind(director);
        }
    }

    // A table of the product whose seats start in state 5; player 13 holds no seat.
    db::table* open(unsigned product, unsigned table_id,
                    container_kind container = container_kind::cash_game) {
        session::table_setup setup = table_of(product, table_id, container);
        // The marker replaces the states from table_of before the table is opened, so a seat that
        // still shows it afterwards was not written by the director.
        for (session::seat_setup& seat : setup.seats) {
            seat.state = untouched;
        }
        return m_session.open_table(setup);
    }

    session::table_session m_session;
};

// The seka director seats players at seka tables only: state 0 at a fresh table,
// 3 once a match was built. It runs after the priority-2 listeners.
TEST_F(TableActions, SekaSeatsItsOwnPlayersAfterTheOtherListeners) {
    state_watch watch;
    watch.join("e_table_sit");
    struct sit_case {
        char const* name;
        unsigned product;
        bool has_match;
        std::uint32_t expected;
    };
    // The first two rows differ in the match alone, which moves seat 1 from 5 to 0 or from 5 to 3.
    // The last two have a match as well, so their unchanged 5 comes from the product.
    sit_case const cases[] = {
        {"fresh seka table", 4, false, 0},
        {"seka table with a match", 4, true, 3},
        {"poker table", 3, true, untouched},
        {"backgammon table", 2, true, untouched},
    };
    unsigned table_id = 1;
    for (sit_case const& c : cases) {
        SCOPED_TRACE(c.name);
        db::table* const table = open(c.product, table_id++);
        if (c.has_match) {
            m_session.start_match(table, 1);
        }
        raise<db::table*, db::player const*, unsigned>("e_table_sit", table,
                                                       m_session.get_player(11), 0);
        EXPECT_EQ(state_of(table, 1), c.expected);
        EXPECT_EQ(state_of(table, 2), untouched);
        ASSERT_FALSE(watch.states.empty());
        // The watch still saw 5 at the seka tables, where the state afterwards is 0 or 3, so the
        // director wrote after it.
        EXPECT_EQ(watch.states.back(), untouched);
    }
}

// A player without a seat records the entry; seat 0 writes nothing.
TEST_F(TableActions, ASekaSitWithoutASeatRecordsItsEntryAndChangesNothing) {
    db::table* const table = open(4, 7);
    // Drops the entries made while opening the table, so that the counts below belong to the
    // raised events.
    take_entries();
    raise<db::table*, db::player const*, unsigned>("e_table_sit", table, m_session.get_player(13),
                                                   0);
    EXPECT_EQ(count_of(take_entries("manager"), "manager table_sit"), 1u);
    EXPECT_EQ(state_of(table, 1), untouched);
    EXPECT_EQ(state_of(table, 2), untouched);
    raise<db::table*, db::player const*, unsigned>("e_table_sit", table, nullptr, 0);
    raise<db::table*, db::player const*, unsigned>("e_table_sit", nullptr, m_session.get_player(11),
                                                   0);
    // The earlier check has already taken its entry; these 2 come from the null player and the
    // null table, one each.
    EXPECT_EQ(count_of(take_entries("manager"), "manager table_sit"), 2u);
}

// Without poker bound, the seka director alone joins the state change, which the
// framework registers, and applies it at seka tables only: it can be bound first.
TEST_F(TableActions, SekaChangesSeatStatesAtSekaTablesOnly) {
    db::table* const seka_table = open(4, 1);
    db::table* const backgammon_table = open(2, 2);
    auto const change = [this](db::table* table, unsigned player, unsigned state) {
        raise<db::table*, db::player const*, unsigned>("e_table_player_change_state", table,
                                                       m_session.get_player(player), state);
    };
    // Player 12 holds seat 2, so seat 2 goes from 5 to 2 and seat 1 must keep its 5.
    change(seka_table, 12, 2);
    EXPECT_EQ(state_of(seka_table, 2), 2u);
    EXPECT_EQ(state_of(seka_table, 1), untouched);
    change(backgammon_table, 12, 2);
    EXPECT_EQ(state_of(backgammon_table, 2), untouched);
    // The same seatless player that throws at a seka table below passes here without an exception,
    // since the table is another product's.
    change(backgammon_table, 13, 2);

    // The exception comes out through raise() to the caller, and its text carries the table id,
    // the player id and the refused state.
    try {
        change(seka_table, 13, 4);
        ADD_FAILURE() << "a player without a seat changed state";
    } catch (globals::exception const& error) {
        EXPECT_STREQ(error.what(),
                     "Can't change player state for not sitting player. Table id - 1, Player id - "
                     "13, State - 4");
    }
    // The refused change wrote nothing: seat 1 is still at 5 and seat 2 keeps the 2 from the first
    // change.
    EXPECT_EQ(state_of(seka_table, 1), untouched);
    EXPECT_EQ(state_of(seka_table, 2), 2u);
}

// Bound without poker, seka lets the server change its seat states by command.
TEST_F(TableActions, SekaTakesStateChangesAsCommands) {
    db::table* const table = open(4, 1);
    // The slave's name ends in the id of the table opened above, and the command is sent to that
    // same name.
    m_session.connect(director_tests::seka::binding(), "table_1");
    m_session.command("table_1", session::command_bytes("e_table_player_change_state", *table,
                                                        m_session.get_player(12), "[2]"));
    EXPECT_EQ(state_of(table, 2), 2u);
    EXPECT_EQ(state_of(table, 1), untouched);
}

// The end of a backgammon match at a tournament table: the winner's seat gets 2.0,
// the other 0.0, before the priority-2 listeners of the match's end.
class balance_watch {
public:
    void seen(db::table* table, int) { balances = {table->get_balance(1), table->get_balance(2)}; }
    std::vector<double> balances;
};

TEST_F(TableActions, ABackgammonTournamentMatchEndSettlesTheBalances) {
    balance_watch watch;
    // Normal priority runs after the director's high one, so this watch sees the balances already
    // settled.
    events::manager::join(
        events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>("e_match_delete"),
        &balance_watch::seen, &watch, events::manager::normal);
    struct end_case {
        char const* name;
        container_kind container;
        char const* scores;
        std::vector<double> balances;
    };
    // Matches are played to 3. Scores of 1 and 3 make seat 2 the winner, so the balances become
    // 0.0 and 2.0; 4 and 2 make it seat 1. At 1-1 and 3-3 there is no winner and both seats keep
    // 100.0, as they do at a cash game whatever the score.
    end_case const cases[] = {
        {"winner 2",
         container_kind::tournament,
         R"({"seats":[{"score":"1"},{"score":"3"}]})",
         {0.0, 2.0}},
        {"winner 1 over the length",
         container_kind::tournament,
         R"({"seats":[{"score":"4"},{"score":"2"}]})",
         {2.0, 0.0}},
        {"no winner",
         container_kind::tournament,
         R"({"seats":[{"score":"1"},{"score":"1"}]})",
         {100.0, 100.0}},
        {"both at the length",
         container_kind::tournament,
         R"({"seats":[{"score":"3"},{"score":"3"}]})",
         {100.0, 100.0}},
        {"cash game",
         container_kind::cash_game,
         R"({"seats":[{"score":"1"},{"score":"3"}]})",
         {100.0, 100.0}},
    };
    unsigned table_id = 1;
    for (end_case const& c : cases) {
        SCOPED_TRACE(c.name);
        db::table* const table = open(2, table_id++, c.container);
        auto* const options =
            dynamic_cast<backgammon::tavla_ledger::table_options*>(table->get_table_options(0));
        ASSERT_NE(options, nullptr);
        options->set_match_to(3);
        m_session.start_match(table, 1);
        // The scores must be in the match before it ends, because the director reads the winner
        // from the match the table still holds.
        ASSERT_TRUE(m_session.update_match(table, globals::byte_array(c.scores, -1)));
        m_session.end_match(table);
        EXPECT_EQ((std::vector<double>{table->get_balance(1), table->get_balance(2)}), c.balances);
        EXPECT_EQ(watch.balances, c.balances);
    }
    // The watch is a local object, so it leaves the event before the test returns and its address
    // goes stale.
    events::manager::m_event_wrappers_map.at("e_match_delete")
        .at(events::manager::normal)
        ->leave(&watch);
}

}  // namespace
