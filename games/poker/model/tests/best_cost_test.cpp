/*
 * Compares the best-hand look-ups of the full-deck and short-deck storages with a brute force that
 * tries each five-card choice from hole and board. Both sides of a comparison use the same
 * storage, so the random tests prove which cards get chosen, not the cost of a single five-card
 * hand. The random deals come from constant seeds, so a failing round can be repeated with the
 * same standard library. A table of hands worked by hand then names the winning five cards, and
 * the last test gives cards that may not take part, which must cost zero and leave a trace entry.
 */
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination_cost_storage.h>

#include "card_text.h"
#include "reference_ranking.h"
#include "trace_recording.h"

using poker::holdem_ledger::card_code;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::testing::cards_from_text;
using poker::holdem_ledger::testing::hand_from_text;
using poker::holdem_ledger::testing::RecordsTraces;
namespace testing_ = poker::holdem_ledger::testing;

namespace {

using cost_type = combination_cost_storage::cost_type;

// The best single look-up among the five-card hands that take from the hole as many cards
// as one of `hole_counts` says, the rest from the board.
template <std::size_t HoleCount>
cost_type brute_force_best(combination_cost_storage const* storage,
                           std::array<card_code, HoleCount> const& hole,
                           std::array<card_code, 5> const& board,
                           std::vector<std::size_t> const& hole_counts) {
    // A larger cost is a better hand, and the result stays 0 if no choice of five cards costs
    // more.
    cost_type best = 0;
    // Bit i of a mask takes card i, so the two loops visit each subset of hole and board: 16 * 32
    // = 512 pairs of masks for four hole cards, 1024 for five.
    for (unsigned hole_mask = 0; hole_mask < (1u << HoleCount); ++hole_mask) {
        for (unsigned board_mask = 0; board_mask < 32; ++board_mask) {
            std::vector<card_code> cards;
            for (std::size_t i = 0; i < HoleCount; ++i) {
                if ((hole_mask >> i) & 1) {
                    cards.push_back(hole[i]);
                }
            }
            // Has to be read before the board cards are added, because from then on the size
            // counts both sources.
            std::size_t const hole_used = cards.size();
            for (std::size_t i = 0; i < 5; ++i) {
                if ((board_mask >> i) & 1) {
                    cards.push_back(board[i]);
                }
            }
            // The size test comes first because the look-up gets a bare pointer without a length.
            // With `hole_counts` {2} and four hole cards, 6 pairs times 10 board triples pass;
            // with {0, 1, 2} and two hole cards, 1 + 10 + 10 = 21 hands pass, all the fives of
            // seven cards.
            if (cards.size() == 5 &&
                std::count(hole_counts.begin(), hole_counts.end(), hole_used) != 0) {
                best = std::max(best, storage->get_combination_cost(cards.data()));
            }
        }
    }
    return best;
}

// Holds functions instead of their results, so a storage or a set of rules is fetched when a test
// runs, not while the static table is set up.
struct deck_case {
    char const* name;
    combination_cost_storage const* (*storage)();
    testing_::deck_rules const& (*rules)();
};

deck_case const decks[] = {
    {"full deck", &combination_cost_storage::storage, &testing_::full_deck_rules},
    {"short deck", &combination_cost_storage::short_deck_storage, &testing_::short_deck_rules},
};

// `count` distinct random cards of the deck.
template <std::size_t Count>
std::array<card_code, Count> deal(std::vector<card_code> deck, std::mt19937& random) {
    // The deck is a copy, so shuffling leaves the caller's order alone. `Count` must not exceed
    // the deck size, or the copy below would read past its end.
    std::shuffle(deck.begin(), deck.end(), random);
    std::array<card_code, Count> cards;
    std::copy_n(deck.begin(), Count, cards.begin());
    return cards;
}

using BestCostOfInvalidCards = RecordsTraces;

// The hole comes first and the board second; the structured binding in
// expect_exactly_two_hole_cards_play relies on this order.
template <std::size_t HoleCount>
using hole_and_board = std::pair<std::array<card_code, HoleCount>, std::array<card_code, 5>>;

// Any cards of the deck.
template <std::size_t HoleCount>
hole_and_board<HoleCount> deal_any(std::vector<card_code> const& cards, std::mt19937& random) {
    // Hole and board come from a single deal, because two separate deals could give the same card
    // to both, and a repeated card makes the cost zero.
    auto const dealt = deal<HoleCount + 5>(cards, random);
    hole_and_board<HoleCount> hand;
    std::copy_n(dealt.begin(), HoleCount, hand.first.begin());
    std::copy_n(dealt.begin() + HoleCount, 5, hand.second.begin());
    return hand;
}

// A board of three to five cards of one suit and a hole of two or more cards of that suit:
// the hands that may make a flush, rare among random deals.
template <std::size_t HoleCount>
hole_and_board<HoleCount> deal_suited(std::vector<card_code> const& cards, std::mt19937& random) {
    int const suit = static_cast<int>(random() % 4);
    std::vector<card_code> suited;
    std::vector<card_code> others;
    // The code modulo 4 tells the suit, which splits a full deck into 13 and 39 cards.
    for (card_code code : cards) {
        (static_cast<int>(code) % 4 == suit ? suited : others).push_back(code);
    }
    std::shuffle(suited.begin(), suited.end(), random);
    std::shuffle(others.begin(), others.end(), random);
    std::size_t const board_suited = 3 + random() % 3;
    // A short deck's suit has nine cards: not enough for five on each side.
    std::size_t const most_in_hole = std::min(HoleCount, suited.size() - board_suited);
    // Gives 2 up to `most_in_hole`. With five hole cards in a short deck and five suited cards on
    // the board, min(5, 9 - 5) = 4 leaves 2 to 4; without that cap `next_suited` could run off its
    // list. For holes of four or five cards the divisor is at least 3, never zero.
    std::size_t const hole_suited = 2 + random() % (most_in_hole - 1);
    hole_and_board<HoleCount> hand;
    // Both loops below advance the same two iterators, so a card given to the board cannot turn up
    // in the hole as well.
    auto next_suited = suited.begin();
    auto next_other = others.begin();
    for (std::size_t i = 0; i < hand.second.size(); ++i) {
        hand.second[i] = i < board_suited ? *next_suited++ : *next_other++;
    }
    for (std::size_t i = 0; i < HoleCount; ++i) {
        hand.first[i] = i < hole_suited ? *next_suited++ : *next_other++;
    }
    return hand;
}

// Hands of `HoleCount` cards as `deal_hand` deals them against the brute force of exactly
// two hole cards.
template <std::size_t HoleCount>
void expect_exactly_two_hole_cards_play(
    std::uint32_t seed, int rounds,
    cost_type (combination_cost_storage::*best_cost)(std::array<card_code, HoleCount> const&,
                                                     std::array<card_code, 5> const&) const,
    hole_and_board<HoleCount> (*deal_hand)(std::vector<card_code> const&,
                                           std::mt19937&) = &deal_any<HoleCount>) {
    // One generator serves both decks in turn, so changing `rounds` also changes the hands that
    // the short deck gets.
    std::mt19937 random(seed);
    for (deck_case const& deck : decks) {
        SCOPED_TRACE(deck.name);
        auto const cards = testing_::deck_cards(deck.rules());
        for (int round = 0; round < rounds; ++round) {
            auto const [hole, board] = deal_hand(cards, random);
            // ASSERT_EQ leaves the function at the first mismatch, which is possible only because
            // this helper returns void.
            ASSERT_EQ((deck.storage()->*best_cost)(hole, board),
                      brute_force_best(deck.storage(), hole, board, {2}))
                << "round " << round;
        }
    }
}

}  // namespace

// Hold'em lets a player use none, one or both hole cards, hence the three counts given to the
// brute force.
TEST(BestCost, HoldemTakesTheBestOfAnyFiveOfTheSevenCards) {
    std::mt19937 random(20240611);
    for (deck_case const& deck : decks) {
        SCOPED_TRACE(deck.name);
        auto const cards = testing_::deck_cards(deck.rules());
        for (int round = 0; round < 1000; ++round) {
            auto const dealt = deal<7>(cards, random);
            std::array<card_code, 2> const hole = {dealt[0], dealt[1]};
            std::array<card_code, 5> const board = {dealt[2], dealt[3], dealt[4], dealt[5],
                                                    dealt[6]};
            ASSERT_EQ(deck.storage()->get_best_holdem_cost(hole, board),
                      brute_force_best(deck.storage(), hole, board, {0, 1, 2}))
                << "round " << round;
        }
    }
}

TEST(BestCost, OmahaTakesTheBestOfExactlyTwoHoleAndThreeBoardCards) {
    expect_exactly_two_hole_cards_play<4>(20240612, 1000,
                                          &combination_cost_storage::get_best_omaha_cost);
}

TEST(BestCost, FiveCardOmahaTakesTheBestOfExactlyTwoHoleAndThreeBoardCards) {
    // Fewer rounds: the brute force is the slow part.
    expect_exactly_two_hole_cards_play<5>(20240613, 300,
                                          &combination_cost_storage::get_best_five_card_omaha_cost);
}

// With three or more suited board cards and two or more in the hole, each of these deals holds at
// least a flush that plays exactly two hole cards.
TEST(BestCost, SuitedOmahaHandsPlayExactlyTwoHoleCards) {
    expect_exactly_two_hole_cards_play<4>(
        20240918, 500, &combination_cost_storage::get_best_omaha_cost, &deal_suited<4>);
    expect_exactly_two_hole_cards_play<5>(
        20240919, 500, &combination_cost_storage::get_best_five_card_omaha_cost, &deal_suited<5>);
}

// Hands worked by hand: what a player holds, and the five cards that make the best hand.
TEST(BestCost, WorkedHands) {
    auto const* storage = combination_cost_storage::storage();
    // The expected value is the cost of the five named cards, so the table needs no cost numbers.
    // Another five of equal rank would pass too: the value is compared, not the choice of cards.
    auto const cost_of = [&](char const* cards) {
        return storage->get_combination_cost(hand_from_text(cards).data());
    };
    struct worked_case {
        char const* name;
        char const* hole;
        char const* board;
        char const* best;
    };
    // In the last row 9c with Ts Jh Qd Kc would be a straight, but it takes four cards from the
    // board, so the pair of twos with king, queen and jack is the best left.
    worked_case const cases[] = {
        {"straight flush from both hands", "As Ks", "Qs Js Ts 2d 3c", "As Ks Qs Js Ts"},
        {"the board plays", "2c 3d", "Ah Kh Qh Jh Th", "Ah Kh Qh Jh Th"},
        {"one hole card", "Ac 2d", "3s 4h 5c Kd Qs", "Ac 2d 3s 4h 5c"},
        {"two pair from three pairs", "Kc Kd", "5s 5h 2c 2d Ac", "Kc Kd 5s 5h Ac"},
        // Four aces in an omaha hand and one on the board: only two hole cards play.
        {"trips, not quads", "As Ah Ad Kc", "Ac 7d 2h 9s 4c", "As Ah Ac 9s 7d"},
        // A suited board is no flush without two hole cards of its suit.
        {"no flush without two suited hole cards", "Ah Ad Kh Kd", "2s 5s 7s 9s Js",
         "Ah Ad Js 9s 7s"},
        {"flush with two suited hole cards", "Ah Ks Kh Qs", "2s 5s 7s 9d Jd", "Ks Qs 2s 5s 7s"},
        {"no straight from one hole card", "9c 2d 2h 3c", "Ts Jh Qd Kc 4s", "2d 2h Kc Qd Jh"},
    };
    for (worked_case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const board = cards_from_text<5>(c.board);
        // Two cards such as "As Ks" take five characters and four cards take eleven, so the length
        // alone picks the method.
        bool const is_holdem = std::string(c.hole).size() == 5;
        EXPECT_EQ(is_holdem ? storage->get_best_holdem_cost(cards_from_text<2>(c.hole), board)
                            : storage->get_best_omaha_cost(cards_from_text<4>(c.hole), board),
                  cost_of(c.best));
    }
    // The table compares costs only; this pins the hand of its "trips, not quads" row to its type.
    EXPECT_EQ(storage->get_combination_type(hand_from_text("As Ah Ac 9s 7d").data()),
              combination::trips);
}

TEST_F(BestCostOfInvalidCards, IsZeroWithATraceEntry) {
    std::string const file = "games/poker/model/src/combination_cost_storage";
    auto const* full_deck = combination_cost_storage::storage();
    auto const* short_deck = combination_cost_storage::short_deck_storage();
    auto const board = cards_from_text<5>("Ac 7d 2h 9s 4c");
    auto const short_board = cards_from_text<5>("Ac 7d 6h 9s Tc");

    EXPECT_EQ(full_deck->get_best_holdem_cost(cards_from_text<2>("Ac Kd"), board), 0);
    EXPECT_EQ(full_deck->get_best_holdem_cost(cards_from_text<2>("Kd ??"), board), 0);
    EXPECT_EQ(short_deck->get_best_holdem_cost(cards_from_text<2>("Kd Kh"), board), 0);
    // One entry for each of the three calls, even for the last, where two cards are unusable.
    EXPECT_EQ(take_entries(), std::vector<std::string>(3, file + " get_best_holdem_cost"));

    // Here Kd repeats within the hole, then 7d repeats a board card, then 5c is too low for the
    // short deck.
    EXPECT_EQ(full_deck->get_best_omaha_cost(cards_from_text<4>("Kd Kh Qs Kd"), board), 0);
    EXPECT_EQ(full_deck->get_best_omaha_cost(cards_from_text<4>("Kd Kh Qs 7d"), board), 0);
    EXPECT_EQ(short_deck->get_best_omaha_cost(cards_from_text<4>("Kd Kh Qs 5c"), short_board), 0);
    EXPECT_EQ(take_entries(), std::vector<std::string>(3, file + " get_best_omaha_cost"));

    EXPECT_EQ(full_deck->get_best_five_card_omaha_cost(cards_from_text<5>("Kd Kh Qs 7h Ac"), board),
              0);
    EXPECT_EQ(take_entries(), std::vector<std::string>{file + " get_best_five_card_omaha_cost"});

    // The counterpart of the 5c case: with 8c in its place the same hand costs something and
    // leaves no entry, so the zero above came from that one card.
    EXPECT_NE(short_deck->get_best_omaha_cost(cards_from_text<4>("Kd Kh Qs 8c"), short_board), 0);
    EXPECT_TRUE(take_entries().empty());
}
