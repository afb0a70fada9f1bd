#pragma once

#include <cstdint>

#include <protocol/serializer.h>

namespace ofc_poker::pineapple_ledger {

// A playing card of the open-face model: suit, rank and a closed flag. The model never
// ranks cards: it stores them, compares them for identity and moves them. The null card
// (suit max_suit_type or rank max_rank_type) fills an empty card place.
//
// A record: it serializes as "suit", "rank" (both unsigned) and "is_closed", and every
// card, a copy included, registers these properties over its own fields. Assignment
// copies the fields and keeps the properties the target has.
class card : public protocol::serializer {
public:
    // Stored and sent as numbers: the values are fixed.
    enum suit_type : std::uint32_t {
        spade = 0,
        club = 1,
        diamond = 2,
        heart = 3,
        max_suit_type = 4,
    };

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

    // The null card, closed.
    card();
    // That card, closed.
    card(suit_type suit, rank_type rank);
    card(card const& other);
    card& operator=(card const& other);
    ~card() override;

    // Suit and rank only: whether the card is closed takes no part.
    bool operator==(card const& other) const;
    bool operator!=(card const& other) const;

    // Either the suit or the rank alone makes a card null.
    bool is_null() const;

    void register_properties();

    suit_type suit = max_suit_type;
    rank_type rank = max_rank_type;
    bool is_closed = true;
};

}  // namespace ofc_poker::pineapple_ledger
