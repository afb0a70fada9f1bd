/*
 * Drives a board through the step events of its table and checks where the cards end up. The
 * fixture prepares one seat with cards, each test raises deal or move steps, and the outcome is
 * read from the card places, the serialized seats and the recorded entries. Taking entries also
 * clears them, so each check sees only what came since the last one. Refused steps are compared
 * with a text snapshot of all three seats taken beforehand.
 */
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::board;
using ofc_poker::pineapple_ledger::card;
using ofc_poker::pineapple_ledger::step;
using ofc_poker::pineapple_ledger::testing::raise_individual_step;
using ofc_poker::pineapple_ledger::testing::raise_step;
using ofc_poker::pineapple_ledger::testing::step_of;

namespace {

// The position in this list is the index in the dealt row: 0 is the ace of spades, 4 the four of
// spades.
std::vector<card> const five_cards = {card(card::spade, card::ace), card(card::heart, card::two),
                                      card(card::club, card::ten), card(card::diamond, card::jack),
                                      card(card::spade, card::four)};

step deal_to(unsigned seat, std::vector<card> const& cards, int dealer = 1) {
    // The dealer travels as the first value of the step, where step::get_dealer() reads it.
    step deal = step_of(step::deal, seat, {dealer});
    for (card const& dealt : cards) {
        deal.add_dealt_card(dealt);
    }
    return deal;
}

// A table of three seats whose board has its default seats, seat 2 with five cards
// dealt and one of them already in its front row's first place.
class Moves : public ofc_poker::pineapple_ledger::testing::OfcTable {
protected:
    void SetUp() override {
        OfcTable::SetUp();
        m_table = open_full_table(3);
        m_board = board_of(m_table);
        // The seats must exist before the steps below, since a new board has none and would refuse
        // them.
        m_board->reset_seats();
        raise_step(m_table, deal_to(2, five_cards));
        // Row 0 is the dealt row and rows 1, 2 and 3 are front, middle and back. This moves the
        // four of spades from dealt index 4 to front index 0, so dealt place 4 is left empty.
        raise_step(m_table, step_of(step::move, 2, {0, 4, 1, 0}));
        // Drops whatever the setup recorded, so that tests can expect an empty list.
        take_entries();
    }

    std::string seat_text(unsigned seat) const {
        // Seats count from 1 and the list from 0. at() throws for a seat outside the list, so only
        // seats 1 to 3 may be asked for.
        return m_board->get_seats()->at(seat - 1).serialize(protocol::utilities::json).to_string();
    }

    vantorin::database::table* m_table = nullptr;
    board* m_board = nullptr;
};

}  // namespace

TEST_F(Moves, DealsAppendPlacesAndTakeTheDealer) {
    // This refers to the live row, so it shows the second deal as well: 5 places and 3 new ones
    // make 8.
    std::vector<board::card_place> const& dealt = *m_board->get_dealt_cards(2);
    ASSERT_EQ(dealt.size(), 5u);
    EXPECT_EQ(m_board->get_dealer(), 1u);

    card open(card::heart, card::king);
    open.is_closed = false;
    raise_step(m_table, deal_to(2, {open, card(card::club, card::two), card()}, 3));
    ASSERT_EQ(dealt.size(), 8u);
    EXPECT_EQ(m_board->get_dealer(), 3u);
    EXPECT_TRUE(dealt[5].has_card());
    EXPECT_FALSE(dealt[5].is_read_only());
    EXPECT_EQ(dealt[5].card(), open);
    // Card equality ignores is_closed, so the flag needs its own check.
    EXPECT_FALSE(dealt[5].card().is_closed);
    EXPECT_TRUE(dealt[6].card().is_closed);
    EXPECT_TRUE(m_board->get_front_cards(2)->at(0).has_card());
    EXPECT_TRUE(m_board->is_free(1));
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Moves, AMoveTakesTheCardAndLeavesAnEmptyPlace) {
    raise_step(m_table, step_of(step::move, 2, {0, 0, 1, 2}));
    EXPECT_TRUE(take_entries("board").empty());
    board::card_place const& source = m_board->get_dealt_cards(2)->at(0);
    board::card_place const& target = m_board->get_front_cards(2)->at(2);
    EXPECT_FALSE(source.has_card());
    EXPECT_TRUE(source.card().is_null());
    EXPECT_TRUE(target.has_card());
    EXPECT_EQ(target.card(), card(card::spade, card::ace));
    // The emptied place stays in the row, so the indices of the other dealt cards do not shift.
    EXPECT_EQ(m_board->get_dealt_cards(2)->size(), 5u);
}

TEST_F(Moves, MovementsFollowOneAnotherSoACardCanMoveTwice) {
    // Three movements: the two of hearts goes from dealt 1 to middle 3, then from there to back 0,
    // and the four of spades goes from front 0 to dealt 1, the place that the first movement
    // emptied.
    raise_step(m_table, step_of(step::move, 2, {0, 1, 2, 3, 2, 3, 3, 0, 1, 0, 0, 1}));
    EXPECT_FALSE(m_board->get_middle_cards(2)->at(3).has_card());
    EXPECT_EQ(m_board->get_back_cards(2)->at(0).card(), card(card::heart, card::two));
    EXPECT_EQ(m_board->get_dealt_cards(2)->at(1).card(), card(card::spade, card::four));
    EXPECT_FALSE(m_board->get_front_cards(2)->at(0).has_card());
    EXPECT_TRUE(take_entries("board").empty());

    // The individual step event moves cards too.
    raise_individual_step(m_table, player(12), step_of(step::move, 2, {3, 0, 1, 1}));
    EXPECT_EQ(m_board->get_front_cards(2)->at(1).card(), card(card::heart, card::two));
}

// A step is checked whole before any card moves: a refused step leaves the seat as
// it was, records its entries and throws nothing.
TEST_F(Moves, ARefusedStepChangesNothing) {
    struct refused_case {
        char const* name;
        unsigned seat;
        std::vector<int> values;
    };
    // Each group of four values is read against the setup, where front 0 is occupied and front 1
    // is empty. In the last two cases each movement would be fine alone; the second fails only
    // because the first has filled its target or emptied its source, so the check must follow the
    // effects of earlier movements.
    refused_case const cases[] = {
        {"empty source", 2, {1, 1, 2, 0}},
        {"onto an occupied place", 2, {0, 0, 1, 0}},
        {"onto itself", 2, {0, 0, 0, 0}},
        {"to row 4", 2, {0, 0, 4, 0}},
        {"from index 3 of the front row", 2, {1, 3, 2, 0}},
        {"negative row", 2, {-1, 0, 2, 0}},
        {"negative index", 2, {0, -1, 2, 0}},
        {"negative target index", 2, {0, 0, 2, -2}},
        {"seat 0", 0, {0, 0, 1, 1}},
        {"seat past the last", 4, {0, 0, 1, 1}},
        {"a good movement, then a bad one", 2, {0, 0, 1, 1, 0, 1, 1, 1}},
        {"a card moved away, then from its old place", 2, {0, 0, 1, 1, 0, 0, 1, 2}},
    };
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // All three seats are compared, so cards landing in a wrong seat would show too.
        std::vector<std::string> const before = {seat_text(1), seat_text(2), seat_text(3)};
        EXPECT_NO_THROW(raise_step(m_table, step_of(step::move, c.seat, c.values)));
        EXPECT_EQ((std::vector<std::string>{seat_text(1), seat_text(2), seat_text(3)}), before);
        std::vector<std::string> const entries = take_functions("board");
        // back() on an empty list is undefined, so the test stops here if nothing was recorded.
        // Only the last entry is fixed; others may come before it.
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), "move_step");
    }
}

// A negative dealer once became dealer 4294967291.
TEST_F(Moves, DealsToNoSeatOrByNoDealerChangeNothing) {
    struct refused_deal {
        char const* name;
        unsigned seat;
        int dealer;
    };
    // The seat cases name dealer 3 while the board has dealer 1, so a refused deal that still
    // changed the dealer would be noticed.
    refused_deal const cases[] = {
        {"seat 0", 0, 3},
        {"seat past the last", 4, 3},
        {"dealer -5", 2, -5},
        {"dealer -1", 2, -1},
        {"the lowest dealer", 2, std::numeric_limits<int>::min()},
    };
    for (refused_deal const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> const before = {seat_text(1), seat_text(2), seat_text(3)};
        raise_step(m_table, deal_to(c.seat, five_cards, c.dealer));
        EXPECT_EQ((std::vector<std::string>{seat_text(1), seat_text(2), seat_text(3)}), before);
        EXPECT_EQ(m_board->get_dealer(), 1u);
        std::vector<std::string> const entries = take_functions("board");
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), "deal_step");
    }
    // Zero is the lowest dealer the board takes, although step::is_valid() calls a deal with
    // dealer 0 invalid.
    raise_step(m_table, deal_to(2, five_cards, 0));
    EXPECT_EQ(m_board->get_dealer(), 0u) << "0 stands for no dealer";
}

TEST_F(Moves, OrderStepsRecordAndOtherTypesDoNothing) {
    std::vector<std::string> const before = {seat_text(1), seat_text(2), seat_text(3)};
    // As a move, these values would carry the ace of spades from dealt 0 to front 1, so unchanged
    // seats show that the type decides and not the values.
    raise_step(m_table, step_of(step::same_rank_order, 2, {0, 0, 1, 1}));
    raise_step(m_table, step_of(step::same_suit_order, 2));
    raise_individual_step(m_table, player(12), step_of(step::sequential_rank_order, 2));
    EXPECT_EQ(take_functions("board"),
              (std::vector<std::string>{"same_rank_order_step", "same_suit_order_step",
                                        "sequential_rank_order_step"}));
    for (int type : {2, 3, 4, 8}) {
        raise_step(m_table, step_of(static_cast<step::type>(type), 2, {0, 0, 1, 1}));
    }
    EXPECT_TRUE(take_entries("board").empty());
    EXPECT_EQ((std::vector<std::string>{seat_text(1), seat_text(2), seat_text(3)}), before);
}

TEST_F(Moves, AnotherTablesStepsNeverArrive) {
    vantorin::database::table* const other = open_full_table(3, 2);
    std::vector<std::string> const before = {seat_text(1), seat_text(2), seat_text(3)};
    // On this fixture's board the deal would fill seat 1 and change the dealer from 1 to 2, and
    // both moves would succeed, so a step that leaked across would show.
    raise_step(other, deal_to(1, five_cards, 2));
    raise_step(other, step_of(step::move, 2, {0, 0, 1, 1}));
    raise_individual_step(other, player(12), step_of(step::move, 2, {0, 1, 1, 2}));
    EXPECT_EQ((std::vector<std::string>{seat_text(1), seat_text(2), seat_text(3)}), before);
    EXPECT_EQ(m_board->get_dealer(), 1u);
}

// The table frees the board it replaces; the freed board has left both step events.
TEST_F(Moves, AFreedBoardHearsNoMoreSteps) {
    // From here on m_board points at a freed board, so the test may use only m_table.
    m_table->set_board(nullptr);
    EXPECT_NO_THROW(raise_step(m_table, deal_to(2, five_cards)));
    EXPECT_NO_THROW(
        raise_individual_step(m_table, player(12), step_of(step::move, 2, {0, 0, 1, 1})));
    EXPECT_TRUE(take_entries("board").empty());
}
