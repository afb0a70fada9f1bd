#pragma once

#include <string>

#include <globals/byte_array.h>
#include <globals/date_time.h>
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

}  // namespace test_records
