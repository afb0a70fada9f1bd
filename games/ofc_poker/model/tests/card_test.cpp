/*
 * Fixes what makes a card null, what equality compares and how cards travel through JSON. A card
 * is null only with both null numbers, and the closed flag takes no part in equality, so tests
 * check it separately. Copies and assigned cards must read JSON into their own fields and leave
 * their source alone.
 */
#include <pineapple_ledger/card.h>

#include <gtest/gtest.h>

#include <globals/byte_array.h>

using ofc_poker::pineapple_ledger::card;

namespace {

card open_card(card::suit_type suit, card::rank_type rank) {
    card result(suit, rank);
    // A card is built closed, so an open one has to be changed afterwards.
    result.is_closed = false;
    return result;
}

card::suit_type suit(unsigned value) {
    // The cast lets a test build numbers that have no named suit, such as 5.
    return static_cast<card::suit_type>(value);
}

card::rank_type rank(unsigned value) {
    return static_cast<card::rank_type>(value);
}

}  // namespace

TEST(Card, NullCardsAndEquality) {
    struct card_case {
        char const* name;
        card left;
        card right;
        bool left_is_null;
        bool are_equal;
    };
    // One null number is not enough: suit 4 with an ace, or a spade with rank 13, is neither null
    // nor equal to the null card.
    card_case const cases[] = {
        {"default against suit 4 rank 13", card(), card(card::max_suit_type, card::max_rank_type),
         true, true},
        {"suit 4 with a deck rank", card(card::max_suit_type, card::ace), card(), true, false},
        {"rank 13 with a deck suit", card(card::spade, card::max_rank_type), card(), true, false},
        {"lowest deck card", card(card::spade, card::two), card(), false, false},
        {"highest deck card", card(card::heart, card::ace), card(card::heart, card::ace), false,
         true},
        {"closed against open", card(card::heart, card::queen), open_card(card::heart, card::queen),
         false, true},
        {"same rank, other suit", card(card::heart, card::queen), card(card::diamond, card::queen),
         false, false},
        {"same suit, other rank", card(card::heart, card::queen), card(card::heart, card::king),
         false, false},
        // Server values past the null numbers are no deck card, but not the null card.
        {"suit past the null suit", card(suit(5), card::two), card(suit(5), card::two), false,
         true},
        {"rank past the null rank", card(card::club, rank(14)), card(card::club, rank(13)), false,
         false},
    };
    for (card_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left.is_null(), c.left_is_null);
        EXPECT_EQ(c.left == c.right, c.are_equal);
        // Equality is tried from both sides, and != must be its exact opposite.
        EXPECT_EQ(c.right == c.left, c.are_equal);
        EXPECT_EQ(c.left != c.right, !c.are_equal);
    }
}

TEST(Card, NewCardsAreClosedAndCopiesCarryTheFlag) {
    EXPECT_TRUE(card().is_closed);
    EXPECT_TRUE(card(card::club, card::five).is_closed);

    card const open = open_card(card::club, card::five);
    card const copy(open);
    EXPECT_FALSE(copy.is_closed);
    card assigned;
    assigned = open;
    EXPECT_FALSE(assigned.is_closed);
    EXPECT_EQ(assigned, open);
}

TEST(Card, CopiesAndAssignmentsReadIntoTheirOwnFields) {
    card const source = open_card(card::diamond, card::jack);
    card copy(source);
    // Suit 0 with rank 3 is the five of spades. All three fields differ from the source, so a read
    // that reached the source's fields would show there.
    globals::byte_array bytes(R"({"suit":"0","rank":"3","is_closed":"1"})");
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy, card(card::spade, card::five));
    EXPECT_TRUE(copy.is_closed);
    EXPECT_EQ(source, card(card::diamond, card::jack));
    EXPECT_FALSE(source.is_closed);

    card target;
    target = source;
    // Only the rank is given: 12 makes it an ace, and the suit stays diamonds from the assignment.
    globals::byte_array again(R"({"rank":"12"})");
    ASSERT_TRUE(target.deserialize(again));
    EXPECT_EQ(target, card(card::diamond, card::ace));
    EXPECT_EQ(source, card(card::diamond, card::jack));
}

TEST(Card, SerializesAsUnsignedNumbersAndReadsBack) {
    card const sent = open_card(card::heart, card::ten);
    globals::byte_array bytes = sent.serialize(protocol::utilities::json);
    // The text fixes the field order and the numbers written as strings: hearts are 3, and a ten
    // is 8 because ranks count from 0 at the two.
    EXPECT_EQ(bytes.to_string(), R"({"suit":"3","rank":"8","is_closed":"0"})");
    card received;
    ASSERT_TRUE(received.deserialize(bytes));
    EXPECT_EQ(received, sent);
    EXPECT_FALSE(received.is_closed);
}
