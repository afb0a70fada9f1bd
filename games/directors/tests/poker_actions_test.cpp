/*
 * Raises player action events by name at tables opened through a table session, and checks what
 * the bound directors make of them. A refusal leaves raise as a globals::exception, which a helper
 * turns into text; an accepted action is read back from the seats, the match and the recorded
 * entries. The fixture binds all four directors, while the one test outside it binds poker or seka
 * alone. The state change is one event for all four products, so several tests check that it takes
 * effect at the right tables.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/kinds.h>
#include <database/seat.h>
#include <events/registration.h>
#include <globals/exception.h>
#include <holdem_ledger/match.h>
#include <session/table_session.h>
#include <test_support/records_traces.h>

#include "directors.h"

namespace {

namespace db = vantorin::database;
using director_tests::count_of;
using director_tests::table_of;
using events::utilities::raise;
using session::container_kind;

using director_tests::untouched;

// Seats are numbered from 1 and stored from 0, so seat 2 is element 1. Seat 0 must not be passed:
// the unsigned subtraction would wrap to a huge index.
db::table::seat const& seat_of(db::table const* table, unsigned seat) {
    return (*table->get_seats())[seat - 1];
}

// Every director bound; the tables seat players 11 and 12, player 13 holds no seat,
// and every seat starts in state 5 (sitting out) unless a test says otherwise.
class PokerActions : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        RecordsTraces::SetUp();
        // Binding comes before a test opens its tables, so all four directors are in place when a
        // table and its match are created.
        for (session::director_binding const& director : director_tests::all_directors()) {
            m_session.bind(director);
        }
    }

    db::table* open(unsigned product, unsigned table_id,
                    container_kind container = container_kind::cash_game,
                    std::uint32_t state = untouched) {
        session::table_setup setup = table_of(product, table_id, container);
        // table_of leaves its seats in state 0, which is also a state a sit can set. Starting from
        // 5 lets a test tell a seat that was written from one that was left alone.
        for (session::seat_setup& seat : setup.seats) {
            seat.state = state;
        }
        return m_session.open_table(setup);
    }

    db::player const* player(unsigned id) { return m_session.get_player(id); }

    session::table_session m_session;
};

// The refusal of an action, or "" when it passes.
template <typename Argument>
std::string refusal(char const* event, db::table* table, db::player const* player, Argument value) {
    try {
        // The template arguments are spelled out because events are registered with exact argument
        // types. A bare 4 would be deduced as int, while the state change takes an unsigned, so
        // callers name the type too.
        raise<db::table*, db::player const*, Argument>(event, table, player, value);
    } catch (globals::exception const& error) {
        // This one exception type counts as a refusal; another kind passes through and fails the
        // test.
        return error.what();
    }
    // An empty text tells only that nothing was thrown. Callers also look at the seat, the match
    // or the entries to see what the action did.
    return "";
}

TEST_F(PokerActions, RefusedActionsSayWhyAndChangeNothing) {
    db::table* const cash_table = open(3, 7);
    m_session.start_match(cash_table, 1);
    db::table* const cyclone_table = open(3, 8, container_kind::cyclone);
    // This table gets no match, so a fold and watch here passes the cyclone check and is refused
    // for the missing match. Table 7 has a match and a seated player 11, which leaves its
    // container kind as the reason there.
    db::table* const bare_cyclone_table = open(3, 9, container_kind::cyclone);
    m_session.start_match(cyclone_table, 1);

    struct refused_case {
        char const* name;
        std::string refusal;
        char const* expected;
    };
    // The initializers run from top to bottom while the array is built, so all ten actions have
    // been raised before the first expectation. The cuts at 3 and 49 lie just outside the accepted
    // range of 4 to 48. The lowest int is written as a subtraction because 2147483648 does not fit
    // an int literal.
    refused_case const cases[] = {
        {"state change without a seat",
         refusal<unsigned>("e_table_player_change_state", cash_table, player(13), 4),
         "Can't change player state for not sitting player. Table id - 7, Player id - 13, "
         "State - 4"},
        {"fold and watch at a cash table",
         refusal<unsigned>("e_fold_and_watch", cash_table, player(11), 1),
         "Can't change match seat state for not cyclone table. Table id - 7, Player id - 11, "
         "State - 1"},
        {"fold and watch without a match",
         refusal<unsigned>("e_fold_and_watch", bare_cyclone_table, player(11), 1),
         "Can't change match seat state for undefined match. Table id - 9, Player id - 11, "
         "State - 1"},
        {"fold and watch of a player the match does not hold",
         refusal<unsigned>("e_fold_and_watch", cyclone_table, player(13), 2),
         "Can't change match seat state for for not sitting player. Table id - 8, Player id - "
         "13, State - 2"},
        {"straddle without a seat",
         refusal<unsigned>("e_poker_straddle", cash_table, player(13), 1),
         "Can't do straddle for not sitting player. Table id - 7, Player id - 13, Straddle "
         "value - 1"},
        {"cut without a player", refusal<int>("e_poker_deck_cut_position", cash_table, nullptr, 10),
         "Can't do cut for not sitting player. Table id - 7"},
        {"cut at 3", refusal<int>("e_poker_deck_cut_position", cash_table, player(11), 3),
         "Can't do cut in out of range position. Table id - 7, Player id - 11, position - 3"},
        {"cut at 49", refusal<int>("e_poker_deck_cut_position", cash_table, player(11), 49),
         "Can't do cut in out of range position. Table id - 7, Player id - 11, position - 49"},
        {"cut at -1", refusal<int>("e_poker_deck_cut_position", cash_table, player(11), -1),
         "Can't do cut in out of range position. Table id - 7, Player id - 11, position - -1"},
        {"cut at the lowest int",
         refusal<int>("e_poker_deck_cut_position", cash_table, player(11), -2147483647 - 1),
         "Can't do cut in out of range position. Table id - 7, Player id - 11, position - "
         "-2147483648"},
    };
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.refusal, c.expected);
    }
    for (db::table const* table : {cash_table, cyclone_table}) {
        for (unsigned seat : {1U, 2U}) {
            EXPECT_EQ(seat_of(table, seat).state, untouched);
            EXPECT_EQ(seat_of(table, seat).is_straddle, 0u);
            // A seat holds 26 until a cut is accepted for it, so this value shows that none of the
            // refused positions was stored.
            EXPECT_EQ(seat_of(table, seat).deck_cut_position, 26u);
        }
    }
    // The cast gives null both when there is no match and when the match is of another type, so
    // the assertion after it covers both before the pointer is used.
    auto const* const match =
        dynamic_cast<poker::holdem_ledger::match*>(cyclone_table->get_match(0));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->get_is_fold_and_watch(1), 0u);
}

TEST_F(PokerActions, AcceptedActionsReachTheTableAndTheMatch) {
    // The table has to be a cyclone one, or the fold and watch below would be refused. The seats
    // start in state 0 here, not 5.
    db::table* const table = open(3, 7, container_kind::cyclone, 0);
    m_session.start_match(table, 1);
    take_entries();

    EXPECT_EQ(refusal<unsigned>("e_fold_and_watch", table, player(12), 1), "");
    auto const* const match = dynamic_cast<poker::holdem_ledger::match*>(table->get_match(0));
    ASSERT_NE(match, nullptr);
    // The match counts seats from 1 as well: player 12 is seat 2, and seat 1 must keep its 0.
    EXPECT_EQ(match->get_is_fold_and_watch(2), 1u);
    EXPECT_EQ(match->get_is_fold_and_watch(1), 0u);

    // A straddle above 2 is recorded and stored all the same.
    EXPECT_EQ(refusal<unsigned>("e_poker_straddle", table, player(11), 3), "");
    EXPECT_EQ(seat_of(table, 1).is_straddle, 3u);
    std::vector<std::string> const entries = take_entries("manager");
    EXPECT_EQ(count_of(entries, "manager straddle"), 2u);  // its scope and its entry

    // These are the two ends of the accepted range. The order matters further down, where seat 2
    // is expected to hold 48 from the last round.
    for (int position : {4, 48}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(refusal<int>("e_poker_deck_cut_position", table, player(12), position), "");
        EXPECT_EQ(seat_of(table, 2).deck_cut_position, static_cast<unsigned>(position));
    }
    // A player without a seat is recorded; the table writes nothing for seat 0.
    take_entries();
    EXPECT_EQ(refusal<int>("e_poker_deck_cut_position", table, player(13), 20), "");
    // Two records are the scope and the entry of this one call. Without emptying the records
    // first, the two cuts of the loop would add four more and make it 6.
    EXPECT_EQ(count_of(take_entries("manager"), "manager deck_cut_position"), 2u);
    // The position 20 must show up at neither seat: seat 1 still has its initial 26 and seat 2 the
    // 48 from the loop.
    EXPECT_EQ(seat_of(table, 1).deck_cut_position, 26u);
    EXPECT_EQ(seat_of(table, 2).deck_cut_position, 48u);

    EXPECT_EQ(refusal<unsigned>("e_table_player_change_state", table, player(12), 4), "");
    EXPECT_EQ(seat_of(table, 2).state, 4u);
}

// Each table's state change is applied by one director: seka's at seka tables,
// poker's at every other. An unseated player is refused once, by that director.
TEST_F(PokerActions, AStateChangeIsAppliedOncePerTable) {
    struct table_case {
        char const* name;
        unsigned product;
    };
    table_case const cases[] = {{"open-face", 1}, {"backgammon", 2}, {"poker", 3}, {"seka", 4}};
    // All four tables live in one session, so each takes its own id, 1 to 4. The id is also part
    // of the expected refusal text and must advance once a round.
    unsigned table_id = 1;
    for (table_case const& c : cases) {
        SCOPED_TRACE(c.name);
        db::table* const table = open(c.product, table_id);
        EXPECT_EQ(refusal<unsigned>("e_table_player_change_state", table, player(12), 2), "");
        EXPECT_EQ(seat_of(table, 2).state, 2u);
        EXPECT_EQ(seat_of(table, 1).state, untouched);
        EXPECT_EQ(refusal<unsigned>("e_table_player_change_state", table, player(13), 4),
                  "Can't change player state for not sitting player. Table id - " +
                      std::to_string(table_id) + ", Player id - 13, State - 4");
        ++table_id;
    }
}

// Bound alone, each director leaves the other's tables as they are.
TEST(PokerAndSeka, EachLeavesTheOthersStateChanges) {
    struct alone_case {
        char const* name;
        session::director_binding director;
        unsigned other_product;
    };
    alone_case const cases[] = {
        {"poker alone at a seka table", director_tests::poker::binding(), 4},
        {"seka alone at a poker table", director_tests::seka::binding(), 3},
    };
    for (alone_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A session for each case keeps the directors apart; a shared one would have both bound in
        // the second round.
        session::table_session tables;
        tables.bind(c.director);
        db::table* const table = tables.open_table(table_of(c.other_product, 7));
        // Player 13 has no seat, so a director that took this table as its own would refuse. The
        // doubled parentheses keep the commas of the template arguments from splitting the macro's
        // argument.
        EXPECT_NO_THROW((raise<db::table*, db::player const*, unsigned>(
            "e_table_player_change_state", table, tables.get_player(13), 4)));
        raise<db::table*, db::player const*, unsigned>("e_table_player_change_state", table,
                                                       tables.get_player(12), 2);
        // The seat keeps the 0 that table_of gave it; a 2 would mean that the bound director had
        // handled a table of the other product.
        EXPECT_EQ(seat_of(table, 2).state, 0u);
    }
}

// Poker seats its own players: state 0 at a fresh table, 3 once a match was built;
// a seka or backgammon table's sit changes nothing through it.
TEST_F(PokerActions, PokerSeatsPlayersAtPokerTablesOnly) {
    struct sit_case {
        char const* name;
        unsigned product;
        bool has_match;
        std::uint32_t expected;
    };
    // The seats start in 5, so both 0 and 3 prove that the sit was handled. The backgammon table
    // has a match too, which leaves the product as the reason its seat stays at 5.
    sit_case const cases[] = {
        {"fresh poker table", 3, false, 0},
        {"poker table with a match", 3, true, 3},
        {"backgammon table", 2, true, untouched},
    };
    unsigned table_id = 1;
    for (sit_case const& c : cases) {
        SCOPED_TRACE(c.name);
        db::table* const table = open(c.product, table_id++);
        // The match has to be started before the sit is raised, because its presence decides
        // between state 0 and state 3.
        if (c.has_match) {
            m_session.start_match(table, 1);
        }
        raise<db::table*, db::player const*, unsigned>("e_table_sit", table, player(11), 0);
        EXPECT_EQ(seat_of(table, 1).state, c.expected);
    }
}

}  // namespace
