/*
 * Checks the seat and pot records of a board on their own, without a table: their defaults, their
 * JSON form, their copies and the packed number that describes a seat's hands. That number works
 * both ways: reading it packs the shape of the hands, and writing it adds, drops or resizes them.
 * It travels beside a flat list of cards, which is how a seat of two hands comes back in the same
 * shape.
 */
#include <holdem_ledger/board.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>

#include "playing_cards.h"
#include "trace_recording.h"

namespace {

using poker::holdem_ledger::board;
using poker::holdem_ledger::card;
using poker::holdem_ledger::testing::cards_of;

auto const json = protocol::utilities::json;

class BoardRecords : public poker::holdem_ledger::testing::RecordsTraces {};

// The number of cards of each hand, in order.
std::vector<std::size_t> shape_of(board::seat const& seat) {
    std::vector<std::size_t> shape;
    for (board::hand const& hand : seat.cards.get_list()) {
        shape.push_back(hand.size());
    }
    return shape;
}

// Each text becomes one hand, in order, so an empty list gives a seat without hands. The other
// fields keep their defaults.
board::seat seat_with(std::vector<std::string> const& hands) {
    board::seat made;
    for (std::string const& hand : hands) {
        made.cards.get_list().push_back(cards_of(hand));
    }
    return made;
}

}  // namespace

TEST_F(BoardRecords, ANewSeatAndPotHoldTheirDefaults) {
    board::seat const seat;
    EXPECT_EQ(seat.bet, 0.0);
    EXPECT_TRUE(seat.cards.get_list().empty());
    EXPECT_TRUE(seat.is_free);
    EXPECT_EQ(seat.card_state, 0u);
    EXPECT_EQ(seat.get_number_of_cards(), 0u);
    // Numbers and flags travel as text. The whole string is compared, so the order of the
    // properties is fixed too.
    EXPECT_EQ(seat.serialize(json).to_string(),
              R"({"cards":[],"bet":"0","is_free":"1","card_state":"0","number_of_cards":"0"})");
    EXPECT_EQ(seat.get_template_file(), vantorin::database::xml_path + "/poker_board_seat.xml");
    board::pot const pot;
    EXPECT_EQ(pot.serialize(json).to_string(), R"({"value":"0","positions":[],"bets":[]})");
    EXPECT_EQ(pot.get_template_file(), vantorin::database::xml_path + "/poker_pot.xml");
}

// Bits 0-4: the number of hands; from bit 5: the cards in each (the last, when read).
TEST_F(BoardRecords, PacksTheShapeOfTheHands) {
    struct shape_case {
        char const* name;
        std::vector<std::string> before;
        std::uint32_t written;
        std::vector<std::size_t> shape;
        std::uint32_t read;
    };
    // 66 is 2 + 2 * 32 and 97 is 1 + 3 * 32. Written as 32, the number means no hands of one card
    // and reads back as 0, since no hand is left to measure. The refused 53 leaves the single card
    // in place, which reads 1 + 32 = 33.
    shape_case const cases[] = {
        {"66 on a new seat: two hands of two", {}, 66, {2, 2}, 66},
        {"97 on two hands of two: one hand of three", {"As Kd", "2c 3c"}, 97, {3}, 97},
        {"32: no hands whatever the cards", {"As Kd", "2c 3c"}, 32, {}, 0},
        {"3 on a new seat: three empty hands", {}, 3, {0, 0, 0}, 3},
        {"98 as written", {}, 98, {3, 3}, 98},
        {"53 cards a hand are refused", {"As"}, (53u << 5) | 1u, {1}, 33},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        board::seat seat = seat_with(c.before);
        seat.set_number_of_cards(c.written);
        EXPECT_EQ(shape_of(seat), c.shape);
        EXPECT_EQ(seat.get_number_of_cards(), c.read);
    }
    board::seat kept = seat_with({"As Kd", "2c 3c"});
    // One hand of three from two hands of two: the second hand goes, the first keeps its cards and
    // gains a null one.
    kept.set_number_of_cards(97);
    EXPECT_EQ(kept.cards.get_list().front()[0], cards_of("As")[0]);
    EXPECT_EQ(kept.cards.get_list().front()[1], cards_of("Kd")[0]);
    EXPECT_TRUE(kept.cards.get_list().front()[2].is_null());
    // Hands of two and three read as 2 + 3 * 32 = 98, the same as two hands of three: unequal
    // sizes are lost in the packed number.
    EXPECT_EQ(seat_with({"As Kd", "2c 3c 4c"}).get_number_of_cards(), 98u);
    // The refused 53 is the only write in this test that leaves an entry.
    EXPECT_EQ(take_entries("board"), (std::vector<std::string>{"board set_number_of_cards"}));
}

TEST_F(BoardRecords, CopiesOwnTheirProperties) {
    board::seat source = seat_with({"As Kd"});
    source.bet = 4.0;
    source.card_state = 1;
    board::seat copy(source);
    globals::byte_array bytes(R"({"bet":"9","card_state":"3","is_free":"0"})");
    // Reading goes through the record's properties. Had the copy kept those of its source, the new
    // values would land in `source`, which the checks below rule out. The text names no cards, so
    // the hand stays.
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy.bet, 9.0);
    EXPECT_EQ(copy.card_state, 3u);
    EXPECT_FALSE(copy.is_free);
    EXPECT_EQ(copy.cards.get_list().front(), cards_of("As Kd"));
    EXPECT_EQ(source.bet, 4.0);
    EXPECT_EQ(source.card_state, 1u);
    EXPECT_TRUE(source.is_free);

    board::pot pot;
    pot.value = 12.0;
    pot.positions = {2, 3};
    pot.bets = {5.0, 7.0};
    board::pot pot_copy(pot);
    globals::byte_array pot_bytes(R"({"value":"1","positions":["4"],"bets":["1"]})");
    ASSERT_TRUE(pot_copy.deserialize(pot_bytes));
    EXPECT_EQ(pot_copy.positions, (std::vector<unsigned>{4}));
    EXPECT_EQ(pot.value, 12.0);
    EXPECT_EQ(pot.positions, (std::vector<unsigned>{2, 3}));
    EXPECT_EQ(pot.bets, (std::vector<double>{5.0, 7.0}));

    board::pot assigned;
    // Takes the assignment operator, not the copy constructor used above, and it has to keep the
    // properties apart in the same way.
    assigned = pot;
    EXPECT_EQ(assigned.bets, pot.bets);
    ASSERT_TRUE(assigned.deserialize(pot_bytes));
    EXPECT_EQ(pot.value, 12.0);
}

// One flat list of cards and the packed shape travel: a seat read fresh gathers the
// cards in one hand, and the shape then cuts it into hands of the same sizes.
TEST_F(BoardRecords, ASeatOfTwoHandsReadsBackIntoTheSameShape) {
    board::seat written = seat_with({"As Kd", "2c 3c"});
    written.bet = 2.5;
    globals::byte_array bytes = written.serialize(json);
    board::seat read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(shape_of(read), (std::vector<std::size_t>{2, 2}));
    EXPECT_EQ(read.cards.get_list().front(), cards_of("As Kd"));
    EXPECT_EQ(read.bet, 2.5);

    // A seat that already has two hands of two takes the four cards in order, so its last hand
    // changes from 9h Th to 2c 3c.
    board::seat same_shape = seat_with({"7h 8h", "9h Th"});
    ASSERT_TRUE(same_shape.deserialize(bytes));
    EXPECT_EQ(shape_of(same_shape), (std::vector<std::size_t>{2, 2}));
    EXPECT_EQ(same_shape.cards.get_list().back(), cards_of("2c 3c"));
}
