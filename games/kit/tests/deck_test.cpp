#include <game_kit/deck.h>

#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/card.h>
#include <pineapple_ledger/card.h>
#include <test_support/records_traces.h>

namespace {

// The deck and the cards a seat shows, the same rules for every game's card.
template <typename Card>
class Deck : public test_support::RecordsTraces {
protected:
    static Card open(typename Card::suit_type suit, typename Card::rank_type rank) {
        Card made(suit, rank);
        made.is_closed = false;
        return made;
    }
    static constexpr games::kit::trace_point where{7, "board", "deck"};
};

using game_cards = ::testing::Types<poker::holdem_ledger::card, ofc_poker::pineapple_ledger::card>;
TYPED_TEST_SUITE(Deck, game_cards);

}  // namespace

// Cards are dealt from the back; an empty deck gives the null card and records one entry
// each time, and a deck set from none keeps what it held.
TYPED_TEST(Deck, DealsFromTheBackAndRecordsWhatIsMissing) {
    using card = TypeParam;
    card const ace = this->open(card::spade, card::ace);
    card const two = this->open(card::heart, card::two);
    std::vector<card> deck;
    games::kit::set_deck(deck, static_cast<std::vector<card> const*>(nullptr), this->where);
    EXPECT_TRUE(deck.empty());
    std::vector<card> const cards{ace, two};
    games::kit::set_deck(deck, &cards, this->where);
    EXPECT_EQ(this->take_records().size(), 1u);

    EXPECT_EQ(games::kit::top_card(deck, this->where), two);
    games::kit::pop_card(deck, this->where);
    EXPECT_EQ(games::kit::top_card(deck, this->where), ace);
    games::kit::pop_card(deck, this->where);
    EXPECT_TRUE(this->take_records().empty());

    EXPECT_TRUE(games::kit::top_card(deck, this->where).is_null());
    games::kit::pop_card(deck, this->where);
    EXPECT_TRUE(deck.empty());
    auto const records = this->take_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].file, "board");
    EXPECT_EQ(records[0].line, 7);
}

// A hand takes the cards shown place for place, keeps its own card where a null card is
// shown, and each card shown is noted outside the deck once, however often it is shown.
TYPED_TEST(Deck, AHandTakesTheCardsShownAndTheDeckLosesThemOnce) {
    using card = TypeParam;
    card const king = this->open(card::club, card::king);
    card const queen = this->open(card::diamond, card::queen);
    card const kept = this->open(card::spade, card::three);
    std::vector<card> hand{kept, card(), card()};
    std::vector<card> outside{king};

    games::kit::show_cards(hand, {card(), king, queen, queen}, outside);
    EXPECT_EQ(hand, (std::vector<card>{kept, king, queen, queen}));
    EXPECT_EQ(outside, (std::vector<card>{king, queen}));

    games::kit::show_cards(hand, {queen}, outside);
    EXPECT_EQ(hand, (std::vector<card>{queen}));
    EXPECT_EQ(outside.size(), 2u);
}
