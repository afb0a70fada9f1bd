#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>

#include <holdem_ledger/card_code.h>

namespace poker::holdem_ledger::testing {

// "As" is the ace of spades: ranks 2-9, T, J, Q, K, A; suits s, c, d, h. Anything else
// reads as invalid_card_code.
inline card_code card_from_text(std::string const& text) {
    static char const ranks[] = "23456789TJQKA";
    static char const suits[] = "scdh";
    if (text.size() != 2 || text[0] == '\0' || text[1] == '\0') {
        return invalid_card_code;
    }
    char const* rank = std::strchr(ranks, text[0]);
    char const* suit = std::strchr(suits, text[1]);
    if (rank == nullptr || suit == nullptr) {
        return invalid_card_code;
    }
    return make_card_code(static_cast<card_values::rank_type>(rank - ranks),
                          static_cast<card_values::suit_type>(suit - suits));
}

// The codes of N cards written apart by spaces, as "As Kd 7c 7h 2s".
template <std::size_t N>
std::array<card_code, N> cards_from_text(std::string const& text) {
    std::array<card_code, N> cards;
    cards.fill(invalid_card_code);
    std::istringstream words(text);
    std::string word;
    for (std::size_t i = 0; i < N && words >> word; ++i) {
        cards[i] = card_from_text(word);
    }
    return cards;
}

inline std::array<card_code, 5> hand_from_text(std::string const& text) {
    return cards_from_text<5>(text);
}

}  // namespace poker::holdem_ledger::testing
