#pragma once

#include <list>
#include <ostream>
#include <string>
#include <vector>

#include <globals/byte_array.h>
#include <globals/date_time.h>
#include <globals/serializable_nested_collection.h>
#include <protocol/collection_wrapper.h>
#include <protocol/serializer.h>

// Small records for the tests, built as the game models build theirs: a fresh
// serializer on the template, properties registered over the record's own fields.
namespace test_records {

struct card : protocol::serializer {
    card() : protocol::serializer("card.xml") { register_properties(); }
    card(unsigned suit, int rank, bool is_closed)
        : protocol::serializer("card.xml"), suit(suit), rank(rank), is_closed(is_closed) {
        register_properties();
    }
    card(card const& other)
        : protocol::serializer(other),
          suit(other.suit),
          rank(other.rank),
          is_closed(other.is_closed) {
        register_properties();
    }
    card& operator=(card const& other) {
        protocol::serializer::operator=(other);
        suit = other.suit;
        rank = other.rank;
        is_closed = other.is_closed;
        return *this;
    }
    bool operator==(card const& other) const {
        return suit == other.suit && rank == other.rank && is_closed == other.is_closed;
    }
    friend void PrintTo(card const& value, std::ostream* out) {
        *out << value.suit << '/' << value.rank << (value.is_closed ? " closed" : "");
    }

    unsigned suit = 0;
    int rank = 0;
    bool is_closed = false;

private:
    void register_properties() {
        add_property("suit", &suit);
        add_property("rank", &rank);
        add_property("is_closed", &is_closed);
    }
};

// One field of every value tag, and a record that holds a record.
struct everything : protocol::serializer {
    struct hand : protocol::serializer {
        hand() : protocol::serializer("hand.xml") {
            add_property("first", &first);
            add_property("label", &label);
        }
        card first;
        std::string label;
    };

    everything() : protocol::serializer("everything.xml") {
        add_property("flag", &flag);
        add_property("integer", &integer);
        add_property("linteger", &linteger);
        add_property("uinteger", &uinteger);
        add_property("ullinteger", &ullinteger);
        add_property("real", &real);
        add_property("text", &text);
        add_property("stream", &stream);
        add_property("moment", &moment);
        add_property("card", &single);
        add_property("hand", &held);
    }

    bool flag = false;
    int integer = 0;
    long long linteger = 0;
    unsigned uinteger = 0;
    unsigned long long ullinteger = 0;
    double real = 0.0;
    std::string text;
    globals::byte_array stream;
    globals::date_time moment;
    card single;
    hand held;
};

// Builds a list of numbers in line with its own tag (add_collection always uses 9).
template <typename Owner, typename Number>
void add_number_list(Owner* owner, std::string const& name, protocol::property::type tag,
                     std::vector<Number>* (Owner::*getter)()) {
    using list = std::vector<Number>;
    owner->create_property(
        name, protocol::make_collection(tag, name, &list::begin, &list::end, getter, owner, true)
                  .release());
}

using nested_cards = globals::serializable_nested_collection<std::list<std::vector<card>>>;

// A seat with hands of cards, kept as the board seat keeps them: the last hand is
// the current one, and the list property walks all hands as one list of cards.
struct hand_seat : protocol::serializer {
    hand_seat() : protocol::serializer("hand_seat.xml") { register_properties(); }
    hand_seat(hand_seat const& other)
        : protocol::serializer(other), cards(other.cards), bet(other.bet) {
        register_properties();
    }
    hand_seat& operator=(hand_seat const& other) {
        protocol::serializer::operator=(other);
        cards = other.cards;
        bet = other.bet;
        return *this;
    }

    nested_cards* get_cards() { return &cards; }

    nested_cards cards;
    double bet = 0.0;

private:
    void register_properties() {
        add_collection("cards", &nested_cards::begin, &nested_cards::end, &hand_seat::get_cards,
                       true);
        add_property("bet", &bet);
    }
};

// One list of each kind: reals and unsigned numbers built in line, records and
// records holding nested lists through add_collection.
struct ledger : protocol::serializer {
    ledger() : protocol::serializer("ledger.xml") {
        add_number_list(this, "values", protocol::property::real_type, &ledger::get_values);
        add_number_list(this, "positions", protocol::property::uinteger_type,
                        &ledger::get_positions);
        add_collection("deck", &std::vector<card>::begin, &std::vector<card>::end,
                       &ledger::get_deck, true);
        add_collection("seats", &std::vector<hand_seat>::begin, &std::vector<hand_seat>::end,
                       &ledger::get_seats, true);
        add_property("label", &label);
    }

    std::vector<double>* get_values() { return &values; }
    std::vector<unsigned>* get_positions() { return &positions; }
    std::vector<card>* get_deck() { return &deck; }
    std::vector<hand_seat>* get_seats() { return &seats; }

    std::vector<double> values;
    std::vector<unsigned> positions;
    std::vector<card> deck;
    std::vector<hand_seat> seats;
    std::string label;
};

}  // namespace test_records
