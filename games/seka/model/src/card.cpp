/*
 * Describes a playing card: its fields for serialization, its text and its order among cards, the
 * last two handed to games::kit helpers.
 */
#include <trinka_ledger/card.h>

#include <protocol/property_method.h>

namespace seka::trinka_ledger {

char const* const card::rank_type_string[7] = {"ten", "jack",  "queen",        "king",
                                               "ace", "joker", "max_rank_type"};

void card_fields::register_fields(protocol::serializer& record) {
    record.add_property("suit", &suit);
    record.add_property("rank", &rank);
    // The flag travels as a number through the two methods below: an incoming 2 closes the card
    // and is given back as 1.
    record.create_property(
        "is_closed", new protocol::property_method<card_fields, unsigned>(
                         protocol::property::uinteger_type, "is_closed", this,
                         &card_fields::get_closed_number, &card_fields::set_closed_number, true));
}

unsigned card_fields::get_closed_number() const {
    return is_closed ? 1U : 0U;
}

void card_fields::set_closed_number(unsigned closed) {
    is_closed = closed != 0;
}

card::card(suit_type suit, rank_type rank) {
    this->suit = suit;
    this->rank = rank;
}

std::string card::text() const {
    // The name table begins at ten, so ten is subtracted from the rank: an ace, 12, less 8 gives
    // entry 4.
    return games::kit::card_text(
        games::kit::name_at(suit_type_string, suit),
        games::kit::name_at(rank_type_string, static_cast<long long>(rank) - ten));
}

bool card::operator<(card const& other) const {
    return games::kit::ranks_before(*this, other);
}

}  // namespace seka::trinka_ledger
