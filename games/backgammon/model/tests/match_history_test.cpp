/*
 * Checks the record of a match's games, which can be walked step by step. Steps are collected
 * between game_started and game_finished, which also takes the score text; after that set_game
 * selects a game and a cursor walks its steps. Some reads move the cursor as a side effect, so the
 * order of calls within a test matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavla_ledger/match_history.h>
#include <test_support/records_traces.h>

#include "steps.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::match_history;
using backgammon::tavla_ledger::step;
using tavla_tests::make_step;

// The `from` of each step, which tells the steps of these tests apart.
std::vector<int> froms(std::vector<step const*> const& steps) {
    std::vector<int> found;
    for (step const* each : steps) {
        found.push_back(each->get_from());
    }
    return found;
}

// What a match history answers without a game under its cursor.
void expect_no_game_selected(match_history& history) {
    // With nothing selected is_last_step is true, so a loop that runs until the last step ends at
    // once. The current step is null, so callers have to check it before use.
    EXPECT_TRUE(history.is_last_step());
    EXPECT_EQ(history.get_current_step(), nullptr);
    EXPECT_FALSE(history.forward());
    EXPECT_FALSE(history.backward());
    EXPECT_EQ(history.get_number_of_steps(), 0u);
    EXPECT_TRUE(history.get_steps(2).empty());
    EXPECT_TRUE(history.get_prev_steps().empty());
}

class MatchHistory : public test_support::RecordsTraces {
protected:
    // One finished game of three moves, from 1, 2 and 3.
    void play_three_steps() {
        // The steps must go between start and finish. The records are dropped afterwards, so that
        // a test sees only the entries of its own calls.
        m_history.game_started();
        for (int from = 1; from <= 3; ++from) {
            m_history.add_step(make_step(1, step::move, {from, from + 1}));
        }
        m_history.game_finished("1 : 0");
        take_records();
    }

    match_history m_history{4};
};

TEST_F(MatchHistory, RecordsEveryStepButThePips) {
    m_history.game_started();
    m_history.add_step(make_step(1, step::roll, {3, 4}));
    m_history.add_step(make_step(0, step::pips, {160, 150}));
    m_history.add_step(make_step(1, step::move, {13, 9}));
    m_history.game_finished("1 : 0");
    // Three steps were added, but the pips are left out, so the finished game holds 2.
    EXPECT_EQ(m_history.get_number_of_games(), 1u);
    EXPECT_EQ(m_history.get_number_of_steps(), 2u);
    EXPECT_EQ(m_history.get_score(0), "1 : 0");
    EXPECT_EQ(m_history.get_id(), 4u);
    EXPECT_EQ(match_history::get_type_name(), "backgammon::tavla_ledger::backgammon_match_history");

    // The finished game keeps its own steps; the next game starts empty.
    m_history.game_started();
    m_history.add_step(make_step(2, step::roll, {6, 6}));
    // The second game is still open and the first is still selected, so the count stays 2. Its own
    // single step is counted once it is finished and selected with set_game(1).
    EXPECT_EQ(m_history.get_number_of_steps(), 2u);
    m_history.game_finished("1 : 1");
    m_history.set_game(1);
    EXPECT_EQ(m_history.get_number_of_steps(), 1u);
    EXPECT_EQ(m_history.get_score(1), "1 : 1");
}

TEST_F(MatchHistory, CursorWalksTheSelectedGame) {
    play_three_steps();
    EXPECT_TRUE(m_history.is_first_step());
    EXPECT_FALSE(m_history.is_last_step());
    EXPECT_EQ(m_history.get_current_step()->get_from(), 1);
    struct walk {
        bool (match_history::*move)();
        bool moved;
        int from;
        bool is_first;
        bool is_last;
    };
    // At either end a move returns false and the cursor stays where it is, so the third and the
    // sixth row repeat the position of the row before them.
    walk const walks[] = {
        {&match_history::forward, true, 2, false, false},
        {&match_history::forward, true, 3, false, true},
        {&match_history::forward, false, 3, false, true},
        {&match_history::backward, true, 2, false, false},
        {&match_history::backward, true, 1, true, false},
        {&match_history::backward, false, 1, true, false},
    };
    for (auto const& w : walks) {
        EXPECT_EQ((m_history.*w.move)(), w.moved);
        ASSERT_NE(m_history.get_current_step(), nullptr);
        EXPECT_EQ(m_history.get_current_step()->get_from(), w.from);
        EXPECT_EQ(m_history.is_first_step(), w.is_first);
        EXPECT_EQ(m_history.is_last_step(), w.is_last);
    }
}

TEST_F(MatchHistory, StepListsMoveTheCursor) {
    play_three_steps();
    EXPECT_EQ(froms(m_history.get_steps(2)), (std::vector<int>{1, 2}));
    // The cursor is left on the last step returned, index 1 for two steps, and not one past it.
    EXPECT_EQ(m_history.get_cursor(), 1u);
    m_history.forward();
    // From index 2 this gives the two steps before the cursor and moves it back to 1. At index 0
    // there is nothing before it, so the list is empty and the cursor stays.
    EXPECT_EQ(froms(m_history.get_prev_steps()), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_history.get_cursor(), 1u);
    m_history.rewind();
    EXPECT_TRUE(m_history.get_prev_steps().empty());
    EXPECT_EQ(m_history.get_cursor(), 0u);

    // A count above the steps gives them all; 0 gives none and leaves the cursor.
    take_records();
    EXPECT_EQ(froms(m_history.get_steps(10)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_history.get_cursor(), 2u);
    EXPECT_TRUE(m_history.get_steps(0).empty());
    EXPECT_EQ(m_history.get_cursor(), 2u);
    EXPECT_EQ(tavla_tests::functions_in("match_history"),
              (std::vector<std::string>{"get_steps", "get_steps", "get_steps", "get_steps"}));
}

TEST_F(MatchHistory, NoGamesAnswerNothing) {
    expect_no_game_selected(m_history);
    EXPECT_EQ(m_history.get_score(0), "");
    EXPECT_EQ(m_history.get_cursor(), 0u);
}

// Every index past the games is recorded and reaches nothing.
TEST_F(MatchHistory, GamesBeyondTheEndAnswerNothing) {
    play_three_steps();
    m_history.forward();
    // Only game 0 exists. The index 5 is stored all the same and the cursor goes from 1 back to 0,
    // with two entries logged for the one call.
    m_history.set_game(5);
    EXPECT_EQ(tavla_tests::functions_in("match_history"),
              (std::vector<std::string>{"forward", "set_game", "set_game"}));
    EXPECT_EQ(m_history.get_game_index(), 5u);
    EXPECT_EQ(m_history.get_cursor(), 0u);
    expect_no_game_selected(m_history);
    EXPECT_EQ(m_history.get_score(5), "");
    m_history.set_cursor(9);
    // Selecting a game resets the cursor, so the 9 set just before does not carry over and the
    // first step is current.
    m_history.set_game(0);
    EXPECT_EQ(m_history.get_current_step()->get_from(), 1);
    // The cursor takes 9 although the game has three steps. No step is current then, and all three
    // count as earlier ones. get_prev_steps lowers the cursor by one, to 8, and not to the last
    // step at index 2.
    m_history.set_cursor(9);
    EXPECT_EQ(m_history.get_current_step(), nullptr);
    EXPECT_EQ(froms(m_history.get_prev_steps()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_history.get_cursor(), 8u);
}

}  // namespace
