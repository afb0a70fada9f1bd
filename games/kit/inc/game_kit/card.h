#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <protocol/serializer.h>

// What the card records of the games share: their fields and how they travel, the null
// card, identity, the order of poker-like hands and the card's text.
namespace games::kit {

// The names of the suits in a card's text, by the suit's number; the last one names the
// null card's suit.
inline constexpr char const* suit_names[5] = {"spade", "club", "diamond", "heart", "max_suit_type"};

// The name at `index` of a table of names, "unknown" outside it: cards come from the
// server, so a value may lie outside its table.
template <std::size_t Size>
char const* name_at(char const* const (&names)[Size], long long index) {
    if (index < 0 || index >= static_cast<long long>(Size)) {
        return "unknown";
    }
    return names[index];
}

// "[<suit>, <rank>]".
std::string card_text(char const* suit, char const* rank);

// The fields of a game's card record: its suit and rank, numbered as Numbering says (its
// suit_type and rank_type, whose max_suit_type and max_rank_type stand for a card not
// seen), and whether the card lies face down. A new card is the null card, closed. The
// fields travel as "suit", "rank" (both unsigned) and "is_closed", a boolean.
template <typename Numbering>
struct card_fields : Numbering {
    typename Numbering::suit_type suit = Numbering::max_suit_type;
    typename Numbering::rank_type rank = Numbering::max_rank_type;
    bool is_closed = true;

    void register_fields(protocol::serializer& record) {
        record.add_property("suit", &suit);
        record.add_property("rank", &rank);
        record.add_property("is_closed", &is_closed);
    }

    // Either the suit or the rank alone makes a card null.
    bool is_null() const {
        return suit == Numbering::max_suit_type || rank == Numbering::max_rank_type;
    }
    // Suit and rank only: whether the card is closed takes no part.
    bool operator==(card_fields const& other) const {
        return suit == other.suit && rank == other.rank;
    }
    bool operator!=(card_fields const& other) const { return !(*this == other); }
};

// The order of the poker-like games' cards: the highest rank first and, within a rank,
// heart, diamond, club, spade. Suits compare as signed numbers, whatever their type.
template <typename Card>
bool ranks_before(Card const& card, Card const& other) {
    if (card.rank != other.rank) {
        return card.rank > other.rank;
    }
    return static_cast<std::int32_t>(card.suit) > static_cast<std::int32_t>(other.suit);
}

}  // namespace games::kit
