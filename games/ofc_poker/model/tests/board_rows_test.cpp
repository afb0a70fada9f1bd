/*
 * Checks the rows of a seat and the row table that points at them, through resets, copies,
 * assignments and reading from JSON. The table must point at the rows of its own seat, or a move
 * made through it would change another seat's cards; expect_own_rows() is the shared check for
 * this. The remaining tests cover what a reset keeps, when a seat counts as free and what seats
 * outside the board return.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::board;
using ofc_poker::pineapple_ledger::card;
using ofc_poker::pineapple_ledger::step;
using ofc_poker::pineapple_ledger::testing::raise_step;
using ofc_poker::pineapple_ledger::testing::step_of;
using Rows = ofc_poker::pineapple_ledger::testing::OfcTable;

namespace {

// The row table of a seat holds its own four rows, in row order.
void expect_own_rows(board::seat& held) {
    board::row_table const& rows = *held.get_player_cards();
    // Stops the helper before it indexes a shorter table; the calling test goes on.
    ASSERT_EQ(rows.size(), 4u);
    // These compare addresses, not contents, so a table still pointing at another seat's equal
    // rows fails.
    EXPECT_EQ(rows[0], held.get_dealt_cards());
    EXPECT_EQ(rows[1], held.get_front_cards());
    EXPECT_EQ(rows[2], held.get_middle_cards());
    EXPECT_EQ(rows[3], held.get_back_cards());
}

std::string text_of(protocol::serializer const& object) {
    return object.serialize(protocol::utilities::json).to_string();
}

board::card_place place_with(card const& held) {
    board::card_place place;
    place.set_card(held);
    return place;
}

}  // namespace

TEST_F(Rows, ResetSeatsBuildsOneDefaultSeatPerOptionsSeat) {
    vantorin::database::table* const table = open_full_table(3);
    board* const rows = board_of(table);
    // Starts with more seats than the options have, so the reset must shrink the list from 5 to 3
    // and not just append.
    rows->get_seats()->resize(5);
    rows->reset_seats();
    ASSERT_EQ(rows->get_seats()->size(), 3u);
    for (board::seat& each : *rows->get_seats()) {
        EXPECT_EQ(each.get_front_cards()->size(), 3u);
        EXPECT_EQ(each.get_middle_cards()->size(), 5u);
        EXPECT_EQ(each.get_back_cards()->size(), 5u);
        EXPECT_TRUE(each.get_dealt_cards()->empty());
        EXPECT_TRUE(each.get_discarded_cards()->empty());
        EXPECT_TRUE(each.is_foul());
        expect_own_rows(each);
    }
    EXPECT_TRUE(rows->is_free(1));
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Rows, ResetEmptiesDeckAndOutsideCardsAndKeepsTheDealer) {
    board* const rows = board_of(open_full_table(2));
    // A new board has dealer 1, so 2 tells a kept dealer from one set back to its default.
    rows->set_dealer(2);
    rows->initialize_deck(rows->get_deck());
    rows->get_outside_of_deck()->push_back(card(card::club, card::four));
    rows->reset();
    // The two seats come from reset() itself, as reset_seats() was not called here.
    EXPECT_EQ(rows->get_seats()->size(), 2u);
    EXPECT_TRUE(rows->get_deck()->empty());
    EXPECT_TRUE(rows->get_outside_of_deck()->empty());
    EXPECT_EQ(rows->get_dealer(), 2u);
}

TEST_F(Rows, ASeatIsFreeUntilOneOfItsRowsHoldsACard) {
    vantorin::database::table* const table = open_full_table(3);
    board* const rows = board_of(table);
    rows->reset_seats();

    rows->get_seats()->at(0).get_discarded_cards()->push_back(card(card::heart, card::two));
    // A discarded card does not make a seat occupied; the four rows alone count.
    EXPECT_TRUE(rows->is_free(1));

    step deal = step_of(step::deal, 2, {1});
    deal.add_dealt_card(card(card::spade, card::ace));
    raise_step(table, deal);
    EXPECT_FALSE(rows->is_free(2));

    // This is the last place of the last row, so the search for a card has to reach the very end.
    rows->get_seats()->at(2).get_back_cards()->at(4).set_card(card(card::club, card::nine));
    EXPECT_FALSE(rows->is_free(3));
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Rows, SeatsOutsideTheBoardReadNothing) {
    board* const rows = board_of(open_full_table(2));
    rows->reset_seats();
    struct accessor_case {
        char const* name;
        unsigned seat;
        std::size_t entries;
    };
    // Seat 0 records two entries per call and a seat past the end one, so the seven calls below
    // give 14 and 7.
    accessor_case const cases[] = {{"seat 0", 0, 2}, {"past the last", 3, 1}};
    for (accessor_case const& c : cases) {
        SCOPED_TRACE(c.name);
        take_entries();
        EXPECT_EQ(rows->get_player_cards(c.seat), nullptr);
        EXPECT_EQ(rows->get_front_cards(c.seat), nullptr);
        EXPECT_EQ(rows->get_middle_cards(c.seat), nullptr);
        EXPECT_EQ(rows->get_back_cards(c.seat), nullptr);
        EXPECT_EQ(rows->get_dealt_cards(c.seat), nullptr);
        EXPECT_EQ(rows->get_discarded_cards(c.seat), nullptr);
        EXPECT_FALSE(rows->is_free(c.seat));
        std::vector<std::string> const functions = take_functions("board");
        EXPECT_EQ(functions.size(), 7 * c.entries);
        EXPECT_EQ(functions.front(), "get_player_cards");
        // The first and last names follow the order of the calls above, so is_free() has to stay
        // last.
        EXPECT_EQ(functions.back(), "is_free");
    }
}

TEST_F(Rows, ACopiedSeatHasItsOwnRows) {
    board::seat source;
    // The dealt row of a new seat is empty, so a place must be added, whereas the other rows have
    // their places already.
    source.get_dealt_cards()->push_back(place_with(card(card::diamond, card::five)));
    board::seat copy(source);
    expect_own_rows(copy);
    EXPECT_EQ(text_of(copy), text_of(source));

    (*copy.get_player_cards())[1]->at(2).set_card(card(card::spade, card::king));
    (*copy.get_player_cards())[0]->at(0).remove_card();
    // The two changes went through the copy's row table: front 2 gained a card and dealt 0 lost
    // one. The source must show neither.
    EXPECT_FALSE(source.get_front_cards()->at(2).has_card());
    EXPECT_TRUE(source.get_dealt_cards()->at(0).has_card());
    EXPECT_TRUE(copy.get_front_cards()->at(2).has_card());
}

TEST_F(Rows, AnAssignedSeatKeepsItsRowTableOnItsOwnRows) {
    board::seat source;
    source.get_back_cards()->at(0).set_card(card(card::heart, card::queen));
    source.get_discarded_cards()->push_back(card(card::club, card::three));
    board::seat target;
    // Copying the table's pointers along with the rows would leave the target's table on the
    // source's rows.
    target = source;
    expect_own_rows(target);
    EXPECT_EQ(text_of(target), text_of(source));

    (*target.get_player_cards())[3]->at(0).remove_card();
    // The card was removed through row 3 of the target's table, so it must be gone from the
    // target's back row and still be in the source's.
    EXPECT_TRUE(source.get_back_cards()->at(0).has_card());
    EXPECT_FALSE(target.get_back_cards()->at(0).has_card());
}

// The server's "seats" overrides the first seat and adds a second: both move cards
// through their own rows afterwards.
TEST_F(Rows, SeatsReadThroughTheSerializerKeepTheirOwnRows) {
    vantorin::database::table* const table = open_full_table(2);
    board* const rows = board_of(table);
    // With one seat present, the first JSON entry overwrites a seat and the second has to create
    // one.
    rows->get_seats()->resize(1);
    // Suit 1 with rank 7 is the nine of clubs, while suit 4 with rank 13 is the null card of an
    // empty place.
    std::string const front = R"({"has_card":"1","read_only":"1","card":{"suit":"1","rank":"7"}})";
    std::string const empty = R"({"has_card":"0","read_only":"0","card":{"suit":"4","rank":"13"}})";
    std::string const row_of_three = "[" + front + "," + empty + "," + empty + "]";
    globals::byte_array data(R"({"seats":[{"is_foul":"0","front_cards":)" + row_of_three +
                             R"(},{"front_cards":)" + row_of_three + "}]}");
    ASSERT_TRUE(m_session->update_board(table, data));
    ASSERT_EQ(rows->get_seats()->size(), 2u);
    // A default seat is foul, so false can only come from the JSON.
    EXPECT_FALSE(rows->get_seats()->at(0).is_foul());
    for (board::seat& each : *rows->get_seats()) {
        expect_own_rows(each);
        EXPECT_TRUE(each.get_front_cards()->at(0).is_read_only());
    }

    // Front 0 goes to back 4 in seat 1 and to middle 0 in seat 2. The JSON names no back or middle
    // row, so these keep their default five places, and the read-only mark on the source does not
    // stop the move.
    raise_step(table, step_of(step::move, 1, {1, 0, 3, 4}));
    raise_step(table, step_of(step::move, 2, {1, 0, 2, 0}));
    EXPECT_EQ(rows->get_back_cards(1)->at(4).card(), card(card::club, card::nine));
    EXPECT_FALSE(rows->get_front_cards(1)->at(0).has_card());
    EXPECT_EQ(rows->get_middle_cards(2)->at(0).card(), card(card::club, card::nine));
    EXPECT_TRUE(take_entries("board").empty());
}
