/*
 * Pins down how a card tells null from other values, prints itself, sorts, copies and travels as
 * JSON. raw_card builds cards from bare numbers, so the tables can go beyond the named suits and
 * ranks. Suits run from spade 0 to heart 3 and ranks from ten 8 to joker 13, and both the deck
 * loops and the JSON texts rest on those numbers.
 */
#include <trinka_ledger/card.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>

#include "seka_cards.h"

using seka::trinka_ledger::card;
using seka::trinka_ledger::testing::card_of;
using seka::trinka_ledger::testing::cards_of;

namespace {

auto const json = protocol::utilities::json;

card raw_card(int suit, int rank) {
    return card(static_cast<card::suit_type>(suit), static_cast<card::rank_type>(rank));
}

}  // namespace

TEST(SekaCard, NullnessClosednessAndText) {
    struct card_case {
        char const* name;
        card value;
        bool is_null;
        char const* text;
    };
    // One exact sentinel is enough to make a card null: suit 4 or rank 14. Numbers past them, such
    // as 7 and 20, are not null and print as unknown, as does rank 7, one below the ten.
    card_case const cases[] = {
        {"default", card(), true, "[max_suit_type, max_rank_type]"},
        {"heart ace", card(card::heart, card::ace), false, "[heart, ace]"},
        {"club joker", card(card::club, card::joker), false, "[club, joker]"},
        {"suit 4 with a real rank", raw_card(4, card::ace), true, "[max_suit_type, ace]"},
        {"rank 14 with a real suit", raw_card(card::spade, 14), true, "[spade, max_rank_type]"},
        {"suit and rank above the tables", raw_card(7, 20), false, "[unknown, unknown]"},
        {"suit and rank below the tables", raw_card(-1, 7), false, "[unknown, unknown]"},
    };
    for (card_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.is_null(), c.is_null);
        EXPECT_TRUE(c.value.is_closed);
        EXPECT_EQ(c.value.text(), c.text);
    }
}

TEST(SekaCard, SortingRunsFromTheJokerDownToTheSpadeTen) {
    std::vector<card> deck;
    // Both loops need consecutive enum values: 4 suits by 5 ranks give 20 cards, and the joker
    // makes 21.
    for (int suit = card::spade; suit <= card::heart; ++suit) {
        for (int rank = card::ten; rank <= card::ace; ++rank) {
            deck.push_back(raw_card(suit, rank));
        }
    }
    deck.push_back(card(card::club, card::joker));
    std::shuffle(deck.begin(), deck.end(), std::mt19937(20240521));
    std::sort(deck.begin(), deck.end());

    std::vector<card> const expected =
        cards_of("X Ah Ad Ac As Kh Kd Kc Ks Qh Qd Qc Qs Jh Jd Jc Js Th Td Tc Ts");
    EXPECT_EQ(deck, expected);
}

TEST(SekaCard, EqualityAndOrderIgnoreTheClosedFlag) {
    card open = card_of("Ah");
    open.is_closed = false;
    card const closed = card_of("Ah");
    EXPECT_TRUE(open == closed);
    EXPECT_FALSE(open != closed);
    EXPECT_FALSE(open < closed);
    EXPECT_FALSE(closed < open);

    // Rank decides before suit, and the higher value sorts first in both.
    EXPECT_TRUE(card_of("As") < card_of("Kh"));
    EXPECT_FALSE(card_of("Kh") < card_of("As"));
    EXPECT_TRUE(card_of("Kh") < card_of("Ks"));
    EXPECT_TRUE(card_of("As") != card_of("Ah"));
}

TEST(SekaCard, CopiesAndAssignmentsSerializeTheirOwnValues) {
    card source = card_of("Qd");
    card copy(source);
    card assigned;
    assigned = source;

    // The source changes only after both copies exist. If a copy's properties still pointed into
    // the source, its JSON would show 0, 8 and 0 instead of 2, 10 and 1.
    source.suit = card::spade;
    source.rank = card::ten;
    source.is_closed = false;

    globals::byte_array const queen(R"({"suit":"2","rank":"10","is_closed":"1"})");
    EXPECT_EQ(copy.serialize(json), queen);
    EXPECT_EQ(assigned.serialize(json), queen);
    EXPECT_EQ(source.serialize(json),
              globals::byte_array(R"({"suit":"0","rank":"8","is_closed":"0"})"));
}

TEST(SekaCard, TheClosedFlagTravelsAsOneOrZero) {
    card read;
    globals::byte_array open(R"({"suit":"3","rank":"13","is_closed":"0"})");
    ASSERT_TRUE(read.deserialize(open));
    EXPECT_FALSE(read.is_closed);
    EXPECT_EQ(read, card(card::heart, card::joker));
    EXPECT_EQ(read.serialize(json), open);

    // A text with the flag alone is accepted too.
    globals::byte_array closed(R"({"is_closed":"1"})");
    ASSERT_TRUE(read.deserialize(closed));
    EXPECT_TRUE(read.is_closed);
    // Index 2 is the flag, after suit and rank.
    EXPECT_EQ(read.properties().at(2).second->get_type(), protocol::property::uinteger_type);
}
