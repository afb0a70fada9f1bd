#pragma once

#include <cstdint>

#include <holdem_ledger/types.h>

namespace poker::holdem_ledger {

// A card as the ranking tables read it: rank * 4 + suit, from the two of spades (0) to the
// ace of hearts (51). Any other value, invalid_card_code among them, is no card; the
// look-ups check every code before they use it.
enum class card_code : std::uint8_t {};

constexpr card_code invalid_card_code{0xFF};
constexpr int card_code_count = 52;

// The code of an open card, or invalid_card_code for a null card or a rank or suit
// outside the deck (low_ace included: no card carries it).
constexpr card_code make_card_code(card_values::rank_type rank, card_values::suit_type suit) {
    if (rank < card_values::two || rank > card_values::ace || suit > card_values::heart) {
        return invalid_card_code;
    }
    return card_code(static_cast<std::uint8_t>(rank * 4 + static_cast<int>(suit)));
}

}  // namespace poker::holdem_ledger
