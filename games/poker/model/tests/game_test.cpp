/*
 * Checks a poker game on its own: the seats it starts with, its reaction to a step, the reset of
 * one seat, and its behaviour under an owner that is no poker match. The tests fill seats with
 * values that differ from the defaults, call the game and see which seats have gone back. The
 * recorded log entries are the second thing observed, and their exact counts tell a plain call
 * from one that had something to report.
 */
#include <holdem_ledger/game.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/match.h>
#include <holdem_ledger/match.h>

#include "poker_steps.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::game;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::six_players;

class PokerGame : public poker::holdem_ledger::testing::poker_table_test {
protected:
    PokerGame() : poker_table_test("game") {}

    // Opens a table for six players, starts its match and then game 3 on it. The result is null if
    // the tables made a game of another type. The tests do not delete the pointer.
    game* start_game() {
        db::table* const table = m_session.open(six_players());
        m_session.start(table);
        return dynamic_cast<game*>(m_session.tables.start_game(table, 3));
    }
};

// Gives a value other than the default to each field that is_cleared looks at. A field added to
// one of the two functions belongs in the other as well.
void set_everything(game::seat& seat) {
    seat.fold_activity = seat.check_activity = true;
    seat.discard_cards_activity = seat.cash_out_activity = true;
    seat.call = seat.min_bet = seat.max_bet = seat.min_raise = seat.max_raise = 7.0;
    seat.start_time = globals::date_time::current_time();
    seat.fold_check_box_visibility = seat.fold_check_check_box_visibility = true;
    seat.check_check_box_visibility = seat.discard_cards_check_box_visibility = true;
    seat.call_any_check_check_box_visibility = seat.call_any_check_box_visibility = true;
    seat.wait_for_big_blind_check_box_visibility = true;
    seat.call_bet_check_box_value = 7.0;
}

// True only if all the fields are at their defaults. A false result therefore shows that at least
// one field is still set, not that all of them are.
bool is_cleared(game::seat const& seat) {
    return !seat.fold_activity && !seat.check_activity && !seat.discard_cards_activity &&
           !seat.cash_out_activity && seat.call == 0.0 && seat.min_bet == 0.0 &&
           seat.max_bet == 0.0 && seat.min_raise == 0.0 && seat.max_raise == 0.0 &&
           seat.start_time == globals::date_time() && !seat.fold_check_box_visibility &&
           !seat.fold_check_check_box_visibility && !seat.check_check_box_visibility &&
           !seat.discard_cards_check_box_visibility && !seat.call_any_check_check_box_visibility &&
           !seat.call_any_check_box_visibility && !seat.wait_for_big_blind_check_box_visibility &&
           seat.call_bet_check_box_value == 0.0;
}

}  // namespace

TEST_F(PokerGame, HasOneSeatPerSeatOfItsMatchAndNoSteps) {
    game* const made = start_game();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_seats().size(), 6u);
    EXPECT_TRUE(made->get_steps().empty());
    EXPECT_EQ(game::get_type_name(), "poker::holdem_ledger::poker_game");
    EXPECT_EQ(made->get_template_file(), "templates/poker_game.xml");
    EXPECT_TRUE(made->properties().empty());
    EXPECT_EQ(made->get_seats()[0].get_template_file(), "templates/poker_game_seat.xml");
    // A poker match's game at a table records no entry beyond its scopes.
    std::vector<std::string> const entries = take_entries("game");
    // Exactly one entry for each function is the scope entry alone; a problem found while filling
    // the seats would add to it.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "game fill_seats"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "game join_to_events"), 1);
}

TEST_F(PokerGame, AStepChangesNothing) {
    game* const made = start_game();
    // One seat is filled and the others are left alone, so the test would notice a step that
    // clears a seat as well as one that fills the first.
    set_everything(made->get_seats()[1]);
    made->step(make_step(step::wager, {0, 10}, {}, 2));
    EXPECT_TRUE(made->get_steps().empty());
    EXPECT_FALSE(is_cleared(made->get_seats()[1]));
    EXPECT_TRUE(is_cleared(made->get_seats()[0]));
    EXPECT_EQ(entries_of("step"), 1);
}

TEST_F(PokerGame, ResetsOneSeatOnly) {
    game* const made = start_game();
    // All six seats are filled first, so that a reset reaching a neighbour would show.
    for (game::seat& seat : made->get_seats()) {
        set_everything(seat);
    }
    // Takes away what starting the game recorded, so that the counts below belong to the resets.
    take_entries();
    made->reset_seat_state(3);
    EXPECT_EQ(entries_of("reset_seat_state"), 1);
    // Seats are numbered from 1 in the call and from 0 in the list, so resetting seat 3 clears
    // index 2.
    for (unsigned index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(is_cleared(made->get_seats()[index]), index == 2);
    }
    // Seats 0 and 7 lie just outside 1 to 6. Seat 0 gives two entries beyond the scope entry and
    // seat 7 gives one. The count falling from 3 to 2 shows that a look counts only what came
    // since the last one.
    made->reset_seat_state(0);
    EXPECT_EQ(entries_of("reset_seat_state"), 3);
    made->reset_seat_state(7);
    EXPECT_EQ(entries_of("reset_seat_state"), 2);
    EXPECT_FALSE(is_cleared(made->get_seats()[5]));
}

// A game whose owner is no poker match has no seats; its owner chain is recorded.
TEST_F(PokerGame, RecordsAnOwnerThatIsNoPokerMatch) {
    db::match plain(nullptr, 1, "new");
    take_entries();
    auto const count = [](std::vector<std::string> const& entries, char const* function) {
        return std::count(entries.begin(), entries.end(), std::string("game ") + function);
    };
    game* const made = plain.create_game<game>(2, "new");
    EXPECT_TRUE(made->get_seats().empty());
    std::vector<std::string> entries = take_entries("game");
    EXPECT_EQ(count(entries, "fill_seats"), 2);
    // The plain match has no table above it: the owner's owner is missing and no table.
    EXPECT_EQ(count(entries, "join_to_events"), 3);
    // Taking the game from its match destroys it, as the destructor's entries show, so the pointer
    // must not be used after this.
    plain.set_game(nullptr);
    EXPECT_EQ(count(take_entries("game"), "~game"), 3);

    // Without any owner the chain breaks one level earlier, and join_to_events records one entry
    // more than under the plain match.
    game const orphan(nullptr, 3, "new");
    entries = take_entries("game");
    EXPECT_EQ(count(entries, "fill_seats"), 2);
    EXPECT_EQ(count(entries, "join_to_events"), 4);
}
