/*
 * Plays boards by raising steps on the step event, as a server would, instead of calling the board
 * directly. A step reaches the board joined to the table it is raised for; the board then changes
 * its stacks, dice, cube or pips, and the tests compare these with copies taken beforehand. Long
 * seeded games check that moves can be undone, while malformed and random steps check that bad
 * numbers stay within the 28 places and four dice slots. The rest covers cube steps, ignored
 * types, laying out afresh, and which boards hear a step at all.
 */
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavla_ledger/board.h>
#include <tavla_ledger/step.h>
#include <test_support/records_traces.h>

#include "backgammon_events.h"
#include "server_moves.h"
#include "steps.h"
#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::board;
using backgammon::tavla_ledger::step;
using tavla_tests::backgammon_table;
using tavla_tests::make_step;
using tavla_tests::raise_step;
using tavla_tests::stacks;
using tavla_tests::stacks_of;
using slots = std::vector<unsigned>;
using values = std::vector<int>;

using tavla_tests::side_1;
using tavla_tests::side_2;

class BoardSteps : public test_support::RecordsTraces {
protected:
    // The count includes the function's own scope, so a call without entries gives 1.
    static std::size_t entries_of(std::string const& function) {
        std::vector<std::string> const functions = tavla_tests::functions_in("board");
        return static_cast<std::size_t>(std::count(functions.begin(), functions.end(), function));
    }
};

// A move and its back step, as the server sends them, from every start position: each back
// step puts every stack and the dice's played state back, and undoing a whole roll in reverse
// puts back the slots it started with.
TEST_F(BoardSteps, ServerMovesAreUndoneExactly) {
    // What the play went through, over all variants.
    int double_hits = 0;
    // Hit checkers wait on 26 or 27, so a move from either place brings one back into play.
    int entries_from_the_bar = 0;
    int doubles = 0;
    // Variant 6 is left out because it lays out no checkers to play with.
    for (unsigned const variant : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u}) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        backgammon_table table(variant);
        board& played = table.get_board();
        played.arrange();
        tavla_tests::server_moves server(variant * 7919u);
        // Separate from the server's generator, so the choice to undo draws nothing from the
        // sequence behind rolls and moves. Both seeds depend on the variant alone, which makes a
        // failure repeatable.
        std::mt19937 choices(variant);
        int hits = 0;
        int back_steps = 0;
        for (unsigned turn = 0; turn < 60; ++turn) {
            unsigned const player = 1 + turn % 2;
            raise_step(table.get_table(), server.roll(player));
            doubles += played.get_dice().is_double() ? 1 : 0;
            // Taken after the roll was raised, so the slots hold the new dice with nothing played
            // yet.
            stacks const roll_start = stacks_of(played);
            slots const roll_slots = *played.get_dice().get_dices();
            std::vector<step> moves;
            while (std::optional<step> const moved = server.move(played, player)) {
                stacks const before = stacks_of(played);
                auto const state = played.get_dice().get_state();
                raise_step(table.get_table(), *moved);
                hits += moved->get_number_of_hittings();
                double_hits += moved->get_number_of_hittings() == 2 ? 1 : 0;
                entries_from_the_bar += moved->get_from() >= 26 ? 1 : 0;
                // About one move in three is undone, compared and then played again, so the board
                // still agrees with the list of moves.
                if (choices() % 3 == 0) {
                    raise_step(table.get_table(), moved->build_back_step());
                    ++back_steps;
                    ASSERT_EQ(stacks_of(played), before);
                    ASSERT_EQ(played.get_dice().get_state(), state);
                    raise_step(table.get_table(), *moved);
                }
                moves.push_back(*moved);
            }
            if (choices() % 4 == 0) {
                // Later moves go back first, since they may rest on earlier ones: after 13 to 8
                // and 8 to 5, undoing the first move first would look on 8 for a checker that
                // stands on 5.
                for (auto undone = moves.rbegin(); undone != moves.rend(); ++undone) {
                    raise_step(table.get_table(), undone->build_back_step());
                }
                ASSERT_EQ(stacks_of(played), roll_start);
                ASSERT_EQ(*played.get_dice().get_dices(), roll_slots);
                // Replayed in the original order, so the game goes on as if nothing had been
                // undone.
                for (step const& again : moves) {
                    raise_step(table.get_table(), again);
                }
            }
        }
        // The play went somewhere: checkers were hit and moves taken back.
        EXPECT_GT(hits, 0);
        EXPECT_GT(back_steps, 0);
        // This is the number for one side. Variant 3 lays out three checkers a side, the others
        // here fifteen; moves and hits only shift them between places.
        EXPECT_EQ(played.get_number_of_checkers(), variant == 3 ? 3u : 15u);
    }
    // Checked over all variants together, because a single variant's game need not contain such a
    // play.
    EXPECT_GT(double_hits, 0);
    EXPECT_GT(entries_from_the_bar, 0);
    EXPECT_GT(doubles, 0);
}

TEST_F(BoardSteps, HitCheckersWaitOnTheOpponentsStartPlace) {
    backgammon_table table(1);
    board& played = table.get_board();
    played.arrange();
    // Replaces side 1's three checkers on 8 with a lone side 2 checker that can be hit.
    played.set(8, side_2, 1);
    raise_step(table.get_table(), make_step(1, step::roll, {5, 3, 0, 0, 0}));
    stacks const before = stacks_of(played);

    // Moves from 13 to 8 with one hitting, on place 8. The distance is 5, so the slot that held 5
    // becomes 0 and the 3 stays.
    step const hitting = make_step(1, step::move, {13, 8, 2, 0, 1, 8});
    raise_step(table.get_table(), hitting);
    EXPECT_EQ(stacks_of(played)[27], (slots{2}));
    EXPECT_EQ(stacks_of(played)[8], (slots{1}));
    EXPECT_EQ(played.get_number_of_checkers_in_point(side_1, 13), 4u);
    EXPECT_EQ(*played.get_dice().get_dices(), (slots{0, 3, 0, 0}));

    // The mover has to leave 8 before the hit checker returns from 27, because moves take the top
    // checker; the other way round, the side 2 checker would be the one taken.
    raise_step(table.get_table(), hitting.build_back_step());
    EXPECT_EQ(stacks_of(played), before);
    EXPECT_EQ(*played.get_dice().get_dices(), (slots{5, 3, 0, 0}));

    // Side 2's hits wait on place 26, and come back from there.
    played.set(5, side_1, 1);
    stacks const before_side_2 = stacks_of(played);
    // Side 2 runs upwards: 1 to 5 uses the 4 of the roll, and the lone side 1 checker on 5 is hit.
    step const hit_by_2 = make_step(2, step::move, {1, 5, 0, 2, 1, 5});
    raise_step(table.get_table(), make_step(2, step::roll, {6, 4, 0, 0, 0}));
    raise_step(table.get_table(), hit_by_2);
    EXPECT_EQ(stacks_of(played)[26], (slots{1}));
    EXPECT_EQ(stacks_of(played)[5], (slots{2}));
    raise_step(table.get_table(), hit_by_2.build_back_step());
    EXPECT_EQ(stacks_of(played), before_side_2);
}

// Server numbers reach no memory outside the places and slots: each malformed step changes
// only what its readable numbers name.
TEST_F(BoardSteps, MalformedStepsStayInsideTheBoard) {
    struct malformed_case {
        char const* name;
        step sent;
        // Edits a copy of the stacks into what the board should hold after the step.
        std::function<void(stacks&)> change;
    };
    auto const nothing = [](stacks&) {};
    // Used where only the hitting part is unusable: the move itself still takes place.
    auto const one_from_13_to_8 = [](stacks& all) {
        all[13].pop_back();
        all[8].push_back(1);
    };
    // A bad target leaves the source whole, so no checker is taken up and then lost. A bad hitting
    // place is skipped without stopping the move, and a negative count means no hittings. Bad dice
    // are seen here only through the unchanged stacks and the number of slots.
    malformed_case const cases[] = {
        {"source 28", make_step(1, 3, {28, 8, 0, 0}), nothing},
        {"source -1", make_step(1, 3, {-1, 8, 0, 0}), nothing},
        {"target 28", make_step(1, 3, {13, 28, 0, 0}), nothing},
        {"target INT_MIN", make_step(1, 3, {13, INT_MIN, 0, 0}), nothing},
        {"hitting 28", make_step(1, 3, {13, 8, 0, 0, 1, 28}), one_from_13_to_8},
        {"hitting INT_MIN", make_step(1, 3, {13, 8, 0, 0, 1, INT_MIN}), one_from_13_to_8},
        {"hitting -28 back", make_step(1, 7, {13, 8, 0, 0, 1, -28}), one_from_13_to_8},
        {"hitting INT_MIN back", make_step(1, 7, {13, 8, 0, 0, 1, INT_MIN}), one_from_13_to_8},
        {"count INT_MAX with one hitting", make_step(2, 3, {1, 2, 0, 0, INT_MAX, 6}),
         [](stacks& all) {
             // The count claims INT_MAX hittings but only one place follows, so only that one is
             // used: side 1's checker on 6 goes to 26, then the move from 1 to 2 is made.
             all[6].pop_back();
             all[26].push_back(1);
             all[1].pop_back();
             all[2].push_back(2);
         }},
        {"a negative count", make_step(1, 3, {13, 8, 0, 0, -5, 6}), one_from_13_to_8},
        {"an empty source", make_step(1, 3, {3, 2, 0, 0}), nothing},
        {"a move of two numbers", make_step(1, 3, {13, 8}), one_from_13_to_8},
        {"a move without a target", make_step(1, 3, {13}),
         [](stacks& all) {
             // A missing number is read as 0, so the checker goes to place 0.
             all[13].pop_back();
             all[0].push_back(1);
         }},
        {"a move of nothing", make_step(1, 3, {}), [](stacks&) {}},
        {"a die of 7", make_step(1, 1, {7, 3, 0, 0, 0}), nothing},
        {"a die of -1", make_step(1, 1, {3, -1, 0, 0, 0}), nothing},
        {"a roll of one number", make_step(1, 1, {3}), nothing},
        {"an unknown player", make_step(9, 3, {13, 8, 0, 0, 1, 1}),
         [](stacks& all) {
             // Player 9 is handled like side 2, whose hits wait on 26, so even a side 2 checker
             // hit on 1 goes there. The move then takes the top of 13 without asking whose it is.
             all[1].pop_back();
             all[26].push_back(2);
             all[13].pop_back();
             all[8].push_back(1);
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case keeps one step's changes out of the next.
        backgammon_table table(1);
        board& played = table.get_board();
        played.arrange();
        raise_step(table.get_table(), make_step(1, step::roll, {6, 5, 0, 0, 0}));
        stacks expected = stacks_of(played);
        c.change(expected);
        raise_step(table.get_table(), c.sent);
        EXPECT_EQ(stacks_of(played), expected);
        EXPECT_EQ(played.get_dice().get_dices()->size(), 4u);
    }
}

TEST_F(BoardSteps, RandomStepsStayInsideTheBoard) {
    backgammon_table table(5);
    board& played = table.get_board();
    played.arrange();
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> type(-2, 14);
    // Reaches a little past places 0 to 27 on both sides, so many numbers name real places; about
    // one in four is drawn from the whole int range instead.
    std::uniform_int_distribution<int> small(-30, 30);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> length(0, 9);
    for (int round = 0; round < 5000; ++round) {
        values numbers;
        // The length is drawn once, before the loop; a length of 0 sends a step without numbers.
        for (int index = length(random); index > 0; --index) {
            numbers.push_back(random() % 4 == 0 ? any(random) : small(random));
        }
        step sent = make_step(static_cast<unsigned>(random() % 4), type(random), numbers);
        sent.set_double_cube_place(
            static_cast<backgammon::tavla_ledger::double_cube::place_type>(random()));
        raise_step(table.get_table(), sent);
        // Dropped every round so that the records of 5000 steps do not pile up.
        take_records();
    }
    unsigned total = 0;
    // Adds up the stacks of both sides on every place. Fifteen a side makes 30, so a lost or
    // doubled checker would change the sum.
    for (auto const& stack : stacks_of(played)) {
        total += static_cast<unsigned>(stack.size());
    }
    EXPECT_EQ(total, 30u);
    EXPECT_EQ(played.get_dice().get_dices()->size(), 4u);
}

TEST_F(BoardSteps, CubeStepsMoveTheCube) {
    struct cube_case {
        char const* name;
        step sent;
        int value;
        unsigned place;
        std::size_t entries;
    };
    auto const confirmation = [](int confirmed, unsigned place) {
        step made = make_step(2, step::double_confirmation, {confirmed});
        made.set_double_cube_place(
            static_cast<backgammon::tavla_ledger::double_cube::place_type>(place));
        return made;
    };
    // Each case starts from a cube of 16 on place 9. Doubling stores its number even when it is 0
    // or negative, with place 3 for 2 and place 4 for 0 and -2. A confirmation keeps 16: zero
    // leaves the place at 9, while any other number tried, even -3, takes the place carried by the
    // step, with no upper bound at 12345.
    cube_case const cases[] = {
        {"doubling to 2", make_step(1, step::doubling, {2}), 2, 3, 0},
        {"doubling to 0", make_step(1, step::doubling, {0}), 0, 4, 2},
        {"doubling to -2", make_step(1, step::doubling, {-2}), -2, 4, 0},
        {"not confirmed", confirmation(0, 7), 16, 9, 0},
        {"confirmed", confirmation(1, 7), 16, 7, 0},
        {"confirmed in any way", confirmation(-3, 12345), 16, 12345, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        backgammon_table table(1);
        board& played = table.get_board();
        played.set_double_cube(16);
        played.set_double_cube_place(
            static_cast<backgammon::tavla_ledger::double_cube::place_type>(9));
        // Drops the records of the setters, so the count below covers the raised step alone.
        take_records();
        raise_step(table.get_table(), c.sent);
        EXPECT_EQ(played.get_double_cube(), c.value);
        EXPECT_EQ(played.get_double_cube_place(), c.place);
        EXPECT_EQ(entries_of("step"), 1 + c.entries);
    }
}

TEST_F(BoardSteps, OtherStepTypesChangeNothing) {
    backgammon_table table(1);
    board& played = table.get_board();
    played.arrange();
    raise_step(table.get_table(), make_step(1, step::roll, {4, 4, 1, 0, 2}));
    EXPECT_EQ(*played.get_dice().get_dices(), (slots{0, 4, 4, 4}));
    EXPECT_EQ(played.get_dice().get_type(), 2u);
    globals::byte_array const before = played.serialize(protocol::utilities::json);
    // The numbers would make a valid move from 13 to 8, so it is the type alone that makes the
    // board ignore them.
    for (int const type : {4, 5, 6, 10, 11, 12, 40, -1}) {
        SCOPED_TRACE(type);
        raise_step(table.get_table(), make_step(1, type, {13, 8, 0, 0}));
        EXPECT_EQ(played.serialize(protocol::utilities::json), before);
    }
    raise_step(table.get_table(), make_step(0, step::pips, {150, 160}));
    EXPECT_EQ(played.get_pips_1(), 150);
    EXPECT_EQ(played.get_pips_2(), 160);
}

TEST_F(BoardSteps, ArrangeStepsAndResetLayOutAfresh) {
    backgammon_table table(1);
    board& played = table.get_board();
    // These stray checkers must go, or side 1 would have 17 and the position would not be a
    // starting one.
    played.push(3, side_1, 2);
    played.set_double_cube(4);
    raise_step(table.get_table(), make_step(0, step::arrange, {}));
    EXPECT_TRUE(played.is_starting_position(side_1));
    EXPECT_EQ(played.get_number_of_checkers(), 15u);
    EXPECT_EQ(played.get_double_cube(), 0);

    raise_step(table.get_table(), make_step(1, step::roll, {6, 2, 0, 0, 1}));
    // Spoils the layout by hand, so the position checked after the reset has to come from laying
    // out again.
    played.move(24, 18);
    played.reset();
    EXPECT_TRUE(played.is_starting_position(side_1));
    EXPECT_EQ(played.get_dice().get_type(), 3u);
    EXPECT_EQ(*played.get_dice().get_dices(), (slots{0, 0, 0, 0}));
    EXPECT_EQ(played.get_dice().get_cube_1(), 0u);
}

// Persian lays out nothing: only the cube goes back.
TEST_F(BoardSteps, ArrangeStepsOfPersianKeepTheCheckers) {
    backgammon_table persian(6);
    board& kept = persian.get_board();
    kept.push(3, side_1, 2);
    kept.set_double_cube(4);
    raise_step(persian.get_table(), make_step(0, step::arrange, {}));
    EXPECT_EQ(kept.get_number_of_checkers_in_point(3), 2u);
    EXPECT_EQ(kept.get_double_cube(), 0);
}

TEST_F(BoardSteps, BoardsHearOnlyTheirTable) {
    backgammon_table table(1);
    tavla_tests::register_events();
    board alone(nullptr, 5, "alone");
    raise_step(table.get_table(), make_step(0, step::pips, {10, 20}));
    EXPECT_EQ(alone.get_pips_1(), 0);
    EXPECT_EQ(table.get_board().get_pips_1(), 10);
    // A null table matches the board that has none: it takes 30, while the table's board keeps the
    // 10 from before.
    raise_step(nullptr, make_step(0, step::pips, {30, 40}));
    EXPECT_EQ(alone.get_pips_1(), 30);
    EXPECT_EQ(table.get_board().get_pips_1(), 10);
}

// The table frees its board, which leaves the step event: later steps reach nothing (ASan
// would see a board still joined).
TEST_F(BoardSteps, DestroyedBoardsHearNoStep) {
    backgammon_table table(1);
    table.get_table()->set_board(nullptr);
    raise_step(table.get_table(), make_step(0, step::pips, {10, 20}));
    raise_step(table.get_table(), make_step(0, step::arrange, {}));

    tavla_tests::register_events();
    // Made on the heap so that it can be destroyed before the step is raised.
    auto* const alone = new board(nullptr, 5, "alone");
    delete alone;
    raise_step(nullptr, make_step(0, step::pips, {30, 40}));
    // No board is left to compare, so getting this far is the result.
    SUCCEED();
}

}  // namespace
