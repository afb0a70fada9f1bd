#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <trinka_ledger/card.h>

namespace seka::trinka_ledger {

// Lets test failures show cards as "[heart, ace]".
inline void PrintTo(card const& playing_card, std::ostream* out) {
    *out << playing_card.text();
}

namespace testing {

// "Ah" is the ace of hearts: rank T, J, Q, K or A, then suit s, c, d or h. "X" is the
// deck's joker (club joker); anything else ("??") is the null card.
inline card card_of(std::string const& text) {
    if (text == "X") {
        return card(card::club, card::joker);
    }
    std::string const ranks = "TJQKA";
    std::string const suits = "scdh";
    if (text.size() != 2 || ranks.find(text[0]) == std::string::npos ||
        suits.find(text[1]) == std::string::npos) {
        return card();
    }
    return card(static_cast<card::suit_type>(suits.find(text[1])),
                static_cast<card::rank_type>(card::ten + ranks.find(text[0])));
}

// Cards written apart by spaces, as "As Kd X".
inline std::vector<card> cards_of(std::string const& text) {
    std::vector<card> cards;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        cards.push_back(card_of(word));
    }
    return cards;
}

inline card open_card(std::string const& text) {
    card shown = card_of(text);
    shown.is_closed = false;
    return shown;
}

}  // namespace testing

}  // namespace seka::trinka_ledger
