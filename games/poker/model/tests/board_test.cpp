/*
 * Covers a board's life around the play itself: its state when new, what a reset builds and keeps,
 * steps that store data, and its end. Each test opens its own tables and raises steps on a table
 * or a player, and the board reacts to them without being called directly. A reset has to come
 * before the steps that touch seats, since a new board has none.
 */
#include <holdem_ledger/board.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <holdem_ledger/match.h>

#include "playing_cards.h"
#include "poker_steps.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::property_list;
using poker::holdem_ledger::testing::raise_individual_step;
using poker::holdem_ledger::testing::raise_step;
using poker::holdem_ledger::testing::six_players;
using session::seat_setup;

class PokerBoard : public poker::holdem_ledger::testing::poker_table_test {
protected:
    PokerBoard() : poker_table_test("board") {}

    // A table's board after its reset, with or without a match.
    board* reset_board(db::table* table) {
        // The reset writes log entries of its own, which are taken here so that a test starts with
        // none. The table keeps the board; the pointer is only borrowed.
        board* const played = poker_session::board_of(table);
        played->reset();
        take_entries();
        return played;
    }
};

}  // namespace

TEST_F(PokerBoard, ANewBoardHasItsDealerAndNothingElse) {
    board* const fresh = poker_session::board_of(m_session.open(six_players()));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get_dealer(), 1u);
    EXPECT_EQ(fresh->get_second_flop_size(), 0u);
    EXPECT_TRUE(fresh->get_seats()->empty());
    EXPECT_TRUE(fresh->get_pots()->empty());
    EXPECT_TRUE(fresh->get_flop()->empty());
    EXPECT_TRUE(fresh->get_second_flop()->empty());
    EXPECT_TRUE(fresh->get_burn_cards()->empty());
    EXPECT_TRUE(fresh->get_bita_cards()->empty());
    EXPECT_TRUE(fresh->get_deck()->empty());
    EXPECT_TRUE(fresh->get_outside_of_deck()->empty());
    EXPECT_TRUE(fresh->get_win_percent().empty());
    EXPECT_EQ(fresh->get_template_file(), "templates/poker_board.xml");
    // The list is compared whole and in order, so adding, renaming or moving a property fails
    // here. The win percentages are not among the properties.
    EXPECT_EQ(property_list(*fresh),
              (std::vector<std::string>{"seats:9", "dealer:3", "second_flop_size:3", "flop:9",
                                        "second_flop:9", "burn_deck:9", "pots:9",
                                        "outside_of_deck:9", "bita_cards:9", "deck:9"}));
}

// The seats are free where the table's seat records have no player; the dealer stays.
TEST_F(PokerBoard, ResetsOneSeatAndPotPerSeatOfTheOptions) {
    // The empty entries are seats 3, 5 and 6, which the reset must mark as free.
    db::table* const table =
        m_session.open({{1, true, 0, 10.0}, {2, true, 0, 10.0}, {}, {4, true, 0, 10.0}, {}, {}});
    board* const played = poker_session::board_of(table);
    // The dealer and the flop card are planted to tell apart what a reset keeps and what it
    // clears.
    played->set_dealer(4);
    played->get_flop()->push_back(cards_of("As")[0]);
    played->reset();
    ASSERT_EQ(played->get_seats()->size(), 6u);
    EXPECT_EQ(played->get_pots()->size(), 6u);
    std::vector<bool> free;
    for (board::seat const& seat : *played->get_seats()) {
        free.push_back(seat.is_free);
        EXPECT_EQ(seat.bet, 0.0);
        EXPECT_TRUE(seat.cards.get_list().empty());
    }
    EXPECT_EQ(free, (std::vector<bool>{false, false, true, false, true, true}));
    EXPECT_EQ(played->get_dealer(), 4u);
    EXPECT_TRUE(played->get_flop()->empty());

    // Options of fewer seats than the table has records: the extra records are skipped.
    table->get_table_options(0)->set_number_of_seats(2);
    take_entries();
    played->reset();
    EXPECT_EQ(played->get_seats()->size(), 2u);
    EXPECT_EQ(played->get_pots()->size(), 2u);
    // Four of the six records are skipped, yet the count is 2, so there is no entry per skipped
    // record.
    EXPECT_EQ(entries_of("reset_seats"), 2);
}

TEST_F(PokerBoard, StoresTheActingSeatsReserveTimeInTheMatchOrElseTheTable) {
    step reserve = make_step(static_cast<step::type>(13), {}, {}, 3);
    // The time sits at index 0 of the step but belongs to the acting player, so it must land with
    // seat 3, at index 2 of the table's seats.
    reserve.set_reserve_time(0, 45);

    db::table* const without_match = m_session.open(six_players());
    board* const alone = reset_board(without_match);
    std::string const before = alone->serialize(protocol::utilities::json).to_string();
    raise_step(without_match, reserve);
    EXPECT_EQ((*without_match->get_seats())[2].reserve_time, 45u);
    EXPECT_EQ((*without_match->get_seats())[1].reserve_time, 0u);
    EXPECT_EQ(alone->serialize(protocol::utilities::json).to_string(), before);

    db::table* const with_match = m_session.open(six_players());
    match* const played = m_session.start(with_match);
    reset_board(with_match);
    raise_step(with_match, reserve);
    EXPECT_EQ(played->get_reserve_time(3), 45u);
    // With a match the table's own record stays at 0, so the time is stored in one place only.
    EXPECT_EQ((*with_match->get_seats())[2].reserve_time, 0u);

    // With acting player 0 there is no seat to store for. The new value 99 differs from the 45
    // already held, so a stray write would show.
    step nobody = reserve;
    nobody.set_current_player(0);
    nobody.set_reserve_time(0, 99);
    raise_step(with_match, nobody);
    raise_step(without_match, nobody);
    EXPECT_EQ(played->get_reserve_time(3), 45u);
    EXPECT_EQ((*without_match->get_seats())[2].reserve_time, 45u);
    for (unsigned seat = 1; seat <= 6; ++seat) {
        EXPECT_NE(played->get_reserve_time(seat), 99u);
    }
}

TEST_F(PokerBoard, AnIndividualStepActsAsATableStep) {
    // Two tables with the same players get the same wager, one through the table and one through
    // player 2, and must end alike.
    db::table* const by_table = m_session.open(six_players());
    db::table* const by_player = m_session.open(six_players());
    reset_board(by_table);
    reset_board(by_player);
    step const wager = make_step(step::wager, {0, 30}, {}, 2);
    raise_step(by_table, wager);
    raise_individual_step(by_player, m_session.player(2), wager);
    EXPECT_EQ(poker_session::board_of(by_player)->serialize(protocol::utilities::json),
              poker_session::board_of(by_table)->serialize(protocol::utilities::json));
    EXPECT_EQ(by_player->get_balance(2), by_table->get_balance(2));
    // The comparisons above would also hold if neither board had reacted, so the bet is checked
    // against 0 + 30 = 30 as well.
    EXPECT_EQ(poker_session::board_of(by_table)->get_bet(2), 30.0);
}

TEST_F(PokerBoard, AWinPercentsStepReplacesTheWholeList) {
    db::table* const table = m_session.open(six_players());
    board* const played = reset_board(table);
    raise_step(table, make_step(step::win_percents, {10, 20, 30, 40}));
    EXPECT_EQ(played->get_win_percent(), (std::vector<double>{10, 20, 30, 40}));
    // One value after four: a merge would leave some of the old ones behind, while a replacement
    // leaves just 55.
    raise_step(table, make_step(step::win_percents, {55}));
    EXPECT_EQ(played->get_win_percent(), (std::vector<double>{55}));
    played->reset();
    EXPECT_TRUE(played->get_win_percent().empty());
}

// A destroyed board hears nothing more of its table.
TEST_F(PokerBoard, ADestroyedBoardHearsNothing) {
    db::table* const table = m_session.open(six_players());
    reset_board(table);
    // Taking the board away destroys it, so any pointer to it is dead from here on. The steps that
    // follow still run on the table and must not reach it.
    table->set_board(nullptr);
    raise_step(table, make_step(step::deal, {1, 1, 2, 2}));
    raise_individual_step(table, m_session.player(1), make_step(step::wager, {0, 5}, {}, 1));
    // A board still listening would have moved the wager of 5 out of the balance and left 95.
    EXPECT_EQ(table->get_balance(1), 100.0);
}
