#pragma once

#include <cstdint>

#include <game_kit/card.h>
#include <game_kit/record.h>
#include <game_kit/suits.h>

namespace ofc_poker::pineapple_ledger {

// The numbering of an open-face card's suit and rank. Stored and sent as numbers: the
// values are fixed.
struct card_values : games::kit::four_suits {
    enum rank_type : std::uint32_t {
        two = 0,
        three = 1,
        four = 2,
        five = 3,
        six = 4,
        seven = 5,
        eight = 6,
        nine = 7,
        ten = 8,
        jack = 9,
        queen = 10,
        king = 11,
        ace = 12,
        max_rank_type = 13,
    };
};

// The fields of the open-face card record, on "ofc_poker_card.xml".
struct card_fields : games::kit::card_fields<card_values> {
    static constexpr char const* template_name = "ofc_poker_card.xml";
};

// A playing card of the open-face model: suit, rank and a closed flag. The model never
// ranks cards: it stores them, compares them for identity and moves them. The null card
// (suit max_suit_type or rank max_rank_type; either alone makes a card null) fills an
// empty card place.
//
// A record: it serializes as "suit", "rank" (both unsigned) and "is_closed", and every
// card, a copy included, registers these properties over its own fields. Assignment
// copies the fields and keeps the properties the target has. Equality takes suit and
// rank only.
class card : public games::kit::record<card_fields> {
public:
    // The null card, closed.
    card() = default;
    // That card, closed.
    card(suit_type suit, rank_type rank);
};

}  // namespace ofc_poker::pineapple_ledger
