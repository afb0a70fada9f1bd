#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace poker::holdem_ledger::detail {

// What the look-ups read of the cards: one 64-bit word per card code and kind, which the
// library's look-ups add up over the cards of a hand.
struct card_words {
    using by_code = std::array<std::uint64_t, 256>;

    // Bits 0-15 and 16-31: the rank pattern of the deck's lower and upper ranks, as a sum of
    // one number per card of a rank, chosen so that no two patterns of up to five cards sum
    // alike; bits 32-47: a 4-bit count per suit; bits 48-63: the rank's bit (two = bit 0).
    by_code five_card_keys{};
    // The same for up to seven cards, without the rank's bit.
    by_code seven_card_keys{};
    // The rank's bit in the 16-bit lane of the card's suit: summed over distinct cards it is
    // their union. A code that is no card of the deck has a poison bit instead.
    by_code suit_ranks{};
};

// The costs of the rank patterns (how many cards of each rank, suits left out) of one number
// of cards. A pattern's index is the entry of its upper ranks' part plus that of its lower
// ranks' part, each read by the part's key.
struct pattern_costs {
    // By the lower part's key: its place among the lower parts of as many cards.
    std::vector<std::uint16_t> lower_index;
    // By the upper part's key: where the patterns with that upper part begin.
    std::vector<std::uint16_t> upper_index;
    // By pattern index: the best cost of five of the pattern's cards, suits left out.
    std::vector<std::uint16_t> costs;
};

// The look-up tables of one deck's combination cost storage, built with the storage and only
// read afterwards.
struct ranking_tables {
    card_words cards;
    pattern_costs five_cards;
    pattern_costs seven_cards;
    // By the ranks of one suit: the best flush or straight flush of five of them; 0 below five.
    std::array<std::uint16_t, 8192> flush_costs{};
    // Omaha, suits left out: the best cost of two hole and three board cards is at the row of
    // the board's three ranks plus the column of the hole's two ranks; both are read by ranks
    // (13 * first + second, and so on), in any order.
    std::array<std::uint8_t, 13 * 13> pair_columns{};
    std::array<std::uint16_t, 13 * 13 * 13> triple_rows{};
    std::vector<std::uint16_t> pair_and_triple_costs;
    // By cost: the category.
    std::array<std::uint8_t, 7463> types_by_cost{};
};

}  // namespace poker::holdem_ledger::detail
