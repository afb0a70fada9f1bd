#pragma once

#include <cstdint>

namespace poker::holdem_ledger {

// The numbering of a poker card's suit and rank, shared by the card record and the
// hand-ranking tables. Stored and sent as numbers: the values are fixed.
struct card_values {
    enum suit_type : std::uint32_t {
        spade = 0,
        club = 1,
        diamond = 2,
        heart = 3,
        max_suit_type = 4,
    };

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
