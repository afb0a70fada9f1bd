#pragma once

#include <cstdint>
#include <string>

#include <game_kit/card.h>
#include <game_kit/record.h>

namespace seka::trinka_ledger {

// The numbering of a seka card's suit and rank. Stored and sent as numbers: the values
// are fixed.
struct card_values {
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
};

// The fields of the seka card record, on "card.xml". The flag travels as an unsigned
// number, 1 or 0, like suit and rank.
struct card_fields : games::kit::card_fields<card_values> {
    static constexpr char const* template_name = "card.xml";

    void register_fields(protocol::serializer& record);

private:
    unsigned get_closed_number() const;
    void set_closed_number(unsigned closed);
};

// A seka card: suit, rank and whether it lies face down. The null card (suit
// max_suit_type or rank max_rank_type) stands for a card the player may not see.
//
// A record: it serializes as "suit", "rank" and "is_closed", all unsigned numbers, and
// every card, a copy included, registers these properties over its own fields.
// Assignment copies the fields and keeps the properties the target has. Equality takes
// suit and rank only.
class card : public games::kit::record<card_fields> {
public:
    // Indexed by the suit, and by the rank minus ten's number.
    static constexpr auto const& suit_type_string = games::kit::suit_names;
    static char const* const rank_type_string[7];

    // The null card, closed.
    card() = default;
    // That card, closed.
    card(suit_type suit, rank_type rank);

    // "[heart, ace]"; a suit or rank outside the tables reads as "unknown".
    std::string text() const;

    // Orders the highest rank first and, within a rank, heart, diamond, club, spade.
    bool operator<(card const& other) const;
};

}  // namespace seka::trinka_ledger
