#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavla_ledger/board.h>
#include <test_support/records_traces.h>

#include "backgammon_events.h"
#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::board;
using tavla_tests::backgammon_table;
using tavla_tests::position;
using tavla_tests::side_on;
using functions = std::vector<std::string>;

using tavla_tests::side_1;
using tavla_tests::side_2;

struct variant_case {
    unsigned id;
    char const* name;
    position side_1;
    position side_2;
    int pips;
    unsigned out_1;
    unsigned out_2;
    // Whether side 2 counts its pips running the same way as side 1 from point 13 on.
    bool runs_one_way;
};

// The start positions as the variants' rules set them; 15 checkers a side where the variant
// takes the game type's number.
std::vector<variant_case> const variants = {
    {1,
     "short",
     {{24, 2}, {13, 5}, {8, 3}, {6, 5}},
     {{1, 2}, {12, 5}, {17, 3}, {19, 5}},
     167,
     2,
     0,
     false},
    {2,
     "nack",
     {{24, 2}, {23, 2}, {13, 4}, {8, 3}, {6, 4}},
     {{1, 2}, {2, 2}, {12, 4}, {17, 3}, {19, 4}},
     194,
     2,
     0,
     false},
    {3, "hyper", {{22, 1}, {23, 1}, {24, 1}}, {{1, 1}, {2, 1}, {3, 1}}, 69, 2, 0, false},
    {4,
     "caucas",
     {{24, 2}, {13, 5}, {8, 3}, {6, 5}},
     {{1, 2}, {12, 5}, {17, 3}, {19, 5}},
     167,
     2,
     0,
     false},
    {5, "long", {{24, 15}}, {{12, 15}}, 360, 2, 1, true},
    {7, "crazy", {{24, 15}}, {{12, 15}}, 360, 2, 1, true},
    {8, "tapa", {{24, 15}}, {{1, 15}}, 360, 2, 0, false},
    {9, "khachapuri", {{24, 4}, {6, 11}}, {{12, 4}, {18, 11}}, 162, 2, 1, true},
};

// Pips counted from a position: a side-1 checker on p counts p; a side-2 checker 25 - p, or,
// where both sides run one way, p + 12 up to point 12 and p - 12 beyond.
int pips_of(position const& side, bool is_side_1, bool runs_one_way) {
    int pips = 0;
    for (auto const& [point, count] : side) {
        int const p = static_cast<int>(point);
        int const each = is_side_1 ? p : runs_one_way ? (p <= 12 ? p + 12 : p - 12) : 25 - p;
        pips += each * static_cast<int>(count);
    }
    return pips;
}

// Arranges a board that must lay out nothing and only put the cube back; the records of
// "arrange", its own scope included.
std::size_t arrange_laying_out_nothing(board& played) {
    played.set_double_cube(2);
    vt_registrator::clear_recorded();
    played.arrange();
    EXPECT_EQ(played.get_number_of_checkers(), 0u);
    EXPECT_EQ(played.get_double_cube(), 0);
    functions const records = tavla_tests::functions_in("board");
    return static_cast<std::size_t>(std::count(records.begin(), records.end(), "arrange"));
}

class BoardVariants : public test_support::RecordsTraces {};

TEST_F(BoardVariants, ArrangeLaysOutTheTablesVariant) {
    for (variant_case const& c : variants) {
        SCOPED_TRACE(c.name);
        backgammon_table table(c.id, c.id == 3 ? 3 : 15);
        board& played = table.get_board();
        played.set_double_cube(8);
        played.set_double_cube_place(
            static_cast<backgammon::tavla_ledger::double_cube::place_type>(3));
        played.arrange();
        EXPECT_EQ(side_on(played, side_1), c.side_1);
        EXPECT_EQ(side_on(played, side_2), c.side_2);
        unsigned checkers = 0;
        for (auto const& [point, count] : c.side_1) {
            checkers += count;
        }
        EXPECT_EQ(played.get_number_of_checkers(), checkers);
        EXPECT_EQ(played.get_pips_1(), c.pips);
        EXPECT_EQ(played.get_pips_2(), c.pips);
        EXPECT_EQ(played.get_out_place_of_checkers_1(), c.out_1);
        EXPECT_EQ(played.get_out_place_of_checkers_2(), c.out_2);
        EXPECT_EQ(played.get_double_cube(), 0);
        EXPECT_EQ(played.get_double_cube_place(), 0u);
        EXPECT_TRUE(played.is_starting_position(side_1));
        EXPECT_TRUE(played.is_starting_position(side_2));
        // Nothing of the layout is out of place: no entry of the board's own.
        functions const records = tavla_tests::functions_in("board");
        EXPECT_EQ(std::count(records.begin(), records.end(), "get_number_of_checkers"), 1);
    }
}

// The pip constants are fixed numbers: recomputed from each layout, they agree.
TEST_F(BoardVariants, PipConstantsMatchTheLayouts) {
    for (variant_case const& c : variants) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pips_of(c.side_1, true, c.runs_one_way), c.pips);
        EXPECT_EQ(pips_of(c.side_2, false, c.runs_one_way), c.pips);
    }
    // The standard start position counts 167 for each side.
    EXPECT_EQ(pips_of(variants[0].side_1, true, false), 167);
}

TEST_F(BoardVariants, PersianLaysOutNothing) {
    backgammon_table table(6);
    board& played = table.get_board();
    played.set_double_cube(4);
    played.arrange();
    EXPECT_EQ(played.get_number_of_checkers(), 0u);
    EXPECT_EQ(played.get_pips_1(), 0);
    EXPECT_EQ(played.get_out_place_of_checkers_1(), 4u);
    EXPECT_EQ(played.get_double_cube(), 0);
    EXPECT_FALSE(played.is_starting_position(side_1));
    EXPECT_FALSE(played.is_starting_position(side_2));

    // On a board that held the short position, the position stays.
    ASSERT_TRUE(table.update_options(R"({"game_type":{"id":"1"}})"));
    played.arrange();
    ASSERT_TRUE(table.update_options(R"({"game_type":{"id":"6"}})"));
    played.set_double_cube(2);
    played.arrange();
    EXPECT_EQ(side_on(played, side_1), variants[0].side_1);
    EXPECT_EQ(played.get_pips_1(), 167);
    EXPECT_EQ(played.get_out_place_of_checkers_1(), 2u);
    EXPECT_EQ(played.get_double_cube(), 0);
    EXPECT_FALSE(played.is_starting_position(side_1));
    EXPECT_FALSE(played.is_starting_position(side_2));
}

// Each test after each layout, on a fresh board: true on the diagonal (but persian), for short
// and caucas and for long and crazy both ways, and for tapa against long and crazy on side 1.
TEST_F(BoardVariants, EachTestRecognisesItsOwnLayout) {
    using test = bool (board::*)(board::checker_type const&) const;
    std::array<test, 9> const tests = {
        &board::is_short_starting_pos,     &board::is_nack_starting_pos,
        &board::is_hyper_starting_pos,     &board::is_caucas_starting_pos,
        &board::is_long_starting_pos,      &board::is_persian_starting_pos,
        &board::is_crazy_starting_pos,     &board::is_tapa_starting_pos,
        &board::is_khachapuri_starting_pos};
    auto const same = [](unsigned a, unsigned b) {
        auto const is_in = [](unsigned id, std::initializer_list<unsigned> group) {
            return std::find(group.begin(), group.end(), id) != group.end();
        };
        return a == b || (is_in(a, {1, 4}) && is_in(b, {1, 4})) ||
               (is_in(a, {5, 7}) && is_in(b, {5, 7}));
    };
    for (unsigned laid = 1; laid <= 9; ++laid) {
        backgammon_table table(laid);
        board& played = table.get_board();
        played.arrange();
        for (unsigned tested = 1; tested <= 9; ++tested) {
            SCOPED_TRACE("layout " + std::to_string(laid) + ", test " + std::to_string(tested));
            bool const is_persian = laid == 6 || tested == 6;
            bool const tapa_and_long = (laid == 8 && (tested == 5 || tested == 7)) ||
                                       (tested == 8 && (laid == 5 || laid == 7));
            test const is_start = tests[tested - 1];
            EXPECT_EQ((played.*is_start)(side_1),
                      !is_persian && (same(laid, tested) || tapa_and_long));
            EXPECT_EQ((played.*is_start)(side_2), !is_persian && same(laid, tested));
        }
    }
}

// The long and tapa layouts take the game type's number of checkers; at most 15 a side.
TEST_F(BoardVariants, CheckersPerSideComeFromTheGameType) {
    backgammon_table ten(5, 10);
    ten.get_board().arrange();
    EXPECT_EQ(side_on(ten.get_board(), side_1), (position{{24, 10}}));
    EXPECT_EQ(side_on(ten.get_board(), side_2), (position{{12, 10}}));
    EXPECT_EQ(ten.get_board().get_pips_1(), 360);
    EXPECT_TRUE(ten.get_board().is_starting_position(side_2));
}

TEST_F(BoardVariants, MoreThanFifteenCheckersAreRefused) {
    for (unsigned const id : {5u, 1u}) {
        SCOPED_TRACE(id);
        backgammon_table table(id, 16);
        board& played = table.get_board();
        EXPECT_EQ(arrange_laying_out_nothing(played), 2u);
        EXPECT_FALSE(played.is_long_starting_pos(side_1));
        EXPECT_FALSE(played.is_tapa_starting_pos(side_2));
    }
}

TEST_F(BoardVariants, UnknownIdsLayOutNothing) {
    backgammon_table table(10);
    board& played = table.get_board();
    EXPECT_EQ(arrange_laying_out_nothing(played), 2u);
    EXPECT_FALSE(played.is_starting_position(side_1));

    // Id 0 is no game type at all: as missing.
    ASSERT_TRUE(table.update_options(R"({"game_type":{"id":"0"}})"));
    EXPECT_EQ(arrange_laying_out_nothing(played), 2u);
    EXPECT_FALSE(played.is_starting_position(side_1));
    EXPECT_FALSE(played.is_long_starting_pos(side_1));
    EXPECT_FALSE(played.is_tapa_starting_pos(side_1));
}

// Without a table, options or game type nothing is laid out, and the missing links are
// recorded: one for the table or options, one for the game type.
TEST_F(BoardVariants, MissingLinksLayOutNothing) {
    tavla_tests::register_events();
    board alone(nullptr, 1, "alone");
    EXPECT_EQ(arrange_laying_out_nothing(alone), 3u);
    EXPECT_FALSE(alone.is_starting_position(side_1));
    EXPECT_FALSE(alone.is_long_starting_pos(side_1));
    EXPECT_FALSE(alone.is_tapa_starting_pos(side_2));
    EXPECT_FALSE(alone.is_short_starting_pos(side_1));
}

TEST_F(BoardVariants, TestsCountOnlyTheirSide) {
    backgammon_table table(1);
    board& played = table.get_board();
    played.arrange();
    played.push(6, side_2, 2);
    played.push(3, side_1, 0);
    EXPECT_TRUE(played.is_short_starting_pos(side_1));
    EXPECT_FALSE(played.is_short_starting_pos(board::no_checker));
    take_records();
    EXPECT_FALSE(played.is_nack_starting_pos(board::no_checker));
    EXPECT_EQ(tavla_tests::functions_in("board"),
              (functions{"is_nack_starting_pos", "is_nack_starting_pos", "is_nack_starting_pos"}));
    EXPECT_FALSE(played.is_persian_starting_pos(board::no_checker));
    EXPECT_EQ(tavla_tests::functions_in("board"), functions{"is_persian_starting_pos"});
}

}  // namespace
