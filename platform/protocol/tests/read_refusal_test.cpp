#include <protocol/read_refusal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <protocol/collection_wrapper.h>
#include <protocol/serializer.h>

namespace {

// A seat with a list of numbers; a board with a list of seats and a record.
struct seat : protocol::serializer {
    seat() : protocol::serializer("seat.xml") { register_properties(); }
    seat(seat const& other) : protocol::serializer(other), bet(other.bet), values(other.values) {
        register_properties();
    }
    seat& operator=(seat const& other) {
        protocol::serializer::operator=(other);
        bet = other.bet;
        values = other.values;
        return *this;
    }

    std::vector<int>* get_values() { return &values; }

    double bet = 0.0;
    std::vector<int> values;

private:
    void register_properties() {
        add_property("bet", &bet);
        create_property("values",
                        protocol::make_collection(protocol::property::integer_type, "values",
                                                  &std::vector<int>::begin, &std::vector<int>::end,
                                                  &seat::get_values, this, true)
                            .release());
    }
};

struct board : protocol::serializer {
    board() : protocol::serializer("board.xml") {
        add_property("pips", &pips);
        add_property("label", &label);
        add_property("dealer", &dealer);
        add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end,
                       &board::get_seats, true);
    }

    std::vector<seat>* get_seats() { return &seats; }

    int pips = 0;
    std::string label;
    seat dealer;
    std::vector<seat> seats;
};

// What a watch learns of a refused read of the bytes.
std::string refusal_of(std::string const& bytes) {
    board read;
    protocol::read_refusal_watch const watch;
    globals::byte_array text(bytes);
    EXPECT_FALSE(read.deserialize(text)) << bytes;
    return watch.describe();
}

}  // namespace

// The first value refused is named by its path from the object read, with what its
// property takes and what it was given.
TEST(ReadRefusal, NamesTheValueRefusedByItsPath) {
    struct refusal_case {
        char const* name;
        std::string bytes;
        std::string refusal;
    };
    refusal_case const cases[] = {
        {"text for a number", R"({"pips":"abc"})",
         "pips takes a whole number from -2147483648 to 2147483647, not \"abc\""},
        {"a fraction for a whole number", R"({"pips":1.5})",
         "pips takes a whole number from -2147483648 to 2147483647, not 1.5"},
        {"a number for a text", R"({"label":5})", "label takes a text, not 5"},
        {"a text for a record", R"({"dealer":"x"})", "dealer takes an object, not \"x\""},
        {"a value in a record", R"({"dealer":{"bet":"nan"}})",
         "dealer.bet takes a finite number, not \"nan\""},
        {"no list", R"({"seats":5})", "seats takes a list, not 5"},
        {"an element of a list", R"({"dealer":{"values":[1,"two"]}})",
         "dealer.values[1] takes a whole number from -2147483648 to 2147483647, not \"two\""},
        {"a value in a record of a list", R"({"seats":[{},{"values":[3,4,[]]}]})",
         "seats[1].values[2] takes a whole number from -2147483648 to 2147483647, not []"},
        {"the first of two refused", R"({"pips":true,"label":1})",
         "pips takes a whole number from -2147483648 to 2147483647, not true"},
        {"a long value cut", R"({"label":[")" + std::string(100, 'x') + R"("]})",
         "label takes a text, not [\"" + std::string(62, 'x') + "..."},
        // Qt writes control characters as JSON escapes, but DEL and the C1 controls as
        // they are; the message escapes those and keeps JSON's own escapes as they are.
        {"DEL, a C1 control and a backslash", R"({"pips":"\u007f\u0085\\"})",
         R"(pips takes a whole number from -2147483648 to 2147483647, not "\x7f\u0085\\")"},
        {"a long value cut before a character that would pass 64 bytes",
         R"({"label":[")" + std::string(61, 'x') + "\xC3\xA9\"]}",
         "label takes a text, not [\"" + std::string(61, 'x') + "..."},
        {"no JSON: nothing to name", "{", ""},
    };
    for (refusal_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal_of(c.bytes), c.refusal);
    }
}

// Only the innermost watch learns, and it learns nothing of a read that succeeds.
TEST(ReadRefusal, TheInnermostWatchLearns) {
    board read;
    protocol::read_refusal_watch const outer;
    {
        protocol::read_refusal_watch const inner;
        globals::byte_array refused(R"({"pips":"x"})");
        EXPECT_FALSE(read.deserialize(refused));
        EXPECT_EQ(inner.member(), "pips");
    }
    EXPECT_FALSE(outer.has_refusal());
    globals::byte_array taken(R"({"pips":"4","seats":[{"values":[1]}]})");
    EXPECT_TRUE(read.deserialize(taken));
    EXPECT_FALSE(outer.has_refusal());
    EXPECT_EQ(read.pips, 4);
    EXPECT_EQ(protocol::read_refusal_watch::innermost(), &outer);
}
