#include <trinka_ledger/card.h>

#include <database/settings.h>
#include <protocol/property_method.h>

namespace seka::trinka_ledger {

namespace {

std::string template_file() {
    return vantorin::database::xml_path + "/" + "card.xml";
}

// Cards come from the server, so a value may lie outside its table.
template <std::size_t Size>
char const* text_at(char const* const (&texts)[Size], long long index) {
    if (index < 0 || index >= static_cast<long long>(Size)) {
        return "unknown";
    }
    return texts[index];
}

}  // namespace

char const* const card::suit_type_string[5] = {"spade", "club", "diamond", "heart",
                                               "max_suit_type"};

char const* const card::rank_type_string[7] = {"ten", "jack",  "queen",        "king",
                                               "ace", "joker", "max_rank_type"};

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

void card::register_properties() {
    add_property("suit", &suit);
    add_property("rank", &rank);
    // The flag travels as an unsigned number, 1 or 0, like suit and rank.
    create_property("is_closed", new protocol::property_method<card, unsigned>(
                                     protocol::property::uinteger_type, "is_closed", this,
                                     &card::get_closed_number, &card::set_closed_number, true));
}

unsigned card::get_closed_number() const {
    return is_closed ? 1U : 0U;
}

void card::set_closed_number(unsigned closed) {
    is_closed = closed != 0;
}

bool card::is_null() const {
    return suit == max_suit_type || rank == max_rank_type;
}

std::string card::text() const {
    return std::string("[") + text_at(suit_type_string, suit) + ", " +
           text_at(rank_type_string, static_cast<long long>(rank) - ten) + "]";
}

bool card::operator<(card const& other) const {
    if (rank != other.rank) {
        return rank > other.rank;
    }
    return suit > other.suit;
}

bool card::operator==(card const& other) const {
    return suit == other.suit && rank == other.rank;
}

bool card::operator!=(card const& other) const {
    return !(*this == other);
}

}  // namespace seka::trinka_ledger
