#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <holdem_ledger/card.h>

#include "card_text.h"

namespace poker::holdem_ledger {

// Lets test failures show cards as "[heart, ace]".
inline void PrintTo(card const& playing_card, std::ostream* out) {
    *out << playing_card.text();
}

namespace testing {

// "Ah" is the ace of hearts, as in card_text.h; anything else ("??") is the null card.
inline card card_of(std::string const& text) {
    card_code const code = card_from_text(text);
    if (code == invalid_card_code) {
        return card();
    }
    int const value = static_cast<int>(code);
    return card(static_cast<card::suit_type>(value % 4), static_cast<card::rank_type>(value / 4));
}

// Cards written apart by spaces, as "As Kd 7c".
inline std::vector<card> cards_of(std::string const& text) {
    std::vector<card> cards;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        cards.push_back(card_of(word));
    }
    return cards;
}

}  // namespace testing

}  // namespace poker::holdem_ledger
