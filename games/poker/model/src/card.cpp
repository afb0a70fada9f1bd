#include <holdem_ledger/card.h>

#include <database/settings.h>

namespace poker::holdem_ledger {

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

char const* const card::rank_type_string[15] = {
    "low_ace", "two", "three", "four",  "five", "six", "seven",        "eight",
    "nine",    "ten", "jack",  "queen", "king", "ace", "max_rank_type"};

card::card() : protocol::serializer(template_file()) {
    register_properties();
}

card::card(suit_type suit, rank_type rank)
    : protocol::serializer(template_file()), suit(suit), rank(rank) {
    register_properties();
}

card::card(card const& other)
    : protocol::serializer(other),
      card_values(other),
      suit(other.suit),
      rank(other.rank),
      is_closed(other.is_closed) {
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
    add_property("is_closed", &is_closed);
}

bool card::is_null() const {
    return suit == max_suit_type || rank == max_rank_type;
}

void card::make_default() {
    suit = max_suit_type;
    rank = max_rank_type;
    is_closed = true;
}

std::string card::text() const {
    return std::string("[") + text_at(suit_type_string, suit) + ", " +
           text_at(rank_type_string, static_cast<long long>(rank) + 1) + "]";
}

bool card::operator<(card const& other) const {
    if (rank != other.rank) {
        return rank > other.rank;
    }
    return static_cast<std::int32_t>(suit) > static_cast<std::int32_t>(other.suit);
}

bool card::operator==(card const& other) const {
    return suit == other.suit && rank == other.rank;
}

bool card::operator!=(card const& other) const {
    return !(*this == other);
}

}  // namespace poker::holdem_ledger
