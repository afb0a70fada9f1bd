/*
 * Pins down the value rules of a card and its link to the serializer: when it counts as null, how
 * it is named and ordered, and how it travels as JSON. Equality leaves the closed flag out, so the
 * flag is checked on its own wherever it matters. Two helpers compare the addresses behind a
 * card's registered properties with those of its own fields, which shows that a copied or assigned
 * card doesn't read or write another card's data.
 */
#include <holdem_ledger/card.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>
#include <test_support/threads_at_once.h>

#include "playing_cards.h"

using poker::holdem_ledger::card;

namespace {

card open_card(card::suit_type suit, card::rank_type rank) {
    card result(suit, rank);
    result.is_closed = false;
    return result;
}

// The fields that each registered property of the card reads and writes.
std::vector<void*> property_fields(card& playing_card) {
    // Addresses come out in the order of properties() and are compared with own_fields element by
    // element, so a changed registration order fails the tests just as a pointer into another card
    // does.
    std::vector<void*> fields;
    for (auto const& [name, value] : playing_card.properties()) {
        fields.push_back(value->get_data());
    }
    return fields;
}

std::vector<void*> own_fields(card& playing_card) {
    return {&playing_card.suit, &playing_card.rank, &playing_card.is_closed};
}

}  // namespace

TEST(Card, DefaultIsTheClosedNullCard) {
    card const hidden;
    EXPECT_TRUE(hidden.is_null());
    EXPECT_TRUE(hidden.is_closed);
    EXPECT_EQ(hidden.text(), "[max_suit_type, max_rank_type]");

    // One field at its maximum is enough to make a card null; the other may hold a real suit or
    // rank.
    EXPECT_TRUE(card(card::max_suit_type, card::ace).is_null());
    EXPECT_TRUE(card(card::spade, card::max_rank_type).is_null());
    EXPECT_FALSE(card(card::spade, card::two).is_null());

    // Starts from an open king so that make_default has to change suit, rank and flag.
    card reset = open_card(card::heart, card::king);
    reset.make_default();
    EXPECT_TRUE(reset.is_null());
    EXPECT_TRUE(reset.is_closed);
    EXPECT_EQ(reset, hidden);
}

TEST(Card, TextNamesSuitAndRank) {
    struct text_case {
        char const* name;
        card::suit_type suit;
        card::rank_type rank;
        char const* text;
    };
    // The casts reach values that no enumerator names. max_suit_type is 4 and max_rank_type is 13,
    // so 5 and 14 are the first values past them, and -2 is one below the low ace's -1.
    auto const suit = [](unsigned value) { return static_cast<card::suit_type>(value); };
    auto const rank = [](int value) { return static_cast<card::rank_type>(value); };
    text_case const cases[] = {
        {"ace of spades", card::spade, card::ace, "[spade, ace]"},
        {"low ace of clubs", card::club, card::low_ace, "[club, low_ace]"},
        {"two of diamonds", card::diamond, card::two, "[diamond, two]"},
        {"ten of hearts", card::heart, card::ten, "[heart, ten]"},
        // Cards come from the server: values outside the tables read as a fixed text.
        {"suit past the table", suit(5), card::ace, "[unknown, ace]"},
        {"largest suit", suit(0xFFFFFFFF), card::two, "[unknown, two]"},
        {"rank past the table", card::heart, rank(14), "[heart, unknown]"},
        {"rank below low ace", card::heart, rank(-2), "[heart, unknown]"},
        {"largest rank", card::club, rank(0x7FFFFFFF), "[club, unknown]"},
        {"smallest rank", card::club, rank(-0x7FFFFFFF - 1), "[club, unknown]"},
    };
    for (text_case const& c : cases) {
        SCOPED_TRACE(c.name);
        card const playing_card(c.suit, c.rank);
        EXPECT_EQ(playing_card.text(), c.text);
        EXPECT_TRUE(playing_card.is_closed);
    }
}

TEST(Card, EqualityIgnoresWhetherTheCardIsClosed) {
    card const closed(card::heart, card::queen);
    card const open = open_card(card::heart, card::queen);
    EXPECT_TRUE(closed == open);
    EXPECT_FALSE(closed != open);
    EXPECT_NE(closed, card(card::diamond, card::queen));
    EXPECT_NE(closed, card(card::heart, card::king));
}

TEST(Card, SortsHighestRankFirstThenHeartDiamondClubSpade) {
    std::vector<card> cards = {card(card::heart, card::two), card(card::spade, card::ace),
                               card(card::heart, card::ace)};
    // A smaller card is a stronger one here: operator< puts the ace before the two and, on equal
    // ranks, the higher suit number first, heart 3 down to spade 0.
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<card>{card(card::heart, card::ace), card(card::spade, card::ace),
                                        card(card::heart, card::two)}));

    std::vector<card> one_rank = {card(card::spade, card::nine), card(card::diamond, card::nine),
                                  card(card::heart, card::nine), card(card::club, card::nine)};
    std::sort(one_rank.begin(), one_rank.end());
    EXPECT_EQ(one_rank,
              (std::vector<card>{card(card::heart, card::nine), card(card::diamond, card::nine),
                                 card(card::club, card::nine), card(card::spade, card::nine)}));
    // Signed: the low ace sorts below the two.
    EXPECT_TRUE(card(card::spade, card::two) < card(card::spade, card::low_ace));
}

TEST(Card, ACopyHasItsOwnPropertiesAndAnAssignmentKeepsThem) {
    card source = open_card(card::diamond, card::jack);
    card copy(source);
    EXPECT_EQ(copy, source);
    EXPECT_FALSE(copy.is_closed);
    EXPECT_EQ(copy.get_template_file(), source.get_template_file());
    EXPECT_EQ(property_fields(copy), own_fields(copy));

    // Rank 3 is the five, as the two is 0. Reading into the copy must leave the source an open
    // jack of diamonds; properties still bound to the source's fields would overwrite it instead.
    globals::byte_array bytes(R"({"suit":"0","rank":"3","is_closed":"1"})");
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy, card(card::spade, card::five));
    EXPECT_EQ(source, card(card::diamond, card::jack));
    EXPECT_FALSE(source.is_closed);

    card target;
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_FALSE(target.is_closed);
    EXPECT_EQ(property_fields(target), own_fields(target));
}

TEST(Card, SerializesAsUnsignedNumbersAndReadsBack) {
    struct wire_case {
        char const* name;
        card sent;
        char const* bytes;
    };
    wire_case const cases[] = {
        {"queen of hearts, open", open_card(card::heart, card::queen),
         R"({"suit":"3","rank":"10","is_closed":"0"})"},
        {"the null card", card(), R"({"suit":"4","rank":"13","is_closed":"1"})"},
        // A signed rank travels as an unsigned number.
        {"low ace", card(card::spade, card::low_ace),
         R"({"suit":"0","rank":"4294967295","is_closed":"1"})"},
    };
    for (wire_case const& c : cases) {
        SCOPED_TRACE(c.name);
        globals::byte_array bytes = c.sent.serialize(protocol::utilities::json);
        EXPECT_EQ(bytes.to_string(), c.bytes);
        // Differs from each sent card in suit and rank, so a field that isn't read back shows up.
        card received(card::club, card::two);
        ASSERT_TRUE(received.deserialize(bytes));
        EXPECT_EQ(received, c.sent);
        EXPECT_EQ(received.rank, c.sent.rank);
        // Equality skips the flag, so only this check sees a queen that was sent open and came
        // back closed.
        EXPECT_EQ(received.is_closed, c.sent.is_closed);
    }
}

// A const card is read from several threads at once, its first look included.
TEST(Card, AFreshConstCardSerializesFromSeveralThreadsAtOnce) {
    constexpr std::size_t threads = 4;
    constexpr int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        // Built anew in each round, because only the first serialize of a card can meet state that
        // isn't set up yet; one card for the whole test would give that chance once instead of 200
        // times.
        card const fresh = open_card(card::heart, card::queen);
        std::vector<std::string> written(threads);
        // Each thread writes only the slot of its own index in a vector sized beforehand, so the
        // results need no lock.
        test_support::run_at_once(threads, [&](std::size_t i) {
            written[i] = fresh.serialize(protocol::utilities::json).to_string();
        });
        for (std::size_t i = 0; i < threads; ++i) {
            ASSERT_EQ(written[i], R"({"suit":"3","rank":"10","is_closed":"0"})")
                << "round " << round << ", thread " << i;
        }
    }
}
