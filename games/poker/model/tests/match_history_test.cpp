/*
 * Checks how a match history groups the steps added to it into moments, and how a cursor moves
 * over those moments for replay. A moment holds one main step and the steps attached to it, so
 * counts and cursor positions refer to moments, not to single steps. Most tests fill a history
 * directly and need no table; the last one opens a table, starts a match and hands a moment to its
 * board. Several tests also count log entries, and take the earlier ones first so that they don't
 * enter the count.
 */
#include <holdem_ledger/match_history.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>

#include "playing_cards.h"
#include "poker_steps.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::match;
using poker::holdem_ledger::match_history;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::cards_of;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::six_players;

class MatchHistory : public poker::holdem_ledger::testing::poker_table_test {
protected:
    MatchHistory() : poker_table_test("match_history") {}
};

// The types of a moment: its main step, then its attached ones.
std::vector<int> types_of(match_history::history_step const* moment) {
    std::vector<int> types{moment->main_step.get_step_type_as_integer()};
    for (step const& attached : moment->attached_steps) {
        types.push_back(attached.get_step_type_as_integer());
    }
    return types;
}

// A history of `count` fold steps of seats 1, 2, ...
void fill(match_history& history, unsigned count) {
    // Seats start at 1 and cursor positions at 0, so the step at position 1 belongs to seat 2. The
    // tests use the seat to tell which step they were given.
    for (unsigned seat = 1; seat <= count; ++seat) {
        history.add_step(make_step(step::fold, {}, {}, seat));
    }
}

}  // namespace

TEST_F(MatchHistory, GroupsWinPercentsAndDiscardsWithTheStepBefore) {
    match_history history(7);
    EXPECT_EQ(history.get_id(), 7u);
    EXPECT_EQ(history.get_owner(), nullptr);
    EXPECT_TRUE(history.properties().empty());
    history.add_step(make_step(step::deal, {1, 0}));
    history.add_step(make_step(step::wager, {0, 2}, {}, 2));
    history.add_step(make_step(step::win_percents, {40, 60}));
    history.add_step(make_step(step::wager, {0, 4}, {}, 3));
    history.add_step(make_step(step::discard_cards, {}, cards_of("2c 3d"), 3));
    history.add_step(make_step(step::win, {1, 6, 3}));
    // Six steps make four moments: the percentages join the first wager and the discard joins the
    // second, while deal and win stand alone.
    ASSERT_EQ(history.get_count_of_steps(), 4u);
    std::vector<match_history::history_step*> const all = history.get_steps(4);
    EXPECT_EQ(types_of(all[0]), (std::vector<int>{0}));
    EXPECT_EQ(types_of(all[1]), (std::vector<int>{3, 16}));
    EXPECT_EQ(types_of(all[2]), (std::vector<int>{3, 12}));
    EXPECT_EQ(types_of(all[3]), (std::vector<int>{9}));
    EXPECT_EQ(all[1]->attached_steps[0].get_values(), (std::vector<double>{40, 60}));
}

TEST_F(MatchHistory, DropsACollectWithoutTriplets) {
    match_history history(1);
    history.add_step(make_step(step::collect_pot));
    // Values count in threes here: none or two leave the history empty, while the three values 2,
    // 5, 1 below are kept as a step.
    history.add_step(make_step(step::collect_pot, {1, 2}));
    EXPECT_EQ(history.get_count_of_steps(), 0u);
    history.add_step(make_step(step::collect_pot, {2, 5, 1}));
    EXPECT_EQ(history.get_count_of_steps(), 1u);
}

// Nothing to attach to: the step opens a moment of its own and is not lost.
TEST_F(MatchHistory, AnAttachedStepWithoutAMomentBeforeOpensItsOwn) {
    match_history history(1);
    take_entries();
    history.add_step(make_step(step::win_percents, {50, 50}));
    EXPECT_EQ(entries_of("add_history_step"), 2);
    ASSERT_EQ(history.get_count_of_steps(), 1u);
    EXPECT_EQ(history.get_current_step()->main_step.get_type(), step::win_percents);
}

TEST_F(MatchHistory, MovesItsCursorWithinTheSteps) {
    match_history history(1);
    fill(history, 3);
    // With three steps, position 2 is the last, so forward() returns false and leaves the cursor
    // where it is.
    history.set_cursor(2);
    EXPECT_TRUE(history.is_last_step());
    EXPECT_FALSE(history.forward());
    EXPECT_EQ(history.get_cursor(), 2u);
    EXPECT_TRUE(history.backward());
    EXPECT_TRUE(history.backward());
    EXPECT_EQ(history.get_cursor(), 0u);
    EXPECT_FALSE(history.backward());
    EXPECT_TRUE(history.is_first_step());
    EXPECT_EQ(history.get_current_step()->main_step.get_current_player(), 1u);
    EXPECT_TRUE(history.forward());
    EXPECT_EQ(history.get_current_step()->main_step.get_current_player(), 2u);

    // The cursor is not limited to the steps there are: 7 is accepted with only three. There is
    // then no current step and forward() fails, but backward() still moves by one, to 6, which is
    // also past the end.
    history.set_cursor(7);
    take_entries();
    EXPECT_EQ(history.get_current_step(), nullptr);
    EXPECT_EQ(entries_of("get_current_step"), 2);
    EXPECT_FALSE(history.forward());
    EXPECT_EQ(entries_of("forward"), 2);
    EXPECT_TRUE(history.backward());
    EXPECT_EQ(history.get_cursor(), 6u);
}

TEST_F(MatchHistory, ReplaysByRebuildingTheStepsBefore) {
    match_history history(1);
    fill(history, 5);
    // The argument is a number of steps, not a position: asking for 2 returns positions 0 and 1
    // and leaves the cursor on 1.
    std::vector<match_history::history_step*> const first_two = history.get_steps(2);
    ASSERT_EQ(first_two.size(), 2u);
    EXPECT_EQ(first_two[1]->main_step.get_current_player(), 2u);
    EXPECT_EQ(history.get_cursor(), 1u);
    // Returns the steps before the cursor and moves it onto the last of them: from 1 that is one
    // step, at position 0. From 0 nothing precedes it, so the list is empty and the cursor stays.
    std::vector<match_history::history_step*> const before = history.get_prev_steps();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0]->main_step.get_current_player(), 1u);
    EXPECT_EQ(history.get_cursor(), 0u);
    EXPECT_TRUE(history.get_prev_steps().empty());
    EXPECT_EQ(history.get_cursor(), 0u);

    // Beyond the steps: all of them, the cursor on the last.
    take_entries();
    EXPECT_EQ(history.get_steps(9).size(), 5u);
    EXPECT_EQ(history.get_cursor(), 4u);
    EXPECT_EQ(entries_of("get_steps"), 2);
    // Asking for no steps leaves the cursor alone, still on 4 from the call before.
    EXPECT_TRUE(history.get_steps(0).empty());
    EXPECT_EQ(history.get_cursor(), 4u);
    // A cursor past the last counts as one past it.
    history.set_cursor(11);
    // With five steps, 11 is taken as 5, so positions 0 to 4 come back and the cursor lands on 4.
    // A plain backward() makes no such correction.
    EXPECT_EQ(history.get_prev_steps().size(), 5u);
    EXPECT_EQ(history.get_cursor(), 4u);
}

TEST_F(MatchHistory, AnEmptyHistoryHasNoStepToGive) {
    match_history history(1);
    EXPECT_EQ(history.get_current_step(), nullptr);
    EXPECT_FALSE(history.forward());
    EXPECT_FALSE(history.backward());
    // Although the cursor reads 0, an empty history is at neither its first nor its last step, so
    // a cursor of 0 alone does not prove there is a step.
    EXPECT_FALSE(history.is_first_step());
    EXPECT_FALSE(history.is_last_step());
    EXPECT_EQ(history.get_count_of_steps(), 0u);
    EXPECT_TRUE(history.get_steps(3).empty());
    EXPECT_TRUE(history.get_prev_steps().empty());
    EXPECT_EQ(history.get_cursor(), 0u);
}

TEST_F(MatchHistory, KeepsACopyOfTheTournamentResults) {
    match_history history(1);
    std::vector<db::tournament_structures::player_result> results(2);
    results[1].bounty = 7.5;
    history.set_tournament_results(&results);
    // Changed after the call to show that the history kept its own 7.5 and does not read the
    // caller's vector again.
    results[1].bounty = 1.0;
    ASSERT_EQ(history.get_tournament_results().size(), 2u);
    EXPECT_EQ(history.get_tournament_results()[1].bounty, 7.5);
    // A null pointer does not clear the results: the two set before remain.
    history.set_tournament_results(nullptr);
    EXPECT_EQ(history.get_tournament_results().size(), 2u);
    history.register_properties();
    EXPECT_EQ(poker::holdem_ledger::testing::property_list(history),
              (std::vector<std::string>{"seats:9"}));
    EXPECT_EQ(match_history::get_type_name(), "poker::holdem_ledger::poker_match_history");
}

// The main step first, then the attached ones in order, each with its reserve time.
TEST_F(MatchHistory, ABoardReplaysAMomentInOrder) {
    db::table* const table = m_session.open(six_players());
    match* const played = m_session.start(table);
    board* const replayed = poker_session::board_of(table);
    replayed->reset();
    match_history history(1);
    // Seat 2 deals, and the one pair that follows gives seat 1 two cards.
    history.add_step(make_step(step::deal, {2, 1, 1, 2}));
    // The percentages carry seat 4 and the discard seat 1, with different reserve times, so the
    // checks below show that each attached step sets the time of its own seat.
    step percents = make_step(step::win_percents, {30, 70}, {}, 4);
    percents.set_reserve_time(0, 21);
    history.add_step(percents);
    step discard = make_step(step::discard_cards, {}, {}, 1);
    discard.set_reserve_time(0, 13);
    history.add_step(discard);
    take_entries();
    // A single call replays all three steps, since the two later ones were attached to the deal.
    replayed->history_step(history.get_current_step());
    EXPECT_EQ(replayed->get_dealer(), 2u);
    EXPECT_EQ(replayed->get_win_percent(), (std::vector<double>{30, 70}));
    EXPECT_EQ((*replayed->get_seats())[0].cards.get_list().size(), 2u);
    EXPECT_EQ(played->get_reserve_time(4), 21u);
    EXPECT_EQ(played->get_reserve_time(1), 13u);
    std::vector<std::string> steps;
    for (std::string const& entry : take_entries("board")) {
        // Other board entries are left out, so the check depends only on the order of the steps.
        if (entry == "board deal_step" || entry == "board discard_cards_step" ||
            entry == "board step") {
            steps.push_back(entry);
        }
    }
    // Each of the three steps gives one "board step", followed by its own entry for the deal and
    // the discard; the percentages add none of the entries kept here.
    EXPECT_EQ(steps, (std::vector<std::string>{"board step", "board deal_step", "board step",
                                               "board step", "board discard_cards_step"}));
    // A null moment, which get_current_step() returns when the cursor is on no step, must be
    // accepted by the board.
    replayed->history_step(nullptr);
}
