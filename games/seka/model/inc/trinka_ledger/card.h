#pragma once

#include <cstdint>
#include <string>

#include <protocol/serializer.h>

namespace seka::trinka_ledger {

// A seka card: suit, rank and whether it lies face down. The null card (suit
// max_suit_type or rank max_rank_type) stands for a card the player may not see.
//
// A record: it serializes as "suit", "rank" and "is_closed", all unsigned numbers, and
// every card, a copy included, registers these properties over its own fields.
// Assignment copies the fields and keeps the properties the target has.
class card : public protocol::serializer {
public:
    // Stored and sent as numbers: the values are fixed.
    enum suit_type : std::int32_t {
        spade = 0,
        club = 1,
        diamond = 2,
        heart = 3,
        max_suit_type = 4,
    };

    // Seka plays ten to ace and the joker; lower numbers name no seka rank.
    enum rank_type : std::int32_t {
        ten = 8,
        jack = 9,
        queen = 10,
        king = 11,
        ace = 12,
        joker = 13,
        max_rank_type = 14,
    };

    // Indexed by the suit, and by the rank minus ten's number.
    static char const* const suit_type_string[5];
    static char const* const rank_type_string[7];

    // The null card, closed.
    card();
    // That card, closed.
    card(suit_type suit, rank_type rank);
    card(card const& other);
    card& operator=(card const& other);
    ~card() override;

    bool is_null() const;
    // "[heart, ace]"; a suit or rank outside the tables reads as "unknown".
    std::string text() const;

    // Orders the highest rank first and, within a rank, heart, diamond, club, spade.
    bool operator<(card const& other) const;
    // Suit and rank only: whether the card is closed takes no part.
    bool operator==(card const& other) const;
    bool operator!=(card const& other) const;

    void register_properties();

    suit_type suit = max_suit_type;
    rank_type rank = max_rank_type;
    bool is_closed = true;

private:
    unsigned get_closed_number() const;
    void set_closed_number(unsigned closed);
};

}  // namespace seka::trinka_ledger
