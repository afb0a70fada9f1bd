#pragma once

#include <cstdint>

#include <holdem_ledger/combination_cost_storage.h>

namespace poker::holdem_ledger {

namespace detail {

constexpr std::uint32_t rank_bit(int rank) {
    return 1u << rank;
}

// A rank's weight: the rank's binary digits read as ternary digits (0, 1, 3, 4, 9, ... 36).
// No three weights form an arithmetic progression, so within one set of ranks the weight
// sum of five cards tells which ranks are doubled or tripled: two pair x, y never weighs
// what trips z weigh, since g(x) + g(y) = 2 g(z) would be such a progression.
constexpr std::uint32_t rank_weight(int rank) {
    std::uint32_t weight = 0;
    std::uint32_t digit = 1;
    for (int bits = rank; bits != 0; bits >>= 1, digit *= 3) {
        weight += static_cast<std::uint32_t>(bits & 1) * digit;
    }
    return weight;
}

constexpr std::uint32_t all_suits = 0xF;

}  // namespace detail

// What the look-up needs of a set of cards, combined card by card: the ranks present, the
// suits that every card shares and the sum of the rank weights.
struct combination_cost_storage::hand_words {
    std::uint32_t ranks = 0;
    std::uint32_t common_suits = detail::all_suits;
    std::uint32_t weight = 0;

    hand_words operator+(hand_words const& other) const {
        return {ranks | other.ranks, common_suits & other.common_suits, weight + other.weight};
    }
};

inline std::size_t combination_cost_storage::non_flush_slot(hand_words const& hand) const {
    return (m_rank_set_offsets[hand.ranks] + hand.weight) & (non_flush_capacity - 1);
}

}  // namespace poker::holdem_ledger
