/*
 * Drives a board that has no table straight through its own calls: it stacks checkers on places,
 * takes, moves and counts them, then writes the board to JSON and reads it back. The fixture gives
 * each test a new board and drops what was recorded during set-up, so a test sees the traces of
 * its own calls. Results are checked along with those traces: a call records its name once as its
 * scope and again for an entry when something is amiss. Reading the records also takes them, so
 * the order of calls and reads matters throughout.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <globals/byte_array.h>
#include <tavla_ledger/board.h>
#include <test_support/records_traces.h>

#include "backgammon_events.h"
#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::board;
using stack = std::vector<unsigned>;
using functions = std::vector<std::string>;

using tavla_tests::side_1;
using tavla_tests::side_2;
constexpr auto no_side = board::no_checker;

// A board of no table: its places, stacks and queries need none.
class BoardPlaces : public test_support::RecordsTraces {
protected:
    // The board is a member, so it is built before this runs; the final take drops whatever
    // construction and registration recorded.
    void SetUp() override {
        tavla_tests::register_events();
        RecordsTraces::SetUp();
        take_records();
    }

    // The board's records since the last take: each operation's own scope, then its entries.
    static functions board_records() { return tavla_tests::functions_in("board"); }

    // Gives the whole stack from bottom to top, which the counting queries cannot show. The place
    // must be below 28, since it is used as an index here without a check.
    stack const& stack_of(unsigned place) { return *(*played.get_points())[place].get_checkers(); }

    board played{nullptr, 1, "board"};
};

TEST_F(BoardPlaces, NewBoardIsEmpty) {
    board const fresh(nullptr, 2, "fresh");
    take_records();
    EXPECT_EQ(fresh.get_number_of_checkers(), 0u);
    // A single record means no entry was made: the sides are equal at 0 and 0.
    EXPECT_EQ(board_records(), functions{"get_number_of_checkers"});
    // Points 1 to 24 plus four more: 0 and 25, where sides 1 and 2 end, and 26 and 27, where they
    // start.
    EXPECT_EQ(fresh.get_number_of_points(), 28u);
    EXPECT_EQ(fresh.get_points()->size(), 28u);
    EXPECT_EQ(fresh.get_out_place_of_checkers_1(), 4u);
    EXPECT_EQ(fresh.get_out_place_of_checkers_2(), 4u);
    EXPECT_EQ(fresh.get_pips_1(), 0);
    EXPECT_EQ(fresh.get_double_cube(), 0);
    EXPECT_EQ(fresh.get_double_cube_place(), 0u);
    for (unsigned place = 0; place < 28; ++place) {
        EXPECT_FALSE(fresh.is_there_checker(place)) << place;
    }
    EXPECT_EQ(fresh.get_template_file(), vantorin::database::xml_path + "/backgammon_board.xml");
    functions names;
    for (auto const& entry : fresh.properties()) {
        names.push_back(entry.first);
    }
    // Vectors are compared, so the order of the properties is checked as well as their names.
    EXPECT_EQ(names, (functions{"dice", "out_place_of_checkers_1", "out_place_of_checkers_2",
                                "double_cube", "pips_1", "pips_2", "points"}));
}

TEST_F(BoardPlaces, StacksHoldBothSides) {
    played.push(5, side_1, 1);
    played.push(5, side_2, 1);
    played.push(5, side_1, 1);
    EXPECT_EQ(stack_of(5), (stack{1, 2, 1}));
    EXPECT_EQ(played.get_number_of_checkers_in_point(5), 3u);
    // Side 1 has two of the three checkers and side 2 has one. The plural query needs at least two
    // of the side, so it refuses side 2, while the singular one accepts it.
    EXPECT_EQ(played.get_number_of_checkers_in_point(side_1, 5), 2u);
    EXPECT_TRUE(played.is_there_checkers(side_1, 5));
    EXPECT_FALSE(played.is_there_checkers(side_2, 5));
    EXPECT_TRUE(played.is_there_checker(side_2, 5));
    EXPECT_TRUE(played.is_there_checkers(5));
    EXPECT_EQ(played.top(5), side_1);

    // Pushing zero checkers adds nothing. Setting replaces the whole stack, whichever side was on
    // it, so setting zero empties the place.
    played.push(5, side_2, 0);
    EXPECT_EQ(stack_of(5), (stack{1, 2, 1}));
    played.set(5, side_2, 2);
    EXPECT_EQ(stack_of(5), (stack{2, 2}));
    played.set(5, side_2, 0);
    EXPECT_TRUE(stack_of(5).empty());

    played.push(7, side_2, 3);
    EXPECT_EQ(played.pop(7), side_2);
    EXPECT_EQ(stack_of(7), (stack{2, 2}));
    played.clear();
    EXPECT_TRUE(stack_of(7).empty());
    take_records();

    // Every operation holds exactly its own scope when nothing fails.
    played.push(1, side_1, 1);
    // Both calls check their place through is_good_direction, which adds its own scope after
    // theirs; a failed call would show its name a second time.
    played.top(1);
    EXPECT_EQ(board_records(),
              (functions{"push", "is_good_direction", "top", "is_good_direction"}));
}

TEST_F(BoardPlaces, SameColoursCompareTops) {
    played.push(1, side_1, 1);
    played.push(2, side_2, 1);
    played.push(2, side_1, 1);
    played.push(3, side_2, 1);
    // Place 2 holds {2, 1}, so its top matches place 1 although a side 2 checker lies beneath. An
    // empty place such as 4 matches nothing, whichever argument it is.
    EXPECT_TRUE(played.is_same_colors(1, 2));
    EXPECT_FALSE(played.is_same_colors(1, 3));
    EXPECT_FALSE(played.is_same_colors(1, 4));
    EXPECT_FALSE(played.is_same_colors(4, 1));
    take_records();
    // Place 30 fails and leaves an entry, yet the second place is still checked, hence the last
    // is_good_direction.
    EXPECT_FALSE(played.is_same_colors(30, 1));
    EXPECT_EQ(board_records(), (functions{"is_same_colors", "is_good_direction", "is_same_colors",
                                          "is_good_direction"}));
}

// Places from the server are bounded: 28 and beyond are no places, and read or write nothing.
TEST_F(BoardPlaces, BadPlacesTouchNothing) {
    // 28 is the first number past the last place, and UINT_MAX is what -1 becomes when converted
    // to unsigned.
    for (unsigned const place : {28u, 29u, 1000u, UINT_MAX}) {
        SCOPED_TRACE(place);
        played.set(place, side_1, 3);
        played.push(place, side_1, 3);
        EXPECT_EQ(played.pop(place), no_side);
        EXPECT_EQ(played.top(place), no_side);
        EXPECT_EQ(played.get_number_of_checkers_in_point(place), 0u);
        EXPECT_EQ(played.get_number_of_checkers_in_point(side_1, place), 0u);
        EXPECT_FALSE(played.is_there_checker(place));
        EXPECT_FALSE(played.is_there_checker(side_1, place));
        EXPECT_FALSE(played.is_there_checkers(place));
        EXPECT_FALSE(played.is_there_checkers(side_1, place));
        EXPECT_FALSE(played.is_good_direction(place));
        // One end is bad in each of these moves, once the target and once the source.
        played.move(place, 5);
        played.move(5, place);
        EXPECT_EQ(played.get_number_of_checkers(), 0u);
    }
    take_records();
    played.pop(28);
    EXPECT_EQ(board_records(), (functions{"pop", "is_good_direction", "pop"}));
}

TEST_F(BoardPlaces, EmptyPlacesGiveNoChecker) {
    EXPECT_EQ(played.pop(4), no_side);
    // An empty place is reported just like a bad one: scope, place check, then an entry. This read
    // takes the records, so the next one holds only those of top.
    EXPECT_EQ(board_records(), (functions{"pop", "is_good_direction", "pop"}));
    EXPECT_EQ(played.top(4), no_side);
    EXPECT_EQ(board_records(), (functions{"top", "is_good_direction", "top"}));
    EXPECT_TRUE(stack_of(4).empty());
}

TEST_F(BoardPlaces, MovesTakeTheTopChecker) {
    played.push(13, side_2, 1);
    played.push(13, side_1, 1);
    played.push(8, side_2, 1);
    // Place 13 holds {2, 1}, so the side 1 checker goes. It lands on top of the side 2 checker
    // without hitting it: hitting is no part of a plain move.
    played.move(13, 8);
    EXPECT_EQ(stack_of(13), (stack{2}));
    EXPECT_EQ(stack_of(8), (stack{2, 1}));
    take_records();
    played.move(20, 8);
    EXPECT_EQ(stack_of(8), (stack{2, 1}));
    functions const records = board_records();
    // One record is the scope and one the entry for the empty source. Only "move" is counted,
    // because calls made inside it may record their own names.
    EXPECT_EQ(std::count(records.begin(), records.end(), "move"), 2);
}

TEST_F(BoardPlaces, PlacesOfEachSide) {
    struct point_case {
        board::checker_type type;
        unsigned place;
        bool is_valid;
        // Records expected on top of the call's own scope.
        std::size_t entries;
    };
    // Side 1 may use 0 and 26 but not 25 and 27; side 2 the reverse. Any other type is judged as
    // side 2 but leaves entries: two for no_side, one for 9.
    point_case const cases[] = {
        {side_1, 0, true, 0},   {side_1, 26, true, 0},
        {side_1, 25, false, 0}, {side_1, 27, false, 0},
        {side_1, 24, true, 0},  {side_1, 28, false, 0},
        {side_2, 25, true, 0},  {side_2, 27, true, 0},
        {side_2, 0, false, 0},  {side_2, 26, false, 0},
        {side_2, 28, false, 0}, {no_side, 25, true, 2},
        {no_side, 0, false, 2}, {static_cast<board::checker_type>(9), 27, true, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " on " + std::to_string(c.place));
        EXPECT_EQ(board::is_valid_point(c.type, c.place), c.is_valid);
        EXPECT_EQ(board_records().size(), 1 + c.entries);
    }

    struct side_case {
        board::checker_type type;
        board::checker_type opposite;
        unsigned end;
        unsigned start;
        std::size_t entries;
    };
    side_case const sides[] = {
        {side_1, side_2, 0, 26, 0}, {side_2, side_1, 25, 27, 0}, {no_side, side_1, 25, 27, 3}};
    for (auto const& c : sides) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(board::get_opposite_checker_type(c.type), c.opposite);
        EXPECT_EQ(played.get_end_point(c.type), c.end);
        EXPECT_EQ(played.get_start_point(c.type), c.start);
        // Three calls give three scopes; no_side adds three entries and so makes six.
        EXPECT_EQ(board_records().size(), 3 + c.entries);
    }
}

TEST_F(BoardPlaces, OutPlacesBySide) {
    played.set_out_place(side_1, static_cast<board::out_place_type>(2));
    // no_side is treated as side 2 here, so this writes side 2's out place and leaves side 1's at
    // 2.
    played.set_out_place(no_side, static_cast<board::out_place_type>(1));
    EXPECT_EQ(played.get_out_place_of_checkers_1(), 2u);
    EXPECT_EQ(played.get_out_place_of_checkers_2(), 1u);
    EXPECT_EQ(played.get_out_place(side_2), 1u);
    take_records();
    EXPECT_EQ(played.get_out_place(no_side), 1u);
    EXPECT_EQ(board_records(), (functions{"get_out_place", "get_out_place"}));
}

TEST_F(BoardPlaces, UnequalSidesAreRecorded) {
    played.push(3, side_1, 2);
    played.push(4, side_2, 1);
    // Side 1 has two checkers and side 2 one. The answer is 2, not the total of three, and the
    // mismatch adds a second record.
    EXPECT_EQ(played.get_number_of_checkers(), 2u);
    functions const records = board_records();
    EXPECT_EQ(std::count(records.begin(), records.end(), "get_number_of_checkers"), 2);
}

TEST_F(BoardPlaces, TravelsAsItsProperties) {
    played.push(24, side_1, 2);
    played.push(1, side_2, 2);
    played.set_pips_1(-5);
    played.set_double_cube(64);
    played.get_dice().set_dices(6, 3);
    globals::byte_array bytes = played.serialize(protocol::utilities::json);

    board read(nullptr, 3, "read");
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(*(*read.get_points())[24].get_checkers(), (stack{1, 1}));
    EXPECT_EQ(*(*read.get_points())[1].get_checkers(), (stack{2, 2}));
    EXPECT_EQ(read.get_pips_1(), -5);
    EXPECT_EQ(read.get_double_cube(), 64);
    // A roll that is no double fills two of the four slots and leaves the others at 0.
    EXPECT_EQ(*read.get_dice().get_dices(), (stack{6, 3, 0, 0}));
}

// A read of other than 28 places or four dice slots is refused whole: nothing changes.
TEST_F(BoardPlaces, ReadsOfAnotherShapeAreRefusedWhole) {
    // The board starts with values unlike those in the texts, so a partly applied read would show.
    played.push(24, side_1, 2);
    played.set_pips_1(167);
    played.get_dice().set_dices(6, 3);
    globals::byte_array const before = played.serialize(protocol::utilities::json);
    std::string const point = R"({"checkers":["1"]})";
    std::string twenty_seven;
    for (int index = 0; index < 27; ++index) {
        twenty_seven += (index == 0 ? "" : ",") + point;
    }
    // The shapes are 27, 29 and 0 places, then three dice slots. In each text pips_1 comes first,
    // so a read that stored values as it met them would already have turned 167 into 5 before
    // reaching the bad part.
    for (std::string const& text :
         {R"({"pips_1":"5","points":[)" + twenty_seven + "]}",
          R"({"pips_1":"5","points":[)" + twenty_seven + "," + point + "," + point + "]}",
          std::string(R"({"pips_1":"5","points":[]})"),
          std::string(R"({"pips_1":"5","dice":{"cube_1":"1","dices":["1","1","1"]}})")}) {
        SCOPED_TRACE(text.substr(0, 60));
        globals::byte_array bytes(text);
        EXPECT_FALSE(played.deserialize(bytes));
        EXPECT_EQ(played.serialize(protocol::utilities::json), before);
        globals::byte_array named("{\"board\":" + text + "}");
        EXPECT_FALSE(played.deserialize(named, "board"));
        EXPECT_EQ(played.serialize(protocol::utilities::json), before);
    }

    globals::byte_array whole(R"({"pips_1":"5","points":[)" + twenty_seven + "," + point + "]}");
    EXPECT_TRUE(played.deserialize(whole));
    EXPECT_EQ(played.get_pips_1(), 5);
    // One side 1 checker on each of the 28 places; the two that stood on 24 were replaced, not
    // added to.
    EXPECT_EQ(played.get_number_of_checkers(), 28u);
}

// Dice assignment copies nothing, so the "dice" of a read land in the board's own dice.
TEST_F(BoardPlaces, DiceAreReadInPlace) {
    globals::byte_array bytes(R"({"dice":{"cube_1":"5","cube_2":"5","dices":["5","5","5","0"]}})",
                              -1);
    // The text names only the dice, so a read may leave other properties out.
    ASSERT_TRUE(played.deserialize(bytes));
    EXPECT_EQ(played.get_dice().get_cube_1(), 5u);
    EXPECT_EQ(*played.get_dice().get_dices(), (stack{5, 5, 5, 0}));
}

}  // namespace
