/*
 * Checks the backgammon dice: rolled values go into four slots, a played slot is set to 0, and a
 * pair of counts tells how much of each half is played. The tests roll the dice, often overwrite
 * the slots through the pointer from get_dices, and then compare slots, answers and log entries.
 * The number of entries is as much a result as the value, since a refused call is recognised by
 * it. Tables of cases build fresh dice for each row, so no roll carries over.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <globals/byte_array.h>
#include <tavla_ledger/dice.h>
#include <test_support/record_properties.h>
#include <test_support/records_traces.h>

#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::dice;
using slots = std::vector<unsigned>;
using played = dice::played_state;

class Dice : public test_support::RecordsTraces {
protected:
    // Dice rolled c1-c2 whose slots are then set to `now` (some dice played).
    static void roll(dice& rolled, unsigned c1, unsigned c2, slots const& now) {
        // The roll goes first, because set_dices writes the slots itself and would undo `now`. It
        // also leaves the cube values behind, from which add_dice can later put a 3 back into a
        // slot that holds 0.
        rolled.set_dices(c1, c2);
        *rolled.get_dices() = now;
    }

    // Reading the entries also uses them up: the case loops expect 0 right after a row that left
    // 1. A call therefore counts what was logged since the previous one, and an extra call in a
    // test would change the next count.
    static std::size_t entries() { return tavla_tests::functions_in("dice").size(); }
};

// Fresh dice are null and not a double, although both cubes are equal at 0. With no die to choose
// from, the lowest and highest are 0 as well, and these reads log nothing.
TEST_F(Dice, NewDiceHoldNoRoll) {
    dice fresh(nullptr);
    EXPECT_EQ(fresh.get_cube_1(), 0u);
    EXPECT_EQ(fresh.get_cube_2(), 0u);
    EXPECT_EQ(fresh.get_type(), 3u);
    EXPECT_EQ(*fresh.get_dices(), (slots{0, 0, 0, 0}));
    EXPECT_TRUE(fresh.is_null());
    EXPECT_FALSE(fresh.is_double());
    EXPECT_EQ(fresh.get_min_dice(), 0u);
    EXPECT_EQ(fresh.get_max_dice(), 0u);
    EXPECT_EQ(entries(), 0u);
}

// A plain roll takes the first two slots and leaves the last two at 0, while a double fills all
// four. The 0-0 row shows that equal cubes alone do not make a double.
TEST_F(Dice, RollsFillTheSlots) {
    struct roll_case {
        char const* name;
        unsigned c1, c2;
        slots expected;
        bool is_double;
        played state;
    };
    // Without a roll both dice read as played.
    roll_case const cases[] = {
        {"three-five", 3, 5, {3, 5, 0, 0}, false, {0, 0}},
        {"four-four", 4, 4, {4, 4, 4, 4}, true, {0, 0}},
        {"six-one", 6, 1, {6, 1, 0, 0}, false, {0, 0}},
        {"no roll", 0, 0, {0, 0, 0, 0}, false, {2, 2}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        dice rolled(nullptr);
        rolled.set_dices(c.c1, c.c2);
        EXPECT_EQ(*rolled.get_dices(), c.expected);
        EXPECT_EQ(rolled.is_double(), c.is_double);
        EXPECT_EQ(rolled.get_state(), c.state);
    }
    EXPECT_EQ(entries(), 0u);
}

// The index counts ordered pairs in rows of six: c1 is index / 6 + 1 and c2 is index % 6 + 1.
// Index 13 gives 2 + 1 = 3 and 1 + 1 = 2, so 3-2 is 13 while 2-3 would be 8.
TEST_F(Dice, RollNumbersNameOrderedPairs) {
    struct pair_case {
        unsigned index;
        unsigned c1, c2;
    };
    pair_case const cases[] = {{0, 1, 1}, {5, 1, 6}, {6, 2, 1}, {13, 3, 2}, {35, 6, 6}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.index);
        dice rolled(nullptr);
        rolled.set_dices_from_pairs(c.index);
        EXPECT_EQ(rolled.get_cube_1(), c.c1);
        EXPECT_EQ(rolled.get_cube_2(), c.c2);
        EXPECT_EQ(rolled.get_dice(0), c.c1);
        EXPECT_EQ(rolled.get_dice(1), c.c2);
    }
    EXPECT_EQ(entries(), 0u);

    // 36 is one past the last pair, 6-6 at 35. It is refused with one entry, and the earlier 3-5
    // stays in the slots.
    dice rolled(nullptr);
    rolled.set_dices(3, 5);
    rolled.set_dices_from_pairs(36);
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(*rolled.get_dices(), (slots{3, 5, 0, 0}));
    EXPECT_EQ(rolled.get_cube_1(), 3u);
}

// A state holds two numbers from 0 to 2, one per half. In a plain roll a die is a whole half, so
// using it counts 2; in a double a half is two slots and each slot counts 1. For 4-4 and distance
// 13, three dice reach only 12, so all four go and the answer is {2, 2}. With the first slot
// played, distance 8 takes one slot from each half, {1, 1}.
TEST_F(Dice, MovesUseTheFewestDiceThatServeTheDistance) {
    struct distance_case {
        char const* name;
        unsigned c1, c2;
        slots now;
        int distance;
        played expected;
        std::size_t entries;
    };
    // A single die that covers the distance is preferred to the sum, and the first die to the
    // second: with 3-5, distance 2 takes the 3, distance 4 takes the 5, and 7 needs both. A
    // distance out of reach gives {0, 0} and one entry. Distance 0 also logs one entry, yet
    // answers {2, 0}.
    distance_case const cases[] = {
        {"3-5 exact first", 3, 5, {3, 5, 0, 0}, 3, {2, 0}, 0},
        {"3-5 exact second", 3, 5, {3, 5, 0, 0}, 5, {0, 2}, 0},
        {"3-5 both", 3, 5, {3, 5, 0, 0}, 8, {2, 2}, 0},
        {"3-5 first is larger", 3, 5, {3, 5, 0, 0}, 2, {2, 0}, 0},
        {"3-5 second is larger", 3, 5, {3, 5, 0, 0}, 4, {0, 2}, 0},
        {"3-5 the sum is larger", 3, 5, {3, 5, 0, 0}, 7, {2, 2}, 0},
        {"3-5 out of reach", 3, 5, {3, 5, 0, 0}, 9, {0, 0}, 1},
        {"3-5 first played", 3, 5, {0, 5, 0, 0}, 3, {0, 2}, 0},
        {"4-4 one", 4, 4, {4, 4, 4, 4}, 4, {1, 0}, 0},
        {"4-4 two", 4, 4, {4, 4, 4, 4}, 8, {2, 0}, 0},
        {"4-4 three", 4, 4, {4, 4, 4, 4}, 12, {2, 1}, 0},
        {"4-4 four", 4, 4, {4, 4, 4, 4}, 16, {2, 2}, 0},
        {"4-4 one is larger", 4, 4, {4, 4, 4, 4}, 3, {1, 0}, 0},
        {"4-4 four are larger", 4, 4, {4, 4, 4, 4}, 13, {2, 2}, 0},
        {"4-4 first played", 4, 4, {0, 4, 4, 4}, 8, {1, 1}, 0},
        {"4-4 three played", 4, 4, {0, 0, 0, 4}, 4, {0, 1}, 0},
        {"4-4 out of reach", 4, 4, {0, 0, 0, 4}, 5, {0, 0}, 1},
        {"distance 0", 3, 5, {3, 5, 0, 0}, 0, {2, 0}, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        dice rolled(nullptr);
        roll(rolled, c.c1, c.c2, c.now);
        EXPECT_EQ(rolled.get_played_dices_for_move(c.distance), c.expected);
        EXPECT_EQ(entries(), c.entries);
    }
}

// remove_dice zeroes filled slots from the front of each half, and add_dice refills empty ones
// from the front. The two are therefore not exact inverses: {0, 4, 4, 4} less {1, 1} is {0, 0, 0,
// 4}, and giving {1, 1} back yields {4, 0, 4, 4}.
TEST_F(Dice, PlayedDiceAreClearedAndGivenBack) {
    struct played_case {
        char const* name;
        unsigned c1, c2;
        slots now;
        played state;
        slots after_remove;
        slots after_add;
        std::size_t entries;
    };
    // The entries cover both calls together. A die of a plain roll cannot be half played, so {1,
    // 1} on 3-5 changes nothing and leaves 4 entries over the two calls.
    played_case const cases[] = {
        {"3-5 first", 3, 5, {3, 5, 0, 0}, {2, 0}, {0, 5, 0, 0}, {3, 5, 0, 0}, 0},
        {"3-5 second", 3, 5, {3, 5, 0, 0}, {0, 2}, {3, 0, 0, 0}, {3, 5, 0, 0}, 0},
        {"3-5 both", 3, 5, {3, 5, 0, 0}, {2, 2}, {0, 0, 0, 0}, {3, 5, 0, 0}, 0},
        {"3-5 nothing", 3, 5, {3, 5, 0, 0}, {0, 0}, {3, 5, 0, 0}, {3, 5, 0, 0}, 0},
        {"3-5 half a die", 3, 5, {3, 5, 0, 0}, {1, 1}, {3, 5, 0, 0}, {3, 5, 0, 0}, 4},
        {"4-4 one of each half", 4, 4, {0, 4, 4, 4}, {1, 1}, {0, 0, 0, 4}, {4, 0, 4, 4}, 0},
        {"4-4 one", 4, 4, {4, 4, 4, 4}, {1, 0}, {0, 4, 4, 4}, {4, 4, 4, 4}, 0},
        {"4-4 all", 4, 4, {4, 4, 4, 4}, {2, 2}, {0, 0, 0, 0}, {4, 4, 4, 4}, 0},
        // Clearing an empty slot and filling a full one are both recorded.
        {"4-4 all of a half played", 4, 4, {0, 0, 4, 4}, {2, 0}, {0, 0, 4, 4}, {4, 4, 4, 4}, 2},
        {"4-4 one of no free", 4, 4, {0, 0, 0, 0}, {1, 1}, {0, 0, 0, 0}, {4, 0, 4, 0}, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        dice rolled(nullptr);
        roll(rolled, c.c1, c.c2, c.now);
        rolled.remove_dice(c.state);
        EXPECT_EQ(*rolled.get_dices(), c.after_remove);
        rolled.add_dice(c.state);
        EXPECT_EQ(*rolled.get_dices(), c.after_add);
        EXPECT_EQ(entries(), c.entries);
    }
}

// The two unused slots of a plain roll are 0 but do not count as played, so 3-5 with the 3 gone is
// {2, 0}. For 4-4 with {0, 4, 0, 0}, one slot is played in the front half and two in the back,
// which gives {1, 2}.
TEST_F(Dice, StateCountsThePlayedSlots) {
    dice rolled(nullptr);
    roll(rolled, 3, 5, {0, 5, 0, 0});
    EXPECT_EQ(rolled.get_state(), (played{2, 0}));
    roll(rolled, 4, 4, {0, 4, 0, 0});
    EXPECT_EQ(rolled.get_state(), (played{1, 2}));
    EXPECT_EQ(entries(), 0u);
}

TEST_F(Dice, SumsOfSlots) {
    dice rolled(nullptr);
    roll(rolled, 3, 6, {3, 6, 0, 0});
    // has_dice accepts a sum of several dice, while has_dice_with_count also fixes how many must
    // make it: 3 + 6 is 9 with two dice, not with one. A count of 0 fails even for the sum 0.
    EXPECT_TRUE(rolled.has_dice(9));
    EXPECT_TRUE(rolled.has_dice_with_count(2, 9));
    EXPECT_FALSE(rolled.has_dice_with_count(1, 9));
    EXPECT_FALSE(rolled.has_dice_with_count(0, 0));
    roll(rolled, 3, 6, {0, 6, 0, 0});
    EXPECT_FALSE(rolled.has_dice(3));
    EXPECT_TRUE(rolled.has_dice(6));
    // The played 3 is skipped, so the one die left is both the lowest and the highest; its empty
    // slot does not make the lowest 0.
    EXPECT_EQ(rolled.get_min_dice(), 6u);
    EXPECT_EQ(rolled.get_max_dice(), 6u);
    EXPECT_EQ(entries(), 0u);

    // A count of 5 exceeds the four slots and is refused with an entry, unlike the plain misses
    // above, which log nothing.
    EXPECT_FALSE(rolled.has_dice_with_count(5, 3));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(Dice, SlotsOutsideTheListAreNeverTouched) {
    dice rolled(nullptr);
    roll(rolled, 4, 4, {4, 0, 0, 4});
    // -1 stands for the first empty slot, here slot 1. A real index such as 3 overwrites the die
    // already there.
    rolled.set_dice(-1, 6);
    EXPECT_EQ(*rolled.get_dices(), (slots{4, 6, 0, 4}));
    rolled.set_dice(3, 2);
    EXPECT_EQ(*rolled.get_dices(), (slots{4, 6, 0, 2}));
    EXPECT_EQ(entries(), 0u);

    for (int const index : {4, 5, -2, -1000}) {
        SCOPED_TRACE(index);
        rolled.set_dice(index, 1);
        EXPECT_EQ(*rolled.get_dices(), (slots{4, 6, 0, 2}));
        EXPECT_EQ(entries(), 1u);
    }
    // Reads past the end answer as a played slot would, 0 and true, and leave an entry.
    EXPECT_EQ(rolled.get_dice(4), 0u);
    EXPECT_TRUE(rolled.is_played_dice(4));
    EXPECT_EQ(entries(), 2u);

    // Every slot taken: -1 finds no place and changes nothing.
    roll(rolled, 4, 4, {4, 4, 4, 4});
    rolled.set_dice(-1, 1);
    EXPECT_EQ(*rolled.get_dices(), (slots{4, 4, 4, 4}));
}

// A holder may leave the list at another length: every operation still stays inside it.
TEST_F(Dice, ListsOfOtherLengthsAreReadAndWrittenInside) {
    // The length must come out unchanged, so no operation may resize the list or count on four
    // slots. The 4 and the 5 give a double and a plain roll, which treat the halves differently.
    // The answers are ignored here.
    for (std::size_t const length : {0u, 1u, 2u, 3u, 6u}) {
        SCOPED_TRACE(length);
        dice rolled(nullptr);
        for (unsigned const c2 : {4u, 5u}) {
            rolled.set_dices(4, c2);
            rolled.get_dices()->assign(length, 4);
            rolled.get_state();
            rolled.has_dice(8);
            rolled.get_played_dices_for_move(7);
            rolled.remove_dice({2, 2});
            rolled.add_dice({2, 2});
            rolled.remove_dice({1, 1});
            rolled.add_dice({1, 1});
            rolled.set_dice(-1, 3);
            rolled.set_dice(2, 3);
            rolled.get_dice(3);
            rolled.is_played_dice(3);
            rolled.get_min_dice();
            rolled.get_max_dice();
            rolled.set_dices(2, 2);
            rolled.set_dices_from_pairs(7);
            rolled.set_null();
            EXPECT_EQ(rolled.get_dices()->size(), length);
        }
    }
    EXPECT_GT(entries(), 0u);
}

// Assigning dice copies no roll: the target keeps 6-2 and the call is only logged, so `=` cannot
// be used to pass a roll on.
TEST_F(Dice, AssignmentKeepsTheRoll) {
    dice rolled(nullptr);
    rolled.set_dices(6, 2);
    dice other(nullptr);
    other.set_dices(1, 1);
    rolled = other;
    EXPECT_EQ(rolled.get_cube_1(), 6u);
    EXPECT_EQ(*rolled.get_dices(), (slots{6, 2, 0, 0}));
    EXPECT_EQ(tavla_tests::functions_in("dice"), std::vector<std::string>{"operator="});
}

TEST_F(Dice, TravelsAsItsProperties) {
    dice rolled(nullptr);
    EXPECT_EQ(test_support::property_names(rolled),
              (std::vector<std::string>{"cube_1", "cube_2", "type", "dices"}));
    EXPECT_EQ(rolled.get_template_file(), vantorin::database::xml_path + "/dice.xml");

    rolled.set_dices(5, 5);
    // The number is above 2147483647, so it would not come back intact if the type were squeezed
    // into a signed 32-bit value on the way.
    rolled.set_type(static_cast<dice::type>(4000000000u));
    rolled.remove_dice({1, 0});
    globals::byte_array bytes = rolled.serialize(protocol::utilities::json);
    dice read(nullptr);
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.get_cube_1(), 5u);
    EXPECT_EQ(read.get_cube_2(), 5u);
    EXPECT_EQ(read.get_type(), 4000000000u);
    EXPECT_EQ(*read.get_dices(), (slots{0, 5, 5, 5}));
}

// cube_1 stands before the slot list in the text, so a bad list must also hold back a value that
// was read earlier: the 1 may not replace the 3.
TEST_F(Dice, ReadsOfOtherThanFourSlotsAreRefusedWhole) {
    for (char const* const text :
         {R"({"cube_1":"1","dices":["1","2","3"]})", R"({"cube_1":"1","dices":[]})",
          R"({"cube_1":"1","dices":["1","2","3","4","5"]})"}) {
        SCOPED_TRACE(text);
        dice rolled(nullptr);
        rolled.set_dices(3, 5);
        globals::byte_array bytes(text, -1);
        EXPECT_FALSE(rolled.deserialize(bytes));
        EXPECT_EQ(rolled.get_cube_1(), 3u);
        EXPECT_EQ(*rolled.get_dices(), (slots{3, 5, 0, 0}));

        // The same text nested under a name must be refused in the same way when it is read by
        // that name.
        globals::byte_array named(std::string(R"({"dice":)") + text + "}");
        EXPECT_FALSE(rolled.deserialize(named, "dice"));
        EXPECT_EQ(rolled.get_cube_1(), 3u);
        EXPECT_EQ(*rolled.get_dices(), (slots{3, 5, 0, 0}));
    }
}

}  // namespace
