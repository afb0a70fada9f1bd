/*
 * Tests how a game cuts its scores down to what the players' stacks can pay. A stack is the
 * shallow stack's magnitude plus the match score, so with 100 a match score of -90 leaves 10. A
 * test builds a game from match scores, sets points for pairs of seats, normalises and compares
 * the relative scores. Fixed cases carry worked figures, and a random run checks the general rules
 * on extreme values.
 */
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <test_support/captured_log.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::game;
using ofc_poker::pineapple_ledger::match;
using test_support::captured_log;

namespace {

// A game on a table whose every seat holds a ready player; each seat starts the
// game with the match score given, and the shallow stack is set on the options.
class Normalization : public ofc_poker::pineapple_ledger::testing::OfcTable {
protected:
    // Returns the running game and leaves m_table and m_match pointing at its table and match, so
    // a test can still change options or seats afterwards.
    game* game_with(std::vector<int> const& match_scores, int shallow_stack = -100) {
        // One test may call this many times in the same session, so each table takes a new id.
        m_table = open_full_table(static_cast<unsigned>(match_scores.size()), m_next_table++);
        options_of(m_table)->set_shallow_stack(shallow_stack);
        m_match = start_match(m_table);
        for (std::size_t seat = 0; seat < match_scores.size(); ++seat) {
            // A single game score per seat makes the match score equal to the number given.
            m_match->add_game_score(static_cast<unsigned>(seat + 1), match_scores[seat]);
        }
        return start_game(m_table);
    }

    vantorin::database::table* m_table = nullptr;
    match* m_match = nullptr;
    unsigned m_next_table = 1;
};

// The relative score of every ordered pair, row by row.
std::vector<std::vector<int>> relative_scores(game const& played) {
    unsigned const count = static_cast<unsigned>(played.get_seats()->size());
    // Row seat - 1 and column opponent - 1, with the diagonal included.
    std::vector<std::vector<int>> scores(count, std::vector<int>(count));
    for (unsigned seat = 1; seat <= count; ++seat) {
        for (unsigned opponent = 1; opponent <= count; ++opponent) {
            scores[seat - 1][opponent - 1] = played.get_relative_score(seat, opponent);
        }
    }
    return scores;
}

}  // namespace

// Seat 1 (stack 10) loses 8 to seat 2 and 7 to seat 3: scaled to 80/15 and 70/15,
// truncated to 5 and 4, and the remaining point taken from the larger loss.
TEST_F(Normalization, TheWorkedExample) {
    captured_log log;
    game* const played = game_with({-90, 50, 40});
    played->set_front_point(1, 2, -8);
    played->set_back_point(1, 3, -7);
    played->normalize_scores();
    EXPECT_EQ(played->get_relative_score(1, 2), -6);
    EXPECT_EQ(played->get_relative_score(1, 3), -4);
    // Compensation takes up the difference between the normalised and the raw score: -6 + 8 = 2
    // and -4 + 7 = 3. The losses now add up to 10, the whole stack of seat 1.
    EXPECT_EQ(played->get_compensation(1, 2), 2);
    EXPECT_EQ(played->get_compensation(1, 3), 3);
    EXPECT_EQ(played->get_relative_score(2, 1), 6);
    EXPECT_EQ(played->get_relative_score(3, 1), 4);
    EXPECT_EQ(played->get_front_point(1, 2), -8);
    EXPECT_EQ(played->get_back_point(1, 3), -7);
    EXPECT_EQ(log.text(), "");
}

// Input and outcome of one run. The expected matrix is complete, so the mirrored half is compared
// as well.
struct normalization_case {
    char const* name;
    std::vector<int> match_scores;
    // May carry either sign, as only the magnitude counts.
    int shallow_stack;
    // (seat, opponent, front points) set before the normalisation.
    std::vector<std::vector<int>> points;
    std::vector<std::vector<int>> expected;
};

TEST_F(Normalization, CapsAndScalesByTheStacks) {
    // In the first case seat 1 has a stack of 7 and loses 5 twice: 5 times 7 / 10 truncates to 3,
    // and the missing point goes to seat 2, the lower seat. A pair is also limited by both stacks:
    // a win of 20 against a stack of 10 becomes 10, and a win of 30 by a player with a stack of 20
    // becomes 20. A stack of 0 leaves that player's scores as they are.
    normalization_case const cases[] = {
        {"equal losses: the extra point from the lower seat",
         {-93, 0, 0},
         -100,
         {{1, 2, -5}, {1, 3, -5}},
         {{0, -4, -3}, {4, 0, 0}, {3, 0, 0}}},
        {"a win capped by the loser's stack", {-90, 0}, -100, {{2, 1, 20}}, {{0, -10}, {10, 0}}},
        {"a loss within the stack kept",
         {-50, 0, 0},
         -100,
         {{1, 2, -8}, {1, 3, -7}},
         {{0, -8, -7}, {8, 0, 0}, {7, 0, 0}}},
        {"a loss within the stack, a win capped by the winner's stack",
         {-50, -80},
         -100,
         {{1, 2, -30}},
         {{0, -20}, {20, 0}}},
        {"a spent player is not normalised", {-100, 50}, -100, {{1, 2, 8}}, {{0, 8}, {-8, 0}}},
        {"a spent player, shallow stack stored positive",
         {-100, 50},
         100,
         {{1, 2, 8}},
         {{0, 8}, {-8, 0}}},
        // Equal totals of -6: seat 1 comes first in the walk, and its normalisation
        // leaves seat 2 nothing to scale.
        {"equal totals, seat 1 first",
         {-97, -98, -85},
         -100,
         {{1, 2, -5}, {1, 3, -1}, {2, 3, -11}},
         {{0, -2, 0}, {2, 0, -2}, {0, 2, 0}}},
        {"equal totals, seat 1 first, roles swapped",
         {-98, -97, -85},
         -100,
         {{2, 1, -5}, {2, 3, -1}, {1, 3, -11}},
         {{0, 2, -2}, {-2, 0, -1}, {2, 1, 0}}},
        {"a fifth seat takes part",
         {-90, 50, 0, 0, 40},
         -100,
         {{1, 2, -8}, {1, 5, -7}},
         {{0, -6, 0, 0, -4}, {6, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}}},
    };
    for (normalization_case const& c : cases) {
        SCOPED_TRACE(c.name);
        captured_log log;
        game* const played = game_with(c.match_scores, c.shallow_stack);
        for (std::vector<int> const& set : c.points) {
            // The setter fills the mirrored record, so a pair is listed once.
            played->set_front_point(static_cast<unsigned>(set[0]), static_cast<unsigned>(set[1]),
                                    set[2]);
        }
        // The order of scaling and capping shows in the result. In the first case of equal totals
        // the stacks are 3, 2 and 15. Seat 1's losses of 5 and 1 scale to 2 and 0, the spare point
        // makes the first 3, and seat 2's stack cuts that to 2. Capping first would give 2 + 1 =
        // 3, exactly seat 1's stack, and the loss of 1 to seat 3 would remain.
        played->normalize_scores();
        EXPECT_EQ(relative_scores(*played), c.expected);
        // A remainder that found no place would be logged, so an empty log means the points added
        // up.
        EXPECT_EQ(log.text(), "");
    }
}

// Three losses of 1 against a stack of 2 all truncate to 0; one point goes back to the
// first of them, and the point left over is reported and dropped.
TEST_F(Normalization, AnUnplacedRemainderIsLoggedAndTheScoresApplied) {
    captured_log log;
    game* const played = game_with({-98, 0, 0, 0});
    // Seat 1 loses 3 in all against a stack of 2, so 1 times 2 / 3 truncates to 0 for each winner
    // and 2 points remain to be placed.
    for (unsigned winner = 2; winner <= 4; ++winner) {
        played->set_middle_royalty(1, winner, -1);
    }
    played->normalize_scores();
    EXPECT_EQ(log.text(), "critical Invalid normalization\n");
    // Adding the second point to the same pair would turn a raw loss of 1 into a loss of 2. Seat 1
    // therefore loses 1 although its stack is 2.
    EXPECT_EQ(relative_scores(*played)[0], (std::vector<int>{0, -1, 0, 0}));
}

// Server compensations that turn two small raw wins into losses: the losses to scale
// sum to more than nothing, so no score changes (no loss becomes a win).
TEST_F(Normalization, LossesThatSumToNothingChangeNoScore) {
    game* const played = game_with({-95, 0, 0});
    // The relative scores become 2 - 6 = -4 twice, a loss of 8 against a stack of 5, while the
    // points without compensation add up to +4.
    played->set_front_point(1, 2, 2);
    played->set_compensation(1, 2, -6);
    played->set_front_point(1, 3, 2);
    played->set_compensation(1, 3, -6);
    std::vector<std::vector<int>> const before = relative_scores(*played);
    take_entries();
    // Called directly, so the one entry expected below belongs to this step and not to
    // normalize_scores.
    played->normalize_player_scores(1);
    EXPECT_EQ(relative_scores(*played), before);
    EXPECT_EQ(take_functions("game"), (std::vector<std::string>{"normalize_player_scores"}));
}

TEST_F(Normalization, WithoutASeatMatchOrOptionsNothingChanges) {
    game* const played = game_with({-95, 0});
    played->set_front_point(1, 2, -10);
    std::vector<std::vector<int>> const before = relative_scores(*played);
    take_entries();
    // Seats 0 and 3 lie outside a game of two; each call leaves one entry and changes nothing.
    played->normalize_overflows(0);
    played->normalize_overflows(3);
    played->normalize_player_scores(0);
    played->normalize_player_scores(3);
    EXPECT_EQ(take_functions("game"),
              (std::vector<std::string>{"normalize_overflows", "normalize_overflows",
                                        "normalize_player_scores", "normalize_player_scores"}));
    // The seats stay in the list but hold nobody, so there is no player to normalise. Just the
    // last entry is compared below, since other calls may leave entries before it.
    m_match->reset_seat_state(1);
    m_match->reset_seat_state(2);
    take_entries();
    played->normalize_scores();
    EXPECT_EQ(relative_scores(*played), before);
    std::vector<std::string> const entries = take_entries("game");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "game normalize_scores");
}

// Extreme server values: after each normalisation the matrix is antisymmetric and,
// where compensations start at 0, no score grows in size or changes its sign.
TEST_F(Normalization, RandomMatricesStayAntisymmetricAndOnlyShrink) {
    // The fixed seed gives the same sequence on each run, so a failing trial can be repeated.
    std::mt19937 random(20240611);
    // Values at and next to the int limits, where a sum, negation or product in 32 bits could
    // overflow.
    int const extremes[] = {INT_MIN, INT_MIN + 1, -1000, -100, -1, 0, 1, 100, 1000, INT_MAX};
    // About one draw in three is an extreme, the others fall between -200 and 200. The remainder
    // is cast to int before the subtraction, because random() is unsigned and would wrap below 0.
    auto const any_int = [&] {
        if (random() % 3 == 0) {
            return extremes[random() % std::size(extremes)];
        }
        return static_cast<int>(static_cast<int>(random() % 401) - 200);
    };
    using setter = void (game::*)(unsigned, unsigned, int);
    setter const points[] = {&game::set_front_point,    &game::set_middle_point,
                             &game::set_back_point,     &game::set_front_royalty,
                             &game::set_middle_royalty, &game::set_back_royalty,
                             &game::set_scoop};
    for (unsigned count = 2; count <= 6; ++count) {
        // One game serves the 150 trials of a seat count. This works because a trial overwrites
        // the shallow stack, the match scores and the eight fields of each pair, including
        // compensations left by the trial before.
        game* const played = game_with(std::vector<int>(count, 0));
        for (int trial = 0; trial < 150; ++trial) {
            SCOPED_TRACE(std::to_string(count) + " seats, trial " + std::to_string(trial));
            options_of(m_table)->set_shallow_stack(any_int());
            // Even trials start without compensation and get the stricter checks; odd ones start
            // from arbitrary compensation, where only antisymmetry is required.
            bool const starts_at_zero = trial % 2 == 0;
            for (unsigned seat = 1; seat <= count; ++seat) {
                m_match->get_seats()->at(seat - 1).get_scores()->assign(
                    {any_int(), any_int(), any_int()});
                // Opponents above the seat are enough, as the setters write the other half.
                for (unsigned opponent = seat + 1; opponent <= count; ++opponent) {
                    for (setter const set : points) {
                        std::invoke(set, played, seat, opponent, random() % 2 == 0 ? any_int() : 0);
                    }
                    played->set_compensation(seat, opponent, starts_at_zero ? 0 : any_int());
                }
            }
            std::vector<std::vector<int>> const before = relative_scores(*played);
            played->normalize_scores();
            std::vector<std::vector<int>> const after = relative_scores(*played);
            for (unsigned seat = 0; seat < count; ++seat) {
                for (unsigned opponent = 0; opponent < count; ++opponent) {
                    // The negation cannot overflow, because relative scores stop at -INT_MAX.
                    ASSERT_EQ(after[seat][opponent], -after[opponent][seat]);
                    if (starts_at_zero) {
                        ASSERT_LE(std::llabs(after[seat][opponent]),
                                  std::llabs(before[seat][opponent]));
                        // A product of 0 or more means that the sign is kept or the score has
                        // dropped to 0. It is taken in 64 bits, as INT_MAX squared does not fit an
                        // int.
                        ASSERT_GE(
                            static_cast<long long>(after[seat][opponent]) * before[seat][opponent],
                            0);
                    }
                }
            }
        }
    }
}
