/*
 * Runs all five-card hands of a full deck and of a short deck through the cost tables and holds
 * the costs against a reference ranking. One pass files a tie key and a sample hand under each
 * cost and counts stray costs, clashing hands and hands per type. The totals are then compared
 * with fixed numbers, and the samples are compared with the reference, neighbour against
 * neighbour. What differs between the decks comes from the parameter table, so the test body
 * serves both.
 */
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination_cost_storage.h>

#include "reference_ranking.h"

using poker::holdem_ledger::card_code;
using poker::holdem_ledger::combination;
using poker::holdem_ledger::combination_cost_storage;
namespace testing_ = poker::holdem_ledger::testing;

namespace {

// The storage and the rules are held as functions, so neither is fetched while the static table
// below is built, only once a test runs.
struct deck_case {
    char const* name;
    combination_cost_storage const* (*storage)();
    testing_::deck_rules const& (*rules)();
    int hand_count;
    // Also the number of different strengths in the deck, since costs run from 1 to this value
    // without a gap.
    int highest_cost;
    // Published numbers of five-card hands per category, by type value.
    std::map<combination::type, int> hands_per_type;
};

// GoogleTest prints a parameter through this operator. It is found by argument-dependent lookup,
// so it has to stay in the namespace of deck_case.
std::ostream& operator<<(std::ostream& out, deck_case const& c) {
    return out << c.name;
}

// The hands per type add up to the hand count, which is the number of ways to choose 5 cards:
// 2598960 from 52 and 376992 from 36.
deck_case const deck_cases[] = {
    {"FullDeck",
     &combination_cost_storage::storage,
     &testing_::full_deck_rules,
     2598960,
     7462,
     {{combination::straight_flush, 40},
      {combination::quads, 624},
      {combination::full_house, 3744},
      {combination::flush, 5108},
      {combination::straight, 10200},
      {combination::trips, 54912},
      {combination::two_pair, 123552},
      {combination::pair, 1098240},
      {combination::high_card, 1302540}}},
    {"ShortDeck",
     &combination_cost_storage::short_deck_storage,
     &testing_::short_deck_rules,
     376992,
     1404,
     {{combination::straight_flush, 24},
      {combination::quads, 288},
      {combination::full_house, 1728},
      {combination::flush, 480},
      {combination::straight, 6120},
      {combination::trips, 16128},
      {combination::two_pair, 36288},
      {combination::pair, 193536},
      {combination::high_card, 122400}}},
};

// What decides a hand's strength: how many cards of each rank, and whether it is suited.
std::uint64_t tie_key(std::array<card_code, 5> const& hand) {
    // Each rank has a four-bit counter. A rank occurs at most four times, so no counter carries
    // into the next one. Codes 0, 1, 2, 3 and 4 give four cards of rank 0 and one of rank 1: 4 +
    // 16 = 20.
    std::uint64_t key = 0;
    bool is_suited = true;
    for (card_code code : hand) {
        key += std::uint64_t{1} << (4 * (static_cast<int>(code) / 4));
        is_suited = is_suited && static_cast<int>(code) % 4 == static_cast<int>(hand[0]) % 4;
    }
    // Thirteen ranks fill bits 0 to 51, which leaves bit 63 free for the suited flag. Five cards
    // are counted, so the key is never 0.
    return key | (is_suited ? std::uint64_t{1} << 63 : 0);
}

class EveryHand : public ::testing::TestWithParam<deck_case> {};

}  // namespace

// Every hand of the deck gets a cost; hands share a cost exactly when they tie, and a
// higher cost is always the stronger hand.
TEST_P(EveryHand, GetsTheCostAndTypeOfItsStrength) {
    deck_case const& deck = GetParam();
    combination_cost_storage const* storage = deck.storage();
    std::vector<card_code> const cards = testing_::deck_cards(deck.rules());
    int const n = static_cast<int>(cards.size());

    // A key of 0 means that no hand has had this cost yet. Index 0 stays unused because costs
    // start at 1.
    std::vector<std::uint64_t> key_by_cost(deck.highest_cost + 1, 0);
    std::vector<std::array<card_code, 5>> hand_by_cost(deck.highest_cost + 1);
    std::map<combination::type, int> hands_per_type;
    int hand_count = 0;
    int costs_out_of_range = 0;
    int hands_unlike_their_cost = 0;
    std::array<card_code, 5> hand;
    // Rising indices visit each set of five cards once, in one order. Mismatches are counted
    // rather than asserted here, so a wrong table gives a few failures instead of millions.
    for (int a = 0; a < n; ++a) {
        hand[0] = cards[a];
        for (int b = a + 1; b < n; ++b) {
            hand[1] = cards[b];
            for (int c = b + 1; c < n; ++c) {
                hand[2] = cards[c];
                for (int d = c + 1; d < n; ++d) {
                    hand[3] = cards[d];
                    for (int e = d + 1; e < n; ++e) {
                        hand[4] = cards[e];
                        ++hand_count;
                        int const cost = storage->get_combination_cost(hand.data());
                        ++hands_per_type[storage->get_combination_type(hand.data())];
                        // The cost indexes both vectors below, so a stray one has to be skipped.
                        // Its hand has already been counted under its type.
                        if (cost < 1 || cost > deck.highest_cost) {
                            ++costs_out_of_range;
                            continue;
                        }
                        std::uint64_t const key = tie_key(hand);
                        if (key_by_cost[cost] == 0) {
                            key_by_cost[cost] = key;
                            hand_by_cost[cost] = hand;
                        } else if (key_by_cost[cost] != key) {
                            ++hands_unlike_their_cost;
                        }
                    }
                }
            }
        }
    }

    EXPECT_EQ(hand_count, deck.hand_count);
    EXPECT_EQ(costs_out_of_range, 0);
    EXPECT_EQ(hands_unlike_their_cost, 0) << "hands of one cost must tie";
    EXPECT_EQ(hands_per_type, deck.hands_per_type);
    for (int cost = 1; cost <= deck.highest_cost; ++cost) {
        // Fatal, because the next loop needs a real sample hand under each cost.
        ASSERT_NE(key_by_cost[cost], 0u) << "no hand costs " << cost;
    }
    // Each cost's hands tie, so one hand per cost stands for all of them.
    for (int cost = 1; cost <= deck.highest_cost; ++cost) {
        SCOPED_TRACE(cost);
        std::array<card_code, 5> const& hand_of_cost = hand_by_cost[cost];
        EXPECT_EQ(storage->get_combination_type(hand_of_cost.data()),
                  testing_::reference_type(hand_of_cost, deck.rules()));
        if (cost > 1) {
            // Strictly rising neighbours put the whole range in order. No two costs can then share
            // a strength, which is the other half of hands sharing a cost exactly when they tie.
            ASSERT_LT(testing_::reference_strength(hand_by_cost[cost - 1], deck.rules()),
                      testing_::reference_strength(hand_of_cost, deck.rules()));
        }
    }
}

// The names become the last part of the test names, so they have to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Decks, EveryHand, ::testing::ValuesIn(deck_cases),
                         [](auto const& info) { return std::string(info.param.name); });
