#include <holdem_ledger/card.h>

#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>
#include <globals/serializable_nested_collection.h>
#include <protocol/collection.h>
#include <protocol/iterator.h>
#include <protocol/serializer.h>

#include "playing_cards.h"
#include "trace_recording.h"

using poker::holdem_ledger::card;
using poker::holdem_ledger::testing::card_of;
using poker::holdem_ledger::testing::cards_of;

namespace {

using nested_cards = globals::serializable_nested_collection<std::list<std::vector<card>>>;
using shape = std::vector<std::vector<card>>;

auto const json = protocol::utilities::json;

// A seat's hands as the board seat keeps them: the last hand is the current one,
// and the list property "cards" walks the cards of all hands as one list.
struct seat_hands : protocol::serializer {
    seat_hands() : protocol::serializer("seat_hands.xml") {
        add_collection("cards", &nested_cards::begin, &nested_cards::end, &seat_hands::get_cards,
                       true);
    }
    explicit seat_hands(shape const& hands) : seat_hands() {
        cards.get_list().assign(hands.begin(), hands.end());
    }
    seat_hands(seat_hands const&) = delete;
    seat_hands& operator=(seat_hands const&) = delete;

    nested_cards* get_cards() { return &cards; }

    protocol::accessor_base& list() {
        return *static_cast<protocol::collection&>(*properties().front().second).get_accessor();
    }

    nested_cards cards;
};

shape shape_of(seat_hands const& seat) {
    return shape(seat.cards.get_list().begin(), seat.cards.get_list().end());
}

card open(std::string const& text) {
    card shown = card_of(text);
    shown.is_closed = false;
    return shown;
}

// Suit and rank are numbered spade 0, club 1, diamond 2, heart 3 and two 0 to ace 12.
std::string const ace_of_spades = R"({"suit":"0","rank":"12","is_closed":"1"})";
std::string const king_of_diamonds = R"({"suit":"2","rank":"11","is_closed":"1"})";
std::string const seven_of_clubs = R"({"suit":"1","rank":"5","is_closed":"1"})";

using CardHands = poker::holdem_ledger::testing::RecordsTraces;

}  // namespace

TEST_F(CardHands, TheFlatViewSkipsEmptyHandsAndCountsAcrossThem) {
    seat_hands seat({{}, cards_of("As Kd"), {}, cards_of("7c")});
    EXPECT_EQ(seat.cards.size(), 3u);
    EXPECT_EQ(seat.list().get_size(), 3u);
    EXPECT_EQ(seat.serialize(json),
              globals::byte_array(R"({"cards":[)" + ace_of_spades + "," + king_of_diamonds + "," +
                                  seven_of_clubs + "]}"));
    EXPECT_EQ(seat.cards.at(2), card_of("7c"));
    try {
        seat.cards.at(3);
        FAIL() << "index 3 of 3 cards was read";
    } catch (std::out_of_range const& error) {
        EXPECT_STREQ(error.what(), "Out of range in serializable_nested_collection.");
    }

    // An assigned card keeps the properties over its own fields.
    seat.cards.at(1) = open("Qh");
    EXPECT_EQ(shape_of(seat), (shape{{}, cards_of("As Qh"), {}, cards_of("7c")}));
    EXPECT_EQ(seat.serialize(json),
              globals::byte_array(R"({"cards":[)" + ace_of_spades +
                                  R"(,{"suit":"3","rank":"10","is_closed":"0"},)" + seven_of_clubs +
                                  "]}"));
}

TEST_F(CardHands, HandsWithoutCardsAreAnEmptyListThatKeepsItsHands) {
    seat_hands seat({{}, {}, {}});
    EXPECT_EQ(seat.cards.size(), 0u);
    EXPECT_TRUE(seat.cards.begin() == seat.cards.end());
    EXPECT_EQ(seat.list().get_size(), 0u);
    EXPECT_EQ(seat.list().get_template_file(protocol::property::serializer_type), "__NULL__");
    EXPECT_THROW(seat.cards.at(0), std::out_of_range);

    globals::byte_array bytes = seat.serialize(json);
    EXPECT_EQ(bytes, globals::byte_array(R"({"cards":[]})"));
    ASSERT_TRUE(seat.deserialize(bytes));
    EXPECT_EQ(shape_of(seat), (shape{{}, {}, {}}));
}

// A push goes to the last hand only, a pop takes from the last hand holding a card;
// a pushed card is a copy that writes its own fields.
TEST_F(CardHands, PushAndPopKeepTheHands) {
    struct change_case {
        char const* name;
        shape before;
        char const* pushed;  // null: pop
        shape after;
    };
    change_case const cases[] = {
        {"a push without hands starts one", {}, "As", {cards_of("As")}},
        {"a second push joins that hand", {cards_of("As")}, "Kd", {cards_of("As Kd")}},
        {"a push fills an empty last hand",
         {cards_of("As Kd"), {}},
         "7c",
         {cards_of("As Kd"), cards_of("7c")}},
        {"a pop keeps the hand it empties", {cards_of("As Kd"), {}}, nullptr, {cards_of("As"), {}}},
        {"a pop without cards changes nothing", {{}, {}}, nullptr, {{}, {}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        seat_hands seat(c.before);
        if (c.pushed != nullptr) {
            seat.cards.push_back(card_of(c.pushed));
            card& pushed = seat.cards.at(seat.cards.size() - 1);
            EXPECT_EQ(pushed.serialize(json), card_of(c.pushed).serialize(json));
        } else {
            seat.cards.pop_back();
        }
        EXPECT_EQ(shape_of(seat), c.after);
    }
}

// Advancing the end starts over at the front; a front on an empty hand holds no card
// and is refused with an entry instead of being read.
TEST_F(CardHands, TheWrapStartsOverAtTheFirstCardAndNeverReadsAnEmptyHand) {
    seat_hands full({cards_of("As Kd"), cards_of("7c")});
    protocol::iterator wrapped = full.list().end(protocol::property::serializer_type);
    ++wrapped;
    EXPECT_TRUE(wrapped == full.list().begin(protocol::property::serializer_type));
    EXPECT_EQ(wrapped.get_value()->get_element_value(json, "first"),
              globals::byte_array(R"({"first":)" + ace_of_spades + "}"));

    seat_hands late({{}, cards_of("As")});
    protocol::iterator front = late.list().end(protocol::property::serializer_type);
    ++front;
    EXPECT_TRUE(front.get_value()->get_element_value(json, "").empty());
    EXPECT_EQ(take_entries(),
              std::vector<std::string>{"protocol/inc/protocol/iterator get_element_value"});
    ++front;
    EXPECT_TRUE(front == late.list().begin(protocol::property::serializer_type));
    EXPECT_FALSE(front.get_value()->get_element_value(json, "").empty());
}

// Reading overrides the cards the receiver holds, adds the rest to its last hand and
// pops the surplus from its last hands: the receiver's hands keep their shape.
TEST_F(CardHands, ARoundTripThroughTheSerializerKeepsTheHands) {
    seat_hands const sent({{open("As"), card_of("Kd")}, {}, {open("7c")}});
    globals::byte_array bytes = sent.serialize(json);

    struct receiver_case {
        char const* name;
        shape before;
        shape after;
    };
    receiver_case const cases[] = {
        {"the same shape", {cards_of("2h 2h"), {}, cards_of("2h")}, shape_of(sent)},
        {"more cards in more hands",
         {cards_of("2h"), cards_of("2h"), {}, cards_of("2h 2h")},
         {cards_of("As"), cards_of("Kd"), {}, cards_of("7c")}},
        {"no hands", {}, {cards_of("As Kd 7c")}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        seat_hands received(c.before);
        ASSERT_TRUE(received.deserialize(bytes));
        EXPECT_EQ(shape_of(received), c.after);
        EXPECT_EQ(received.serialize(json), bytes);
    }
}

// A card read without its flag: an added card starts as the closed null card, an
// overridden one keeps the flag it had.
TEST_F(CardHands, ACardReadWithoutItsFlagKeepsTheFlagItHad) {
    globals::byte_array bytes(R"({"cards":[{"suit":"3","rank":"12"}]})");

    seat_hands added;
    ASSERT_TRUE(added.deserialize(bytes));
    ASSERT_EQ(added.cards.size(), 1u);
    EXPECT_EQ(added.cards.at(0), card_of("Ah"));
    EXPECT_TRUE(added.cards.at(0).is_closed);

    seat_hands overridden({{open("2c")}});
    ASSERT_TRUE(overridden.deserialize(bytes));
    EXPECT_EQ(overridden.cards.at(0), card_of("Ah"));
    EXPECT_FALSE(overridden.cards.at(0).is_closed);
}
