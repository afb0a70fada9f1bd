#pragma once

#include <cstdint>

#include <game_kit/suits.h>

namespace poker::holdem_ledger {

// The numbering of a poker card's suit and rank, shared by the card record and the
// hand-ranking tables. Stored and sent as numbers: the values are fixed.
struct card_values : games::kit::four_suits {
    // low_ace is the rank an ace takes when it plays below the deck's lowest rank;
    // no card of a deck carries it.
    enum rank_type : std::int32_t {
        low_ace = -1,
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

}  // namespace poker::holdem_ledger
