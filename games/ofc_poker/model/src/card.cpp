#include <pineapple_ledger/card.h>

#include <string>

#include <database/settings.h>

namespace ofc_poker::pineapple_ledger {

namespace {

// Read at each construction: the session may set the folder after the library loads.
std::string template_file() {
    return vantorin::database::xml_path + "/" + "ofc_poker_card.xml";
}

}  // namespace

card::card() : protocol::serializer(template_file()) {
    register_properties();
}

card::card(suit_type suit, rank_type rank)
    : protocol::serializer(template_file()), suit(suit), rank(rank) {
    register_properties();
}

card::card(card const& other)
    : protocol::serializer(other), suit(other.suit), rank(other.rank), is_closed(other.is_closed) {
    register_properties();
}

card& card::operator=(card const& other) {
    protocol::serializer::operator=(other);
    suit = other.suit;
    rank = other.rank;
    is_closed = other.is_closed;
    return *this;
}

card::~card() = default;

bool card::operator==(card const& other) const {
    return suit == other.suit && rank == other.rank;
}

bool card::operator!=(card const& other) const {
    return !(*this == other);
}

bool card::is_null() const {
    return suit == max_suit_type || rank == max_rank_type;
}

void card::register_properties() {
    add_property("suit", &suit);
    add_property("rank", &rank);
    add_property("is_closed", &is_closed);
}

}  // namespace ofc_poker::pineapple_ledger
