/*
 * Exercises a single step, a typed list of integers with an acting player and a cube place,
 * without any table or board. Most tests are lists of cases: a row builds a step with make_step,
 * runs one writer, reader or conversion on it, and compares the outcome. Where a row also states a
 * number of entries, the call-trace records are part of the outcome; they are shared between
 * cases, so the loops take them once after building the step and again after the call under test.
 */
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/settings.h>
#include <globals/byte_array.h>
#include <tavla_ledger/step.h>
#include <test_support/records_traces.h>

#include "steps.h"

namespace {

using backgammon::tavla_ledger::step;
using tavla_tests::make_step;
using values = std::vector<int>;

class Step : public test_support::RecordsTraces {
protected:
    // Taking the records uses them up, so this is called once per case, after the call under test;
    // a second call would not count the same records again.
    static std::size_t entries() { return take_records("step").size(); }
};

// Type 12 lies just past the types 0 to 11 used in the cases below, so a step nobody has filled
// differs from a real step of type 0.
TEST_F(Step, NewStepIsNone) {
    step const fresh;
    EXPECT_EQ(fresh.get_type(), step::max_step_type);
    EXPECT_EQ(fresh.get_step_type_as_integer(), 12);
    EXPECT_TRUE(fresh.get_values()->empty());
    EXPECT_EQ(fresh.get_double_cube_place(), 0u);
    EXPECT_FALSE(fresh.is_valid());
    EXPECT_EQ(fresh.get_template_file(), vantorin::database::xml_path + "/backgammon_step.xml");

    // Only the last three names are fixed, in this order; what stands before them is left open.
    std::vector<std::string> names;
    for (auto const& entry : fresh.properties()) {
        names.push_back(entry.first);
    }
    // This has to be a fatal assertion: with fewer than three names, names.end() - 3 below would
    // point before the vector.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"step_type", "double_cube", "values"}));
}

// Each writer has a fixed position in the list and fills a list that is too short up to it. A roll
// is filled with 0, so a roll type at position 4 gives {0, 0, 0, 0, 5}; a move or pips step is
// filled with -1, so a target at position 1 gives {-1, 8}. Values already present elsewhere stay
// as they are.
TEST_F(Step, WritersFillThePositionsBefore) {
    struct writer_case {
        char const* name;
        int type;
        values before;
        std::function<void(step&)> write;
        values expected;
        std::size_t entries;
    };
    // Two rows expect a record. A hitting count of INT_MAX cannot be raised without signed
    // overflow, so the list stays unchanged; a die written into a move still replaces position 0,
    // but is recorded. The confirmation 4294967295 is held as -1, and the reader cases below turn
    // it back.
    writer_case const cases[] = {
        {"roll type", 1, {}, [](step& s) { s.set_roll_type(5); }, {0, 0, 0, 0, 5}, 0},
        {"second die", 1, {}, [](step& s) { s.set_cube_2(4); }, {0, 4}, 0},
        {"first die", 1, {6, 6}, [](step& s) { s.set_cube_1(2); }, {2, 6}, 0},
        {"to", 3, {}, [](step& s) { s.set_to(8); }, {-1, 8}, 0},
        {"played dice 2", 3, {}, [](step& s) { s.set_played_dice_2(2); }, {-1, -1, -1, 2}, 0},
        {"played dice 1 of a roll",
         1,
         {3, 5},
         [](step& s) { s.set_played_dice_1(2); },
         {3, 5, 2},
         0},
        {"pips 2", 2, {}, [](step& s) { s.set_pips_2(167); }, {-1, 167}, 0},
        {"pips 1", 0, {}, [](step& s) { s.set_pips_1(167); }, {167}, 0},
        {"from of type 5", 5, {}, [](step& s) { s.set_from(6); }, {6}, 0},
        {"one hitting", 3, {}, [](step& s) { s.add_hitting(19); }, {-1, -1, -1, -1, 1, 19}, 0},
        {"two hittings",
         3,
         {},
         [](step& s) {
             // The first call sets the count at position 4 to 1 and appends 19; the second raises
             // the count to 2 and appends 20, so count and list grow together.
             s.add_hitting(19);
             s.add_hitting(20);
         },
         {-1, -1, -1, -1, 2, 19, 20},
         0},
        {"a hitting after the dice",
         7,
         {8, 13, 2, 0},
         [](step& s) { s.add_hitting(-8); },
         {8, 13, 2, 0, 1, -8},
         0},
        {"a count that cannot grow",
         3,
         {13, 8, 0, 0, INT_MAX},
         [](step& s) { s.add_hitting(8); },
         {13, 8, 0, 0, INT_MAX},
         1},
        {"doubling", 8, {}, [](step& s) { s.set_double_cube(2); }, {2}, 0},
        {"confirmation", 9, {}, [](step& s) { s.set_double_confirmation(4294967295u); }, {-1}, 0},
        {"surrender", 10, {}, [](step& s) { s.set_surrender_type(3); }, {3}, 0},
        {"surrender confirmation",
         11,
         {},
         [](step& s) { s.set_surrender_confirmation(true); },
         {1},
         0},
        {"a writer of another type still writes",
         3,
         {13, 8},
         [](step& s) { s.set_cube_1(3); },
         {3, 8},
         1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        step written = make_step(1, c.type, c.before);
        // Drops whatever building the step recorded, so that the count below belongs to the write
        // alone.
        take_records();
        c.write(written);
        EXPECT_EQ(*written.get_values(), c.expected);
        EXPECT_EQ(entries(), c.entries);
    }
}

// A position past the end reads as 0. Missing pips, played dice and hitting counts do so silently,
// while a missing die, roll type, target, hitting or confirmation adds a record. Asking a step of
// the wrong type still returns the value at that position, with a record: get_from on type 0 with
// {5} gives 5.
TEST_F(Step, ReadersNeverReadOutsideTheList) {
    struct reader_case {
        char const* name;
        int type;
        values list;
        // The readers differ in return type; long long holds both the -2 of the cube and the
        // 4294967295 of the confirmation, so one field can compare them exactly.
        std::function<long long(step const&)> read;
        long long expected;
        std::size_t entries;
    };
    // Hittings start at position 5. In 32-bit arithmetic 5 + (UINT_MAX - 4) comes to 0, which
    // would return the 13 at the front instead of the expected 0. The list, not the count, decides
    // whether a value is returned: under a count of 0 the held 8 still comes back, but is
    // recorded.
    reader_case const cases[] = {
        {"pips 2 of one value", 2, {160}, [](step const& s) { return s.get_pips_2(); }, 0, 0},
        {"pips of an arrange", 0, {160, 150}, [](step const& s) { return s.get_pips_2(); }, 150, 0},
        {"played dice of two values",
         3,
         {13, 8},
         [](step const& s) { return s.get_played_dice_1(); },
         0,
         0},
        {"hittings of four values",
         3,
         {13, 8, 2, 0},
         [](step const& s) { return s.get_number_of_hittings(); },
         0,
         0},
        {"a roll without dice", 1, {}, [](step const& s) { return s.get_cube_1(); }, 0, 1},
        {"a roll type", 1, {3, 5, 0, 0, 9}, [](step const& s) { return s.get_roll_type(); }, 9, 0},
        {"a short roll type", 1, {3, 5}, [](step const& s) { return s.get_roll_type(); }, 0, 1},
        {"to of one value", 7, {8}, [](step const& s) { return s.get_to(); }, 0, 1},
        {"a hitting", 3, {13, 8, 2, 0, 1, 8}, [](step const& s) { return s.get_hitting(0); }, 8, 0},
        {"a hitting past the list",
         3,
         {13, 8, 2, 0, 1, 8},
         [](step const& s) { return s.get_hitting(1); },
         0,
         1},
        {"a hitting under a count of 0",
         3,
         {13, 8, 2, 0, 0, 8},
         [](step const& s) { return s.get_hitting(0); },
         8,
         1},
        // 5 + index must not wrap round to a position of the list.
        {"a hitting index near the top",
         3,
         {13, 8, 2, 0, 1, 8},
         [](step const& s) { return s.get_hitting(UINT_MAX - 4); },
         0,
         1},
        {"a hitting of no move",
         1,
         {13, 8, 2, 0, 1, 8},
         [](step const& s) { return s.get_hitting(0); },
         8,
         1},
        {"from of another type", 0, {5}, [](step const& s) { return s.get_from(); }, 5, 1},
        {"from of type 6", 6, {5}, [](step const& s) { return s.get_from(); }, 5, 0},
        {"cube", 8, {-2}, [](step const& s) { return s.get_double_cube(); }, -2, 0},
        {"confirmation",
         9,
         {-1},
         [](step const& s) { return s.get_double_confirmation(); },
         4294967295,
         0},
        {"confirmation missing",
         9,
         {},
         [](step const& s) { return s.get_double_confirmation(); },
         0,
         1},
        {"surrender", 10, {2}, [](step const& s) { return s.get_surrender_type(); }, 2, 0},
        {"surrender confirmed",
         11,
         {2},
         [](step const& s) { return s.get_surrender_confirmation(); },
         1,
         0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        step const read = make_step(1, c.type, c.list);
        take_records();
        EXPECT_EQ(c.read(read), c.expected);
        EXPECT_EQ(entries(), c.entries);
    }
}

// The result is the smaller of the count at position 4 and the number of values after it, and 0
// for a negative or missing count. {13, 8, 2, 0, 2, 8} claims two but holds one, giving 1; with 8,
// 9, 10 behind the same count, the count limits it to 2.
TEST_F(Step, HeldHittingsNeverExceedTheList) {
    struct held_case {
        values list;
        unsigned expected;
    };
    held_case const cases[] = {
        {{13, 8, 2, 0, 1, 8}, 1},  {{13, 8, 2, 0, 2, 8}, 1},        {{13, 8, 2, 0, INT_MAX, 8}, 1},
        {{13, 8, 2, 0, -3, 8}, 0}, {{13, 8, 2, 0, 2, 8, 9, 10}, 2}, {{13, 8, 2, 0}, 0},
        {{13, 8, 2, 0, 0, 8}, 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(make_step(1, 3, c.list).get_number_of_held_hittings(), c.expected);
    }
}

// Undoing a move swaps its two places, keeps the played dice and negates each held hitting, so
// {13, 8, 2, 0, 1, 8} becomes {8, 13, 2, 0, 1, -8}. Type 7 turns into 3, and the other types tried
// here turn into 7.
TEST_F(Step, BackStepsUndoMoves) {
    struct back_case {
        char const* name;
        int type;
        values list;
        int expected_type;
        values expected;
        std::size_t entries;
    };
    // Types 4 and 5 use their first place for both ends, so {6} becomes {6, 6} with no dice added.
    // A move lacking dice gets zeros for them. INT_MIN has no positive counterpart in an int, so
    // that hitting becomes 0 and is recorded.
    back_case const cases[] = {
        {"a move with a hit", 3, {13, 8, 2, 0, 1, 8}, 7, {8, 13, 2, 0, 1, -8}, 0},
        {"a move back", 7, {8, 13, 2, 0}, 3, {13, 8, 2, 0}, 0},
        {"a move without dice", 3, {13, 8}, 7, {8, 13, 0, 0}, 0},
        {"a move back with two returns",
         7,
         {8, 13, 0, 2, 2, -8, -20},
         3,
         {13, 8, 0, 2, 2, 8, 20},
         0},
        {"type 5", 5, {6}, 7, {6, 6}, 0},
        {"type 4 of two values", 4, {6, 9}, 7, {6, 6}, 1},
        // The count says more than the list holds: only the hittings held are turned.
        {"a count beyond the list", 3, {13, 8, 2, 0, INT_MAX, 8}, 7, {8, 13, 2, 0, 1, -8}, 0},
        {"a hitting without a negation", 3, {13, 8, 2, 0, 1, INT_MIN}, 7, {8, 13, 2, 0, 1, 0}, 1},
        {"a short move", 3, {13}, 7, {0, 13, 0, 0}, 2},
        {"an arrange", 0, {167}, 7, {167, 167}, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        step const forward = make_step(2, c.type, c.list);
        // Building the step may leave records of its own, which must not count towards
        // build_back_step.
        take_records();
        step const back = forward.build_back_step();
        EXPECT_EQ(back.get_type(), c.expected_type);
        EXPECT_EQ(*back.get_values(), c.expected);
        EXPECT_EQ(back.get_current_player(), 2u);
        EXPECT_EQ(entries(), c.entries);
    }
}

// Places matter for the moving types but not for a move back, which passes even with {99, 99}.
// Player 1 may enter from 26 and bear off to 0, player 2 may enter from 27 and bear off to 25, and
// neither may use the other's end. With player 0 even a move back is refused.
TEST_F(Step, ValidityFollowsTheActingPlayersPlaces) {
    struct validity_case {
        char const* name;
        unsigned player;
        int type;
        values list;
        bool expected;
    };
    validity_case const cases[] = {
        {"a move back with anything", 1, 7, {99, 99}, true},
        {"a roll", 2, 1, {}, true},
        {"a move in place", 1, 3, {13, 13}, false},
        {"player 1 entering", 1, 3, {26, 20}, true},
        {"player 1 bearing off", 1, 3, {6, 0}, true},
        {"player 1 onto the other side's end", 1, 3, {3, 25}, false},
        {"player 2 bearing off", 2, 3, {20, 25}, true},
        {"player 2 entering", 2, 3, {27, 5}, true},
        {"player 2 onto the other side's bar", 2, 3, {5, 26}, false},
        {"a negative place", 1, 3, {-1, 5}, false},
        {"nobody acting", 0, 7, {8, 13}, false},
        {"an arrange", 1, 0, {}, false},
        {"none", 1, 12, {}, false},
        {"beyond none", 1, 40, {}, false},
        {"a negative type", 1, -3, {}, false},
        {"type 4 from a place", 1, 4, {13}, true},
        {"type 6 from the other side's end", 1, 6, {25}, false},
        {"a surrender confirmation", 2, 11, {}, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(make_step(c.player, c.type, c.list).is_valid(), c.expected);
    }
}

// The player decides first, then the type, then the values from the front: {3, 1, 9} comes before
// {3, 2} because 1 is less than 2 at the second position. Types compare as signed numbers, so -1
// comes before 0; compared as unsigned it would come last.
TEST_F(Step, OrdersByPlayerTypeAndValues) {
    struct order_case {
        char const* name;
        step left;
        step right;
        bool is_less;
    };
    order_case const cases[] = {
        {"a prefix first", make_step(1, 3, {3, 1}), make_step(1, 3, {3, 1, 0}), true},
        {"the longer not", make_step(1, 3, {3, 1, 0}), make_step(1, 3, {3, 1}), false},
        {"element by element", make_step(1, 3, {3, 1, 9}), make_step(1, 3, {3, 2}), true},
        {"equal lists", make_step(1, 3, {3, 1}), make_step(1, 3, {3, 1}), false},
        {"negative values", make_step(1, 3, {-5}), make_step(1, 3, {0}), true},
        {"player first", make_step(2, 0, {}), make_step(1, 3, {}), false},
        {"type before values", make_step(1, 1, {9}), make_step(1, 3, {1}), true},
        {"signed types", make_step(1, -1, {}), make_step(1, 0, {}), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left < c.right, c.is_less);
    }
    // The cube takes no part.
    step cubed = make_step(1, 9, {1});
    // The two steps now differ in the cube place alone. Neither is less than the other, so an
    // ordered set using this operator would keep only one of them.
    cubed.set_double_cube_place(static_cast<backgammon::tavla_ledger::double_cube::place_type>(3));
    step const plain = make_step(1, 9, {1});
    EXPECT_FALSE(cubed < plain);
    EXPECT_FALSE(plain < cubed);
}

TEST_F(Step, PrintsOneLine) {
    // Capturing must start before the first print. The empty list still leaves the space after its
    // dash, which the expected text includes.
    testing::internal::CaptureStdout();
    make_step(1, 1, {6, 6, 0, 0, 1}).print();
    make_step(1, 12, {}).print();
    make_step(1, 7, {-8}).print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 - 6, 6, 0, 0, 1\n12 - \n7 - -8\n");
}

TEST_F(Step, TravelsWithItsOwnFields) {
    step sent = make_step(2, 7, {8, 13, -1, INT_MIN, 1, -8});
    sent.set_double_cube_place(static_cast<backgammon::tavla_ledger::double_cube::place_type>(4));
    sent.set_step_time(0, 15);
    step copy(sent);
    // The original changes only after the copy was made; a 99 among the values read back would
    // mean that both share one list.
    sent.add_value(99);
    globals::byte_array bytes = copy.serialize(protocol::utilities::json);

    step read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.get_type(), step::move_back);
    EXPECT_EQ(*read.get_values(), (values{8, 13, -1, INT_MIN, 1, -8}));
    EXPECT_EQ(read.get_double_cube_place(), 4u);
    EXPECT_EQ(read.get_current_player(), 2u);
    EXPECT_EQ(read.get_step_time(0), 15u);

    step assigned;
    assigned = sent;
    // Six values plus the 99 added above: the assignment takes the list as it is now, not as it
    // was when copied.
    EXPECT_EQ(assigned.get_values()->size(), 7u);
    globals::byte_array more(R"({"values":["1"]})", -1);
    // Reading replaces the list instead of adding to it, and turns the text "1" into the number 1.
    // The source of the assignment must still hold its seven values afterwards, which shows that
    // the two lists are separate.
    ASSERT_TRUE(assigned.deserialize(more));
    EXPECT_EQ(*assigned.get_values(), (values{1}));
    EXPECT_EQ(sent.get_values()->size(), 7u);
}

}  // namespace
