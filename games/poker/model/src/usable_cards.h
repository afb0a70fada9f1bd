#pragma once

#include <cstdint>
#include <vector>

#include <holdem_ledger/card.h>
#include <holdem_ledger/card_code.h>

namespace poker::holdem_ledger::detail {

constexpr card_values::rank_type lowest_rank(bool is_short_deck) {
    return is_short_deck ? card_values::six : card_values::two;
}

// Tells which cards may take part in a hand of one deck: open cards of the deck, each card
// once. Cards come from the server: a null card stands for a hidden one, and a rank or suit
// may lie outside the deck or repeat a card given before, which then stays out.
class usable_cards {
public:
    explicit usable_cards(bool is_short_deck) : m_lowest_rank(lowest_rank(is_short_deck)) {}

    // The code of each card, invalid_card_code for a card that may not take part.
    std::vector<card_code> codes_of(std::vector<card> const& cards) {
        std::vector<card_code> codes;
        codes.reserve(cards.size());
        for (card const& playing_card : cards) {
            codes.push_back(take(playing_card));
        }
        return codes;
    }

    // Whether every card given so far may take part.
    bool are_all_usable() const { return m_are_all_usable; }

private:
    card_code take(card const& playing_card) {
        card_code const code = make_card_code(playing_card);
        if (code != invalid_card_code && playing_card.rank >= m_lowest_rank) {
            std::uint64_t const bit = std::uint64_t{1} << static_cast<std::uint8_t>(code);
            if ((m_seen & bit) == 0) {
                m_seen |= bit;
                return code;
            }
        }
        m_are_all_usable = false;
        return invalid_card_code;
    }

    card_values::rank_type m_lowest_rank;
    std::uint64_t m_seen = 0;
    bool m_are_all_usable = true;
};

}  // namespace poker::holdem_ledger::detail
