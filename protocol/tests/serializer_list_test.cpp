/*
 * Checks how list properties are written to JSON, read back over existing contents, and put back
 * when a read is refused. Most tests start from the same filled ledger, feed bytes to deserialize,
 * and compare the result field by field, hand by hand. The hands matter because a seat shows all
 * its hands as one flat list, so two seats can give the same text and still hold their cards
 * differently.
 */
#include <protocol/serializer.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "list_support.h"
#include "records.h"

using namespace test_lists;
using test_records::card;
using test_records::hand_seat;
using test_records::ledger;

namespace {

// The JSON of one card, for example {"suit":"2","rank":"0","is_closed":"1"} for two, the same form
// an element has inside a list.
std::string card_text(card const& value) {
    return value.serialize(protocol::utilities::json);
}

// {"cards":[<cards>]}
globals::byte_array cards_text(std::vector<card> const& cards) {
    std::string text = R"({"cards":[)";
    for (std::size_t index = 0; index < cards.size(); ++index) {
        // The comma goes before each card except the first, so an empty vector gives {"cards":[]}.
        text += (index > 0 ? "," : "") + card_text(cards[index]);
    }
    return globals::byte_array(text + "]}");
}

// {"positions":["1","1",...]} with `count` elements.
globals::byte_array positions_text(std::size_t count, std::string const& label) {
    // The label is placed after the list, so a label that was read proves that reading went on
    // past the last element.
    std::string text = R"({"positions":[)";
    for (std::size_t index = 0; index < count; ++index) {
        text += index > 0 ? R"(,"1")" : R"("1")";
    }
    return globals::byte_array(text + R"(],"label":")" + label + R"("})");
}

ledger filled() {
    ledger object;
    object.values = {0.5, -2.0};
    object.positions = {1, 3};
    object.deck = {ace};
    object.seats.resize(1);
    // The empty hand in the middle leaves no trace in the written text, so only a comparison of
    // hands can tell whether it survived.
    object.seats[0].cards.get_list() = {{two}, {}, {three}};
    object.seats[0].bet = 1.5;
    object.label = "x";
    return object;
}

// Compares seats by their hands rather than by their flat cards, so {{two}, {three}} and {{two,
// three}} count as different.
void expect_same(ledger const& a, ledger const& b) {
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.deck, b.deck);
    // Stops this helper when the sizes differ, since the loop indexes both vectors.
    ASSERT_EQ(a.seats.size(), b.seats.size());
    for (std::size_t index = 0; index < a.seats.size(); ++index) {
        EXPECT_EQ(hands_of(a.seats[index]), hands_of(b.seats[index]));
        EXPECT_EQ(a.seats[index].bet, b.seats[index].bet);
    }
    EXPECT_EQ(a.label, b.label);
}

}  // namespace

TEST(SerializerLists, AListIsWrittenAsAnArrayOfElementValues) {
    // Numbers are written as quoted text, -2.0 as "-2", and flags as "0" or "1". The three hands
    // of the seat come out as one array of two cards.
    EXPECT_EQ(filled().serialize(protocol::utilities::json),
              globals::byte_array(
                  R"({"values":["0.5","-2"],"positions":["1","3"],)"
                  R"("deck":[{"suit":"1","rank":"12","is_closed":"0"}],)"
                  R"("seats":[{"cards":[{"suit":"2","rank":"0","is_closed":"1"},)"
                  R"({"suit":"3","rank":"1","is_closed":"0"}],"bet":"1.5"}],"label":"x"})"));
    // Empty lists are written as [] and not left out.
    EXPECT_EQ(
        ledger().serialize(protocol::utilities::json),
        globals::byte_array(R"({"values":[],"positions":[],"deck":[],"seats":[],"label":""})"));
}

// An object that already has the hands keeps their shape; a fresh one gathers the
// cards in one hand.
TEST(SerializerLists, ARoundTripKeepsTheHandsOfAnObjectThatHasThem) {
    ledger const original = filled();
    globals::byte_array bytes = original.serialize(protocol::utilities::json);

    ledger same_shape = filled();
    // Three values against the two in the bytes, so the read has to drop the surplus one.
    same_shape.values = {9.0, 9.0, 9.0};
    // Same shape, other cards: two and three overwrite the fours in place, and the walk passes
    // over the empty hand.
    same_shape.seats[0].cards.get_list() = {{four}, {}, {four}};
    ASSERT_TRUE(same_shape.deserialize(bytes));
    expect_same(same_shape, original);

    ledger fresh;
    ASSERT_TRUE(fresh.deserialize(bytes));
    ASSERT_EQ(fresh.seats.size(), 1u);
    EXPECT_EQ(hands_of(fresh.seats[0]), (hands{{two, three}}));
    // The text matches although the hands differ, because the split into hands is not written.
    EXPECT_EQ(fresh.serialize(protocol::utilities::json), bytes);
}

TEST(SerializerLists, ReadingOverridesAddsAndPopsWithinTheHands) {
    struct reading_case {
        char const* name;
        std::vector<card> read;
        hands after;
    };
    // Each row starts from {{ace, two}, {}, {three}}, which is three places in a row. Four cards
    // fill those places and the fourth is appended to the last hand; two cards fill the first hand
    // and three is popped. The hands themselves remain, even when no card is left.
    reading_case const cases[] = {
        {"as many cards", {four, three, two}, {{four, three}, {}, {two}}},
        {"fewer cards pop from the last hand first", {four, three}, {{four, three}, {}, {}}},
        {"more cards go to the last hand",
         {four, three, two, ace},
         {{four, three}, {}, {two, ace}}},
        {"no cards leave the hands empty", {}, {{}, {}, {}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        hand_seat seat;
        seat.cards.get_list() = {{ace, two}, {}, {three}};
        globals::byte_array bytes = cards_text(c.read);
        ASSERT_TRUE(seat.deserialize(bytes));
        EXPECT_EQ(hands_of(seat), c.after);
    }
}

// Null leaves a list untouched and the read succeeds, whereas an empty array empties the list.
TEST(SerializerLists, ANullListIsKept) {
    ledger object = filled();
    globals::byte_array bytes(R"({"deck":null,"values":null})");
    ASSERT_TRUE(object.deserialize(bytes));
    expect_same(object, filled());
}

TEST(SerializerLists, RefusedListsLeaveTheObjectAsItWas) {
    struct refusal_case {
        char const* name;
        char const* text;
    };
    // Each row begins with a readable label, so the check for "x" shows that a field read before
    // the refusal is restored. 4294967296 is one more than a 32-bit unsigned number can hold.
    // Where three values precede the bad card, putting back must also shrink that list to its two
    // old values.
    refusal_case const cases[] = {
        {"not an array", R"({"label":"y","values":"0.5"})"},
        {"an element of the wrong kind", R"({"label":"y","deck":[[]]})"},
        {"a null element", R"({"label":"y","positions":["1",null]})"},
        {"a number out of range", R"({"label":"y","positions":["4294967296"]})"},
        {"a fraction for an unsigned number", R"({"label":"y","positions":[1.5]})"},
        {"an element whose field is unreadable",
         R"({"label":"y","values":["1","2","3"],"deck":[{"rank":"1"},{"rank":"two"}]})"},
        {"a hand card whose field is unreadable",
         R"({"label":"y","seats":[{"cards":[{"suit":"1"},{"suit":"x"}]}]})"},
        {"a non-finite real", R"({"label":"y","values":["1","-inf"]})"},
        {"a repeated name in an element", R"({"label":"y","deck":[{"rank":"1","rank":"2"}]})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ledger object = filled();
        globals::byte_array bytes(c.text);
        EXPECT_FALSE(object.deserialize(bytes));
        expect_same(object, filled());
    }
}

// A refusal found deep in the input comes after earlier lists have already been
// read; putting them back must restore the hands exactly, not just their cards.
TEST(SerializerLists, ARefusedReadPutsBackTheHandsOfEveryList) {
    // Adds a second seat with two hands of one card each. Putting its cards back into a fresh seat
    // would gather them as {{four, five}}, which the comparison by hands would catch.
    auto const with_two_seats = [] {
        ledger object = filled();
        object.seats.resize(2);
        object.seats[1].cards.get_list() = {{four}, {five}};
        return object;
    };
    ledger const original = with_two_seats();

    struct refusal_case {
        char const* name;
        char const* text;
    };
    // The first row has one seat against the object's two, so the second seat must survive with
    // both hands. In the other rows the first seat's cards are given as an empty array before the
    // fault in the second seat, so its three hands must come back filled.
    refusal_case const cases[] = {
        {"a later seat is dropped", R"({"seats":[{"cards":[{"suit":"x"}]}]})"},
        {"a seat's hands are emptied", R"({"seats":[{"cards":[]},{"cards":[{"rank":"x"}]}]})"},
        {"a later seat's bet is not finite",
         R"({"values":[],"deck":[],"seats":[{"cards":[]},{"bet":"nan"}]})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ledger object = with_two_seats();
        globals::byte_array bytes(c.text);
        EXPECT_FALSE(object.deserialize(bytes));
        expect_same(object, original);
    }
}

// Counts from outside bytes never drive an unbounded list: past 65,536 elements
// the whole object is refused before anything is read.
TEST(SerializerLists, AListOfMoreThan65536ElementsIsRefused) {
    ledger object = filled();
    // One element over the limit, with each element valid by itself, so only the count can cause
    // the refusal.
    globals::byte_array too_long = positions_text(65537, "y");
    EXPECT_FALSE(object.deserialize(too_long));
    expect_same(object, filled());

    // Exactly at the limit, read into the same object, whose two positions grow to 65,536.
    globals::byte_array longest = positions_text(65536, "y");
    ASSERT_TRUE(object.deserialize(longest));
    EXPECT_EQ(object.positions, std::vector<unsigned>(65536, 1));
    EXPECT_EQ(object.label, "y");
}
