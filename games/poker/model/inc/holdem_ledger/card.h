#pragma once

#include <string>

#include <game_kit/card.h>
#include <game_kit/record.h>
#include <holdem_ledger/card_code.h>
#include <holdem_ledger/types.h>

namespace poker::holdem_ledger {

// The fields of the poker card record, on "card.xml".
struct card_fields : games::kit::card_fields<card_values> {
    static constexpr char const* template_name = "card.xml";
};

// A playing card of the poker model: suit, rank and whether the user interface shows it
// face down. The null card (suit max_suit_type or rank max_rank_type) stands for a card the
// client has not seen.
//
// A record: it serializes as "suit", "rank" (both unsigned) and "is_closed", and every card,
// a copy included, registers these properties over its own fields. Assignment copies the
// fields and keeps the properties the target has. Equality takes suit and rank only.
class card : public games::kit::record<card_fields> {
public:
    // Indexed by the suit, and by the rank plus one, so that low_ace reads the first text.
    static constexpr auto const& suit_type_string = games::kit::suit_names;
    static char const* const rank_type_string[15];

    // The null card, closed.
    card() = default;
    // That card, closed.
    card(suit_type suit, rank_type rank);

    // Makes this the null card, closed.
    void make_default();
    // "[spade, ace]"; a suit or rank outside the tables reads as "unknown".
    std::string text() const;

    // Orders the highest rank first and, within a rank, heart, diamond, club, spade.
    bool operator<(card const& other) const;
};

// The ranking tables' code of a card; invalid_card_code for the null card and for a rank or
// suit outside the deck.
inline card_code make_card_code(card const& playing_card) {
    return make_card_code(playing_card.rank, playing_card.suit);
}

}  // namespace poker::holdem_ledger
