/*
 * Pins the cost tables of the full and the short deck to exact numbers. Five cards go in as codes
 * or as card objects and come out as a cost, where the higher one wins, and as a category; the
 * categories take up adjoining ranges of costs in the order in which the deck ranks them. A hand
 * with a bad card costs 0, has type none, is no flush and leaves a trace entry that names the file
 * and the method. take_entries also empties the list, so a check sees only what was recorded since
 * the one before.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination_cost_storage.h>
#include <holdem_ledger/full_deck_combination_cost_storage.h>
#include <holdem_ledger/short_deck_combination_cost_storage.h>

#include "card_text.h"
#include "playing_cards.h"
#include "trace_recording.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::card_code;
using poker::holdem_ledger::card_values;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::full_deck_combination_cost_storage;
using poker::holdem_ledger::invalid_card_code;
using poker::holdem_ledger::make_card_code;
using poker::holdem_ledger::short_deck_combination_cost_storage;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::hand_from_text;
using poker::holdem_ledger::testing::RecordsTraces;

namespace {

// An entry reads as file, space, method. Refused cards and ranks are recorded under the shared
// storage file, while counts and starting costs are recorded under the file of the deck that was
// asked.
std::string const storage_file = "games/poker/model/src/combination_cost_storage";
std::string const full_deck_file = "games/poker/model/src/full_deck_combination_cost_storage";
std::string const short_deck_file = "games/poker/model/src/short_deck_combination_cost_storage";

struct hand_case {
    char const* name;
    char const* cards;
    combination::type type;
    int cost;
};

// Asks for cost and category separately, so a right number under a wrong category still fails. The
// text has to name five cards: a word that can't be read becomes invalid_card_code, and the hand
// would then cost 0.
void expect_hands(combination_cost_storage const* storage, std::vector<hand_case> const& cases) {
    for (hand_case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const hand = hand_from_text(c.cards);
        EXPECT_EQ(storage->get_combination_cost(hand.data()), c.cost);
        EXPECT_EQ(storage->get_combination_type(hand.data()), c.type);
    }
}

}  // namespace

TEST(CombinationCostStorage, StaticAccessGivesOneStoragePerDeck) {
    // Pointers are compared, not contents: the accessors of the base class must return the very
    // objects of the two deck classes.
    EXPECT_EQ(combination_cost_storage::storage(),
              full_deck_combination_cost_storage::the_object());
    EXPECT_EQ(combination_cost_storage::short_deck_storage(),
              short_deck_combination_cost_storage::the_object());
    EXPECT_NE(combination_cost_storage::storage(), combination_cost_storage::short_deck_storage());
    // The low ace takes the rank just below the deck's lowest card: -1 under the two, and five,
    // rank 3, under the six. Counted there, an ace completes the lowest straight.
    EXPECT_EQ(combination_cost_storage::storage()->get_low_ace_rank(), card_values::low_ace);
    EXPECT_EQ(combination_cost_storage::short_deck_storage()->get_low_ace_rank(),
              card_values::five);
}

// The weakest and the strongest hand of every category.
TEST(FullDeckCosts, FirstAndLastOfEachCategory) {
    // Each category begins one above the end of the one before, as with high card up to 1277 and
    // pair from 1278, so the rows also show that no cost is skipped between categories. Straights
    // have an extra row: the ace-low one costs 5854 and the six high one 5855, so the ace counts
    // as low there.
    expect_hands(combination_cost_storage::storage(),
                 {{"seven high", "7c 5d 4h 3s 2c", combination::high_card, 1},
                  {"ace king queen jack nine", "Ac Kd Qh Js 9c", combination::high_card, 1277},
                  {"twos with five four three", "2c 2d 5h 4s 3c", combination::pair, 1278},
                  {"aces with king queen jack", "Ac Ad Kh Qs Jc", combination::pair, 4137},
                  {"threes and twos with a four", "3c 3d 2h 2s 4c", combination::two_pair, 4138},
                  {"aces and kings with a queen", "Ac Ad Kh Ks Qc", combination::two_pair, 4995},
                  {"three twos with four three", "2c 2d 2h 4s 3c", combination::trips, 4996},
                  {"three aces with king queen", "Ac Ad Ah Ks Qc", combination::trips, 5853},
                  {"ace-low straight", "5c 4d 3h 2s Ac", combination::straight, 5854},
                  {"six high straight", "6c 5d 4h 3s 2c", combination::straight, 5855},
                  {"ten to ace", "Tc Jd Qh Ks Ac", combination::straight, 5863},
                  {"seven high flush", "7h 5h 4h 3h 2h", combination::flush, 5864},
                  {"ace king queen jack nine flush", "Ad Kd Qd Jd 9d", combination::flush, 7140},
                  {"twos full of threes", "2c 2d 2h 3s 3c", combination::full_house, 7141},
                  {"aces full of kings", "Ac Ad Ah Ks Kc", combination::full_house, 7296},
                  {"four twos and a three", "2c 2d 2h 2s 3c", combination::quads, 7297},
                  {"four aces and a king", "Ac Ad Ah As Kc", combination::quads, 7452},
                  {"ace-low straight flush", "As 2s 3s 4s 5s", combination::straight_flush, 7453},
                  {"royal flush", "Ah Kh Qh Jh Th", combination::straight_flush, 7462}});
}

TEST(ShortDeckCosts, FirstAndLastOfEachCategory) {
    // The ranking differs from the full deck in two places: trips beat a straight (883 against
    // 882) and a flush beats a full house (1207 against 1206). The weakest high card is jack nine
    // eight seven six, because ten to six is a straight and so is an ace with six to nine. Nine
    // ranks give 126 sets of five; less 6 straights, 120 high card hands remain.
    expect_hands(
        combination_cost_storage::short_deck_storage(),
        {{"jack nine eight seven six", "Jc 9d 8h 7s 6c", combination::high_card, 1},
         {"ace king queen jack nine", "Ac Kd Qh Js 9c", combination::high_card, 120},
         {"sixes with seven eight nine", "6c 6d 7h 8s 9c", combination::pair, 121},
         {"aces with king queen jack", "Ac Ad Kh Qs Jc", combination::pair, 624},
         {"sevens and sixes with an eight", "7c 7d 6h 6s 8c", combination::two_pair, 625},
         {"aces and kings with a queen", "Ac Ad Kh Ks Qc", combination::two_pair, 876},
         {"ace six seven eight nine", "Ac 6d 7h 8s 9c", combination::straight, 877},
         {"ten to ace", "Tc Jd Qh Ks Ac", combination::straight, 882},
         {"three sixes with eight seven", "6c 6d 6h 8s 7c", combination::trips, 883},
         {"three aces with king queen", "Ac Ad Ah Ks Qc", combination::trips, 1134},
         {"sixes full of sevens", "6c 6d 6h 7s 7c", combination::full_house, 1135},
         {"aces full of kings", "Ac Ad Ah Ks Kc", combination::full_house, 1206},
         {"jack high flush", "Jh 9h 8h 7h 6h", combination::flush, 1207},
         {"ace king queen jack nine flush", "Ad Kd Qd Jd 9d", combination::flush, 1326},
         {"four sixes and a seven", "6c 6d 6h 6s 7c", combination::quads, 1327},
         {"four aces and a king", "Ac Ad Ah As Kc", combination::quads, 1398},
         {"ace six seven eight nine suited", "As 6s 7s 8s 9s", combination::straight_flush, 1399},
         {"royal flush", "Ah Kh Qh Jh Th", combination::straight_flush, 1404}});
}

// Ace-two-three-four-five is the full deck's lowest straight; the short deck has no five,
// and there ace-six-seven-eight-nine is.
TEST(ShortDeckCosts, AceLowStraightsDifferFromTheFullDeck) {
    auto const* full_deck = combination_cost_storage::storage();
    auto const* short_deck = combination_cost_storage::short_deck_storage();
    auto const ace_to_nine = hand_from_text("Ac 6d 7h 8s 9c");
    EXPECT_EQ(full_deck->get_combination_type(ace_to_nine.data()), combination::high_card);
    EXPECT_EQ(short_deck->get_combination_type(ace_to_nine.data()), combination::straight);
    // One suit makes the same ranks a flush in the full deck and a straight flush in the short
    // one, so the deck's own straight rule must also reach suited hands.
    auto const ace_to_nine_suited = hand_from_text("Ac 6c 7c 8c 9c");
    EXPECT_EQ(full_deck->get_combination_type(ace_to_nine_suited.data()), combination::flush);
    EXPECT_EQ(short_deck->get_combination_type(ace_to_nine_suited.data()),
              combination::straight_flush);
}

TEST(CombinationCostStorage, CardOrderDoesNotMatter) {
    struct deck_hand {
        combination_cost_storage const* storage;
        char const* cards;
    };
    deck_hand const cases[] = {{combination_cost_storage::storage(), "Kc 9d 7h 4s 2c"},
                               {combination_cost_storage::storage(), "Qc Qd 5h 5s Ac"},
                               {combination_cost_storage::storage(), "9c 9d 9h 4s 4c"},
                               {combination_cost_storage::storage(), "5c 4d 3h 2s Ac"},
                               {combination_cost_storage::storage(), "Jd 8d 6d 3d 2d"},
                               {combination_cost_storage::short_deck_storage(), "Ac 6d 7h 8s 9c"},
                               {combination_cost_storage::short_deck_storage(), "Kh Kd Ks 7h 7c"}};
    for (deck_hand const& c : cases) {
        SCOPED_TRACE(c.cards);
        auto hand = hand_from_text(c.cards);
        // The reference values come from the order as written, before the sort below changes the
        // hand.
        int const cost = c.storage->get_combination_cost(hand.data());
        combination::type const type = c.storage->get_combination_type(hand.data());
        // next_permutation runs upwards and stops after the highest order, so only a sorted start
        // visits all 120 orders of five different codes.
        std::sort(hand.begin(), hand.end());
        do {
            ASSERT_EQ(c.storage->get_combination_cost(hand.data()), cost);
            ASSERT_EQ(c.storage->get_combination_type(hand.data()), type);
        } while (std::next_permutation(hand.begin(), hand.end()));
    }
}

TEST(CombinationCostStorage, IsFlushAndIsStraight) {
    auto const* full_deck = combination_cost_storage::storage();
    auto const* short_deck = combination_cost_storage::short_deck_storage();
    EXPECT_TRUE(full_deck->is_flush(hand_from_text("Kh 9h 7h 4h 2h").data()));
    EXPECT_FALSE(full_deck->is_flush(hand_from_text("Kh 9h 7h 4h 2d").data()));

    struct straight_case {
        combination_cost_storage const* storage;
        std::array<int, 5> ranks;
        bool is_straight;
    };
    int const A = card_values::ace;
    // Ranks run from 0 for the two to 12 for the ace. The ace may end a run at the top or begin it
    // at the bottom, written as 12 or as -1, but a run can't pass through it: king, ace, two,
    // three, four is no straight. What counts as the bottom depends on the deck, so A 4 5 6 7 is a
    // straight in the short deck only, and A 0 1 2 3 in the full deck only.
    straight_case const cases[] = {
        {full_deck, {3, 2, 1, 0, A}, true},   {full_deck, {0, 1, 2, 3, 4}, true},
        {full_deck, {8, 9, 10, 11, A}, true}, {full_deck, {11, A, 0, 1, 2}, false},
        {full_deck, {0, 0, 1, 2, 3}, false},  {full_deck, {-1, 0, 1, 2, 3}, true},
        {full_deck, {A, 4, 5, 6, 7}, false},  {short_deck, {A, 4, 5, 6, 7}, true},
        {short_deck, {A, 0, 1, 2, 3}, false}, {short_deck, {8, 9, 10, 11, A}, true},
    };
    for (straight_case const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ranks));
        EXPECT_EQ(
            c.storage->is_straight(c.ranks[0], c.ranks[1], c.ranks[2], c.ranks[3], c.ranks[4]),
            c.is_straight);
    }
}

using CountsAndStartingCosts = RecordsTraces;

TEST_F(CountsAndStartingCosts, FollowEachDecksRanking) {
    struct category_case {
        combination::type type;
        int full_count, full_start, short_count, short_start;
    };
    // A count is the number of different costs in a category, not of deals. Pairs in the full
    // deck: 13 ranks times 220 sets of three other ranks, 2860; in the short deck 9 times 56, 504.
    // A starting cost is 1 plus the counts of the categories ranked below, so the full deck's
    // pairs start at 1 + 1277 = 1278. The short deck's trips start at 877 + 6 = 883, after its
    // straights, although they are listed before them here.
    category_case const cases[] = {
        {combination::high_card, 1277, 1, 120, 1},
        {combination::pair, 2860, 1278, 504, 121},
        {combination::two_pair, 858, 4138, 252, 625},
        {combination::trips, 858, 4996, 252, 883},
        {combination::straight, 10, 5854, 6, 877},
        {combination::flush, 1277, 5864, 120, 1207},
        {combination::full_house, 156, 7141, 72, 1135},
        {combination::quads, 156, 7297, 72, 1327},
        {combination::straight_flush, 10, 7453, 6, 1399},
    };
    auto const* full_deck = combination_cost_storage::storage();
    auto const* short_deck = combination_cost_storage::short_deck_storage();
    for (category_case const& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(full_deck->get_combination_count(c.type), c.full_count);
        EXPECT_EQ(full_deck->get_combination_starting_cost(c.type), c.full_start);
        EXPECT_EQ(short_deck->get_combination_count(c.type), c.short_count);
        EXPECT_EQ(short_deck->get_combination_starting_cost(c.type), c.short_start);
    }
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(CountsAndStartingCosts, OtherTypesGiveZeroAndOneWithTraceEntries) {
    struct deck_case {
        combination_cost_storage const* storage;
        std::string const& file;
    };
    deck_case const decks[] = {{combination_cost_storage::storage(), full_deck_file},
                               {combination_cost_storage::short_deck_storage(), short_deck_file}};
    // The cast gives a number that neither deck ranks; the badugi types and none are named types
    // from outside these tables.
    combination::type const others[] = {static_cast<combination::type>(9), combination::badugi_one,
                                        combination::badugi_four, combination::none};
    for (deck_case const& deck : decks) {
        for (combination::type type : others) {
            SCOPED_TRACE(deck.file + " type " + std::to_string(type));
            EXPECT_EQ(deck.storage->get_combination_count(type), 0);
            EXPECT_EQ(take_entries(),
                      std::vector<std::string>{deck.file + " get_combination_count"});
            // With nothing counted below it, an unranked type starts at 1 rather than 0. Two
            // entries result, the method's own first and then that of the count, so asking for the
            // start also asks for the count.
            EXPECT_EQ(deck.storage->get_combination_starting_cost(type), 1);
            EXPECT_EQ(take_entries(),
                      (std::vector<std::string>{deck.file + " get_combination_starting_cost",
                                                deck.file + " get_combination_count"}));
        }
    }
}

using InvalidCards = RecordsTraces;

// Five codes that are not five distinct cards of the deck cost 0, which loses to every hand.
TEST_F(InvalidCards, CostNothingAndLeaveATraceEntry) {
    // Takes the hand by value and returns the changed copy, so the valid hand can be reused for
    // the next row.
    auto const with = [](std::array<card_code, 5> hand, std::size_t at, card_code code) {
        hand[at] = code;
        return hand;
    };
    // A pair of sevens with ace, king and six is valid in both decks, so where one card is
    // swapped, that card alone makes the hand invalid.
    auto const hand = hand_from_text("Ac Kd 7h 7s 6c");
    struct invalid_case {
        char const* name;
        combination_cost_storage const* storage;
        std::array<card_code, 5> cards;
    };
    auto const* full_deck = combination_cost_storage::storage();
    auto const* short_deck = combination_cost_storage::short_deck_storage();
    // The rows go through the ways a code can be wrong: a suit or rank out of range, a number too
    // large for a card, a card that occurs twice, and ranks that the short deck lacks. The
    // repeated cards aren't neighbours, so comparing adjacent codes wouldn't be enough to find
    // them.
    invalid_case const cases[] = {
        {"a null card", full_deck,
         with(hand, 4, make_card_code(card_values::max_rank_type, card_values::max_suit_type))},
        {"a rank past ace", full_deck, with(hand, 0, card_code{52})},
        {"a low ace", full_deck,
         with(hand, 1, make_card_code(card_values::low_ace, card_values::club))},
        {"a suit past heart", full_deck,
         with(hand, 2, make_card_code(card_values::ten, card_values::max_suit_type))},
        {"code 63", full_deck, with(hand, 3, card_code{63})},
        {"code 64", full_deck, with(hand, 3, card_code{64})},
        {"code 255", short_deck, with(hand, 0, invalid_card_code)},
        {"the same card twice", full_deck, hand_from_text("Ac Kd 7h 7s Ac")},
        {"the same card twice, short deck", short_deck, hand_from_text("7h Kd 7h 7s 6c")},
        {"a five in the short deck", short_deck, hand_from_text("Ac Kd 7h 7s 5c")},
        {"a two in the short deck", short_deck, hand_from_text("2c Kd 7h 7s 6c")},
    };
    for (invalid_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A cost of 0 lies below the lowest valid one, 1. The entries are taken after each query,
        // which shows that it leaves exactly one, under its own name.
        EXPECT_EQ(c.storage->get_combination_cost(c.cards.data()), 0);
        EXPECT_EQ(take_entries(), std::vector<std::string>{storage_file + " get_combination_cost"});
        EXPECT_EQ(c.storage->get_combination_type(c.cards.data()), combination::none);
        EXPECT_EQ(take_entries(), std::vector<std::string>{storage_file + " get_combination_type"});
        EXPECT_FALSE(c.storage->is_flush(c.cards.data()));
        EXPECT_EQ(take_entries(), std::vector<std::string>{storage_file + " is_flush"});
    }
    // The cast picks the form that takes codes; a bare nullptr would fit the form that takes cards
    // just as well, and the call would be ambiguous.
    EXPECT_EQ(full_deck->get_combination_cost(static_cast<card_code const*>(nullptr)), 0);
    EXPECT_EQ(take_entries(), std::vector<std::string>{storage_file + " get_combination_cost"});
}

TEST_F(InvalidCards, TheShortDeckCardsAreValidInTheFullDeck) {
    // The five that the short deck refuses is an ordinary side card here, next to a pair of
    // sevens.
    auto const hand = hand_from_text("Ac Kd 7h 7s 5c");
    EXPECT_EQ(combination_cost_storage::storage()->get_combination_type(hand.data()),
              combination::pair);
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(InvalidCards, RanksOutsideLowAceToAceAreNoStraight) {
    auto const* storage = combination_cost_storage::storage();
    // Both runs are consecutive, so only the range can refuse them: 13 is one past the ace and -2
    // one below the low ace. A plain test of the gaps between ranks would call them straights.
    EXPECT_FALSE(storage->is_straight(9, 10, 11, 12, 13));
    EXPECT_EQ(take_entries(), std::vector<std::string>{storage_file + " is_straight"});
    EXPECT_FALSE(storage->is_straight(-2, -1, 0, 1, 2));
    EXPECT_EQ(take_entries(), std::vector<std::string>{storage_file + " is_straight"});
}

// The card forms read the same tables: every query agrees with its code form.
TEST(CombinationCostStorage, CardFormsAnswerAsTheCodeForms) {
    struct deck_hand {
        combination_cost_storage const* storage;
        char const* cards;
    };
    deck_hand const cases[] = {{combination_cost_storage::storage(), "7c 5d 4h 3s 2c"},
                               {combination_cost_storage::storage(), "Ah Kh Qh Jh Th"},
                               {combination_cost_storage::storage(), "Kd 8d 6d 3d 2d"},
                               {combination_cost_storage::storage(), "9c 9d 9h 4s 4c"},
                               {combination_cost_storage::short_deck_storage(), "Ac 6c 7c 8c 9c"},
                               {combination_cost_storage::short_deck_storage(), "Jc 9d 8h 7s 6c"}};
    for (deck_hand const& c : cases) {
        SCOPED_TRACE(c.cards);
        // Both forms are built from one text, so they describe the same cards in the same order.
        // The hands include suited and mixed ones, so is_flush is compared on true as well as on
        // false.
        std::vector<card> const cards = cards_of(c.cards);
        auto const codes = hand_from_text(c.cards);
        EXPECT_EQ(c.storage->get_combination_cost(cards.data()),
                  c.storage->get_combination_cost(codes.data()));
        EXPECT_EQ(c.storage->get_combination_type(cards.data()),
                  c.storage->get_combination_type(codes.data()));
        EXPECT_EQ(c.storage->is_flush(cards.data()), c.storage->is_flush(codes.data()));
    }
}

TEST_F(InvalidCards, OfTheCardFormsCostNothingAndLeaveATraceEntry) {
    auto const* full_deck = combination_cost_storage::storage();
    auto const* short_deck = combination_cost_storage::short_deck_storage();
    struct invalid_case {
        char const* name;
        combination_cost_storage const* storage;
        std::vector<card> cards;
    };
    // Fields are set directly so that only one of the two is out of range: the seven of hearts
    // keeps its suit but gets rank 13, and the six of clubs keeps its rank but gets suit 9.
    std::vector<card> open_rank_past_ace = cards_of("Ac Kd 7h 7s 6c");
    open_rank_past_ace[2].rank = card::max_rank_type;
    std::vector<card> suit_past_heart = cards_of("Ac Kd 7h 7s 6c");
    suit_past_heart[4].suit = static_cast<card::suit_type>(9);
    invalid_case const cases[] = {
        {"a hidden card", full_deck, cards_of("Ac Kd 7h 7s ??")},
        {"a rank past ace", full_deck, open_rank_past_ace},
        {"a suit past heart", full_deck, suit_past_heart},
        {"the same card twice", full_deck, cards_of("Ac Kd 7h 7s Ac")},
        {"a five in the short deck", short_deck, cards_of("Ac Kd 7h 7s 5c")},
    };
    for (invalid_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.storage->get_combination_cost(c.cards.data()), 0);
        EXPECT_EQ(c.storage->get_combination_type(c.cards.data()), combination::none);
        EXPECT_FALSE(c.storage->is_flush(c.cards.data()));
        // One entry per query, in the order of the calls; a bad card is recorded under the same
        // names as a bad code.
        EXPECT_EQ(take_entries(), (std::vector<std::string>{storage_file + " get_combination_cost",
                                                            storage_file + " get_combination_type",
                                                            storage_file + " is_flush"}));
    }
    // A typed null pointer selects the card form without a cast, and it is refused in the same way
    // as a bad card.
    card const* const no_cards = nullptr;
    EXPECT_EQ(full_deck->get_combination_cost(no_cards), 0);
    EXPECT_EQ(full_deck->get_combination_type(no_cards), combination::none);
    EXPECT_FALSE(full_deck->is_flush(no_cards));
    EXPECT_EQ(take_entries(), (std::vector<std::string>{storage_file + " get_combination_cost",
                                                        storage_file + " get_combination_type",
                                                        storage_file + " is_flush"}));
}
