#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <holdem_ledger/card_code.h>
#include <holdem_ledger/ranking_tables.h>

// The look-ups of the ranking tables, shared by the storages' queries and the odds workers.
// They read their cards' words and trust them: callers check the cards first (card_sum).
namespace poker::holdem_ledger::detail {

using cost_type = std::uint16_t;

// The fields of the five- and seven-card keys.
constexpr unsigned upper_key_shift = 16;
constexpr unsigned suit_counts_shift = 32;
constexpr unsigned rank_bits_shift = 48;
constexpr std::uint64_t key_field = 0xFFFF;
constexpr std::uint32_t rank_set_mask = 0x1FFF;
// In the suit ranks: above the ranks of the first suit, so that it never adds up to a
// card's bit.
constexpr std::uint64_t not_in_deck = std::uint64_t{1} << 15;

static_assert(std::numeric_limits<std::underlying_type_t<card_code>>::max() + 1 ==
                  std::tuple_size<card_words::by_code>::value,
              "every card code needs a card word");

inline std::size_t index_of(card_code code) {
    // A code is one byte, and the card words have an entry for every byte.
    return static_cast<std::uint8_t>(code);
}

// The words of some cards, added up: the five- or the seven-card keys, chosen by `Keys`.
template <card_words::by_code card_words::*Keys>
struct card_sum {
    std::uint64_t key = 0;
    std::uint64_t suit_ranks = 0;
    std::uint64_t suit_ranks_union = 0;

    void add(card_words const& words, card_code code) {
        std::size_t const index = index_of(code);
        key += (words.*Keys)[index];
        suit_ranks += words.suit_ranks[index];
        suit_ranks_union |= words.suit_ranks[index];
    }

    card_sum operator+(card_sum const& other) const {
        return {key + other.key, suit_ranks + other.suit_ranks,
                suit_ranks_union | other.suit_ranks_union};
    }

    // A card given twice carries into another bit, so the sum no longer equals the union.
    bool are_distinct_deck_cards() const {
        return suit_ranks == suit_ranks_union && (suit_ranks_union & not_in_deck) == 0;
    }
};

using five_card_sum = card_sum<&card_words::five_card_keys>;
using seven_card_sum = card_sum<&card_words::seven_card_keys>;

template <typename Sum>
Sum sum_of(ranking_tables const& tables, card_code const* codes, std::size_t count) {
    Sum sum;
    for (std::size_t i = 0; i < count; ++i) {
        sum.add(tables.cards, codes[i]);
    }
    return sum;
}

inline cost_type pattern_cost(pattern_costs const& patterns, std::uint64_t key) {
    return patterns.costs[patterns.upper_index[(key >> upper_key_shift) & key_field] +
                          patterns.lower_index[key & key_field]];
}

// The suits that `at_least` or more of the cards share, one bit per suit (bit 3, 7, 11, 15):
// each 4-bit count gets 8 - at_least added, which reaches 8 exactly from at_least on.
inline std::uint32_t suits_held(std::uint64_t key, std::uint32_t at_least) {
    std::uint32_t const counts = static_cast<std::uint32_t>((key >> suit_counts_shift) & key_field);
    return (counts + (8 - at_least) * 0x1111u) & 0x8888u;
}

// The ranks of one suit (0 to 3) among the cards.
inline std::uint32_t ranks_of_suit(std::uint64_t suit_ranks, unsigned suit) {
    return static_cast<std::uint32_t>(suit_ranks >> (16 * suit)) & rank_set_mask;
}

inline cost_type five_card_cost(ranking_tables const& tables, std::uint64_t key) {
    if (suits_held(key, 5) != 0) {
        // Five cards of one suit have five ranks, so the rank bits' sum is their set.
        return tables.flush_costs[(key >> rank_bits_shift) & rank_set_mask];
    }
    return pattern_cost(tables.five_cards, key);
}

// Seven cards: with five or more of one suit no full house or four of a kind can be made,
// so the best hand is that suit's best flush; otherwise only the ranks count.
inline cost_type seven_card_cost(ranking_tables const& tables, seven_card_sum const& cards) {
    std::uint32_t const flush_suit = suits_held(cards.key, 5);
    if (flush_suit != 0) {
        unsigned const suit = static_cast<unsigned>(__builtin_ctz(flush_suit)) / 4;
        return tables.flush_costs[ranks_of_suit(cards.suit_ranks, suit)];
    }
    return pattern_cost(tables.seven_cards, cards.key);
}

// The rank sets of every `size` cards among the bits of `ranks`, into `sets`; how many.
template <std::size_t Capacity>
std::size_t subsets_of(std::uint32_t ranks, int size, std::array<std::uint32_t, Capacity>& sets) {
    std::array<std::uint32_t, 5> bits{};
    std::size_t bit_count = 0;
    for (std::uint32_t rest = ranks; rest != 0 && bit_count < bits.size(); rest &= rest - 1) {
        bits[bit_count++] = rest & (0u - rest);
    }
    std::size_t count = 0;
    for (std::size_t a = 0; a < bit_count; ++a) {
        for (std::size_t b = a + 1; b < bit_count; ++b) {
            if (size == 2) {
                sets[count++] = bits[a] | bits[b];
                continue;
            }
            for (std::size_t c = b + 1; c < bit_count; ++c) {
                sets[count++] = bits[a] | bits[b] | bits[c];
            }
        }
    }
    return count;
}

// The board's part of omaha: the rows of its ten three-card subsets, and the ranks of the suit
// that three or more of its cards share, if any. Made once per board for every hand.
struct omaha_board {
    std::array<std::uint16_t, 10> rows{};
    bool has_flush_suit = false;
    unsigned flush_suit = 0;
    std::uint32_t suited_ranks = 0;
};

// `key` is either kind of key of the board's cards: both count the suits alike.
inline omaha_board omaha_board_of(ranking_tables const& tables, card_code const* board,
                                  std::uint64_t key, std::uint64_t suit_ranks) {
    omaha_board result;
    std::array<std::size_t, 5> ranks{};
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        ranks[i] = index_of(board[i]) / 4;
    }
    std::size_t row = 0;
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = a + 1; b < 4; ++b) {
            for (std::size_t c = b + 1; c < 5; ++c) {
                result.rows[row++] = tables.triple_rows[(ranks[a] * 13 + ranks[b]) * 13 + ranks[c]];
            }
        }
    }
    std::uint32_t const suits = suits_held(key, 3);
    if (suits != 0) {
        result.has_flush_suit = true;
        result.flush_suit = static_cast<unsigned>(__builtin_ctz(suits)) / 4;
        result.suited_ranks = ranks_of_suit(suit_ranks, result.flush_suit);
    }
    return result;
}

// The hole's part of omaha: the columns of its two-card subsets and its ranks by suit.
template <std::size_t HoleCount>
struct omaha_hole {
    std::array<std::uint8_t, HoleCount*(HoleCount - 1) / 2> columns{};
    std::uint64_t suit_ranks = 0;
};

template <std::size_t HoleCount>
omaha_hole<HoleCount> omaha_hole_of(ranking_tables const& tables, card_code const* hole,
                                    std::uint64_t suit_ranks) {
    omaha_hole<HoleCount> result;
    std::size_t column = 0;
    for (std::size_t a = 0; a < HoleCount; ++a) {
        for (std::size_t b = a + 1; b < HoleCount; ++b) {
            result.columns[column++] =
                tables.pair_columns[index_of(hole[a]) / 4 * 13 + index_of(hole[b]) / 4];
        }
    }
    result.suit_ranks = suit_ranks;
    return result;
}

// Every two suited hole cards with every three board cards of their suit: the flushes.
inline cost_type best_omaha_flush(ranking_tables const& tables, std::uint32_t hole_ranks,
                                  std::uint32_t board_ranks) {
    std::array<std::uint32_t, 10> pairs;
    std::array<std::uint32_t, 10> triples;
    std::size_t const pair_count = subsets_of(hole_ranks, 2, pairs);
    std::size_t const triple_count = subsets_of(board_ranks, 3, triples);
    cost_type best = 0;
    for (std::size_t p = 0; p < pair_count; ++p) {
        for (std::size_t t = 0; t < triple_count; ++t) {
            best = std::max(best, tables.flush_costs[pairs[p] | triples[t]]);
        }
    }
    return best;
}

template <std::size_t HoleCount>
cost_type best_omaha_cost(ranking_tables const& tables, omaha_board const& board,
                          omaha_hole<HoleCount> const& hole) {
    // One running best per hole pair: independent chains of comparisons instead of one long
    // chain through all 60 or 100 of them.
    std::array<cost_type, HoleCount*(HoleCount - 1) / 2> best_of_pair{};
    std::uint16_t const* const costs = tables.pair_and_triple_costs.data();
    for (std::uint16_t const row : board.rows) {
        for (std::size_t pair = 0; pair < best_of_pair.size(); ++pair) {
            best_of_pair[pair] = std::max(best_of_pair[pair], costs[row + hole.columns[pair]]);
        }
    }
    cost_type best = *std::max_element(best_of_pair.begin(), best_of_pair.end());
    if (board.has_flush_suit) {
        std::uint32_t const hole_ranks = ranks_of_suit(hole.suit_ranks, board.flush_suit);
        if ((hole_ranks & (hole_ranks - 1)) != 0) {
            best = std::max(best, best_omaha_flush(tables, hole_ranks, board.suited_ranks));
        }
    }
    return best;
}

}  // namespace poker::holdem_ledger::detail
