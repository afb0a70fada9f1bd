#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/combination_cost_storage.h>

#include "reference_ranking.h"

using poker::holdem_ledger::card_code;
using poker::holdem_ledger::card_values;
using poker::holdem_ledger::combination_cost_storage;
using poker::holdem_ledger::make_card_code;
namespace testing_ = poker::holdem_ledger::testing;

namespace {

using cost_type = combination_cost_storage::cost_type;
using seven_cards = std::array<card_code, 7>;

card_code card_of(int rank, int suit) {
    return make_card_code(static_cast<card_values::rank_type>(rank),
                          static_cast<card_values::suit_type>(suit));
}

// The best cost among the 21 five-card hands of the seven cards, one look-up each.
cost_type best_of_21(combination_cost_storage const* storage, seven_cards const& cards) {
    cost_type best = 0;
    for (int left_out = 0; left_out < 7 * 7; ++left_out) {
        int const first = left_out / 7;
        int const second = left_out % 7;
        if (first >= second) {
            continue;
        }
        std::array<card_code, 5> five;
        std::size_t next = 0;
        for (int i = 0; i < 7; ++i) {
            if (i != first && i != second) {
                five[next++] = cards[static_cast<std::size_t>(i)];
            }
        }
        best = std::max(best, storage->get_combination_cost(five.data()));
    }
    return best;
}

cost_type direct_cost(combination_cost_storage const* storage, seven_cards const& cards) {
    return storage->get_best_holdem_cost({cards[0], cards[1]},
                                         {cards[2], cards[3], cards[4], cards[5], cards[6]});
}

// Calls each(counts) for every way to hold seven cards of the ranks from `rank` up, at most
// four of a rank.
template <typename Each>
void for_each_rank_pattern(std::array<int, 13>& counts, int rank, int left, Each& each) {
    if (rank > card_values::ace) {
        if (left == 0) {
            each(counts);
        }
        return;
    }
    for (int count = 0; count <= std::min(4, left); ++count) {
        counts[static_cast<std::size_t>(rank)] = count;
        for_each_rank_pattern(counts, rank + 1, left - count, each);
    }
    counts[static_cast<std::size_t>(rank)] = 0;
}

// Seven cards of the pattern with no five of a suit: each rank's cards take the suits that
// hold the fewest cards so far, so no suit gets more than two.
seven_cards without_flush(std::array<int, 13> const& counts) {
    seven_cards cards;
    std::array<int, 4> per_suit{};
    std::size_t next = 0;
    for (int rank = 0; rank <= card_values::ace; ++rank) {
        std::array<int, 4> suits = {0, 1, 2, 3};
        std::stable_sort(suits.begin(), suits.end(),
                         [&](int a, int b) { return per_suit[a] < per_suit[b]; });
        for (int i = 0; i < counts[static_cast<std::size_t>(rank)]; ++i) {
            ++per_suit[suits[i]];
            cards[next++] = card_of(rank, suits[i]);
        }
    }
    return cards;
}

struct deck_case {
    char const* name;
    combination_cost_storage const* (*storage)();
    testing_::deck_rules const& (*rules)();
    // The rank patterns of seven cards with at most four of a rank: the multisets of seven
    // of n ranks, C(n + 6, 7), less those with five or more of one rank, n * C(n + 1, 2).
    int patterns;
};

deck_case const decks[] = {
    {"full deck", &combination_cost_storage::storage, &testing_::full_deck_rules, 49205},
    {"short deck", &combination_cost_storage::short_deck_storage, &testing_::short_deck_rules,
     6030},
};

}  // namespace

// Without five cards of a suit only the ranks count: every rank pattern once.
TEST(SevenCardCost, EqualsTheBestOfTwentyOneForEveryRankPattern) {
    for (deck_case const& deck : decks) {
        SCOPED_TRACE(deck.name);
        combination_cost_storage const* storage = deck.storage();
        int patterns = 0;
        int mismatches = 0;
        std::array<int, 13> counts{};
        auto check = [&](std::array<int, 13> const& pattern) {
            ++patterns;
            seven_cards const cards = without_flush(pattern);
            if (direct_cost(storage, cards) != best_of_21(storage, cards)) {
                ++mismatches;
            }
        };
        for_each_rank_pattern(counts, deck.rules().lowest_rank, 7, check);
        EXPECT_EQ(patterns, deck.patterns);
        EXPECT_EQ(mismatches, 0);
    }
}

// Five, six or seven cards of one suit, with every rank set for them and every ranks of the
// cards of other suits.
TEST(SevenCardCost, EqualsTheBestOfTwentyOneForEveryFlush) {
    for (deck_case const& deck : decks) {
        SCOPED_TRACE(deck.name);
        combination_cost_storage const* storage = deck.storage();
        int const lowest = deck.rules().lowest_rank;
        int hands = 0;
        int mismatches = 0;
        auto const check = [&](seven_cards const& cards) {
            ++hands;
            if (direct_cost(storage, cards) != best_of_21(storage, cards)) {
                ++mismatches;
            }
        };
        for (std::uint32_t suited = 0; suited < (1u << 13); ++suited) {
            std::size_t const suited_count = std::bitset<13>(suited).count();
            if (suited_count < 5 || suited_count > 7 || (suited & ((1u << lowest) - 1)) != 0) {
                continue;
            }
            seven_cards cards;
            std::size_t next = 0;
            for (int rank = lowest; rank <= card_values::ace; ++rank) {
                if ((suited >> rank) & 1) {
                    cards[next++] = card_of(rank, card_values::heart);
                }
            }
            if (suited_count == 7) {
                check(cards);
                continue;
            }
            for (int first = lowest; first <= card_values::ace; ++first) {
                cards[suited_count] = card_of(first, card_values::spade);
                if (suited_count == 6) {
                    check(cards);
                    continue;
                }
                for (int second = first; second <= card_values::ace; ++second) {
                    cards[6] = card_of(second, card_values::club);
                    check(cards);
                }
            }
        }
        int const ranks = card_values::ace + 1 - lowest;
        auto const choose = [](int n, int k) {
            long long result = 1;
            for (int i = 0; i < k; ++i) {
                result = result * (n - i) / (i + 1);
            }
            return static_cast<int>(result);
        };
        EXPECT_EQ(hands, choose(ranks, 5) * ranks * (ranks + 1) / 2 + choose(ranks, 6) * ranks +
                             choose(ranks, 7));
        EXPECT_EQ(mismatches, 0);
    }
}

// Whole random hands, suits as they fall.
TEST(SevenCardCost, EqualsTheBestOfTwentyOneForRandomHands) {
    std::mt19937 random(20240917);
    for (deck_case const& deck : decks) {
        SCOPED_TRACE(deck.name);
        combination_cost_storage const* storage = deck.storage();
        std::vector<card_code> cards = testing_::deck_cards(deck.rules());
        for (int round = 0; round < 20000; ++round) {
            std::shuffle(cards.begin(), cards.end(), random);
            seven_cards hand;
            std::copy_n(cards.begin(), hand.size(), hand.begin());
            ASSERT_EQ(direct_cost(storage, hand), best_of_21(storage, hand)) << "round " << round;
        }
    }
}
