/*
 * Checks the board's deck: how it is filled, drawn from, replaced and cleared of outside cards.
 * The deck is a plain list whose last element is the top card. Calls that cannot do their work,
 * such as drawing from an empty deck or passing a null list, record an entry and leave the deck as
 * it was.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::board;
using ofc_poker::pineapple_ledger::card;
using Deck = ofc_poker::pineapple_ledger::testing::OfcTable;

namespace {

card card_at(unsigned suit, unsigned rank) {
    return card(static_cast<card::suit_type>(suit), static_cast<card::rank_type>(rank));
}

}  // namespace

TEST_F(Deck, ANewBoardHasDealerOneAndNothingElse) {
    board* const fresh = board_of(open_full_table(2));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->get_dealer(), 1u);
    EXPECT_TRUE(fresh->get_seats()->empty());
    EXPECT_TRUE(fresh->get_deck()->empty());
    EXPECT_TRUE(fresh->get_outside_of_deck()->empty());
}

TEST_F(Deck, InitializeDeckFillsAnyListSuitBySuit) {
    board* const dealing = board_of(open_full_table(2));
    // The two cards already in the list must go, so the size below is 52 and not 54.
    std::vector<card> cards = {card(card::heart, card::ace), card()};
    dealing->initialize_deck(&cards);
    ASSERT_EQ(cards.size(), 52u);
    for (unsigned index = 0; index < 52; ++index) {
        SCOPED_TRACE(index);
        // Thirteen ranks per suit: index 27 gives suit 27 / 13 = 2 and rank 27 % 13 = 1, the three
        // of diamonds.
        EXPECT_EQ(cards[index], card_at(index / 13, index % 13));
        EXPECT_TRUE(cards[index].is_closed);
    }
    // Filling a list of the caller's leaves the board's own deck untouched.
    EXPECT_TRUE(dealing->get_deck()->empty());

    dealing->initialize_deck(dealing->get_deck());
    // Index 51 is suit 3 with rank 12, so the ace of hearts is on top and the king lies under it.
    EXPECT_EQ(dealing->top_card(), card(card::heart, card::ace));
    dealing->pop_card();
    EXPECT_EQ(dealing->top_card(), card(card::heart, card::king));
    EXPECT_EQ(dealing->get_deck()->size(), 51u);
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Deck, EmptyDecksAndMissingListsChangeNothing) {
    board* const dealing = board_of(open_full_table(2));
    EXPECT_TRUE(dealing->top_card().is_null());
    dealing->pop_card();
    EXPECT_TRUE(dealing->get_deck()->empty());
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"board top_card", "board pop_card"}));

    std::vector<card> const two = {card(card::club, card::two), card(card::spade, card::six)};
    dealing->set_deck(&two);
    EXPECT_EQ(*dealing->get_deck(), two);
    EXPECT_EQ(dealing->top_card(), card(card::spade, card::six));
    dealing->set_deck(nullptr);
    dealing->initialize_deck(nullptr);
    // Null is refused and keeps the two cards, unlike the empty list further down, which is a
    // valid deck and clears them.
    EXPECT_EQ(*dealing->get_deck(), two);
    EXPECT_EQ(take_entries(),
              (std::vector<std::string>{"board set_deck", "board initialize_deck"}));

    std::vector<card> const none;
    dealing->set_deck(&none);
    EXPECT_TRUE(dealing->get_deck()->empty());
}

TEST_F(Deck, OutsideCardsLeaveTheDeckInOrder) {
    board* const dealing = board_of(open_full_table(2));
    dealing->initialize_deck(dealing->get_deck());
    *dealing->get_outside_of_deck() = {card(card::spade, card::two), card(card::heart, card::ace)};
    dealing->remove_outside_of_deck_cards();
    // This refers to the live deck, so later changes show through it; the comparison at the end
    // needs a real copy.
    std::vector<card> const& deck = *dealing->get_deck();
    ASSERT_EQ(deck.size(), 50u);
    EXPECT_EQ(deck.front(), card(card::spade, card::three));
    EXPECT_EQ(deck.back(), card(card::heart, card::king));
    // The two of clubs started at index 13 and moves down one because the two of spades before it
    // is gone.
    EXPECT_EQ(deck[12], card(card::club, card::two));
    EXPECT_EQ(dealing->get_outside_of_deck()->size(), 2u);
    EXPECT_TRUE(take_entries().empty());

    // Now the deck holds 50 cards, and neither outside card is in it.
    std::vector<card> const before = deck;
    dealing->remove_outside_of_deck_cards();
    EXPECT_EQ(deck, before);
    EXPECT_EQ(take_entries(), (std::vector<std::string>{"board remove_outside_of_deck_cards",
                                                        "board remove_outside_of_deck_cards",
                                                        "board remove_outside_of_deck_cards"}));
}
