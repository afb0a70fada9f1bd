#pragma once

#include <array>
#include <vector>

#include <holdem_ledger/card_code.h>
#include <holdem_ledger/combination.h>
#include <holdem_ledger/types.h>

namespace poker::holdem_ledger::testing {

// The rules of the two decks, written plainly from the rules of poker, to check the
// storages against.
struct deck_rules {
    card_values::rank_type lowest_rank;
    // The categories from the weakest up.
    std::array<combination::type, 9> ranking;
};

deck_rules const& full_deck_rules();
deck_rules const& short_deck_rules();

// Every card of the deck, lowest rank first.
std::vector<card_code> deck_cards(deck_rules const& rules);

// The strength of five distinct cards of the deck: the category's place in the deck's
// ranking, then the ranks that break ties, most significant first. Hands tie exactly when
// their strengths are equal, and the stronger hand has the greater strength.
using strength = std::array<int, 6>;
strength reference_strength(std::array<card_code, 5> const& hand, deck_rules const& rules);
combination::type reference_type(std::array<card_code, 5> const& hand, deck_rules const& rules);

}  // namespace poker::holdem_ledger::testing
