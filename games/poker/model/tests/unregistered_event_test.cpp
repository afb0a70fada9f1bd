/*
 * Builds a board and a match while one of the events they try to join is missing, and checks that
 * each logs one critical line and still follows the events that do exist. The log has to be opened
 * before the object under test is built, because the line is written during construction. The
 * fixture registers the step and run-it-twice events, and its open() creates the table together
 * with its board.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/table_options.h>
#include <test_support/captured_log.h>

#include "poker_steps.h"
#include "poker_table.h"

// This program never registers "e_poker_individual_step": the registry never forgets a
// name, so the model objects built here meet an event that is missing, as they would
// meet a director that failed to register it. They must neither throw nor leave it.
namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::raise_step;
using test_support::captured_log;

class UnregisteredEvent : public ::testing::Test {
protected:
    // The two events that the models can join, and the model types themselves, are set up before
    // any table is opened.
    UnregisteredEvent() {
        poker::holdem_ledger::testing::register_poker_step_event();
        poker::holdem_ledger::testing::register_poker_run_it_twice_event();
        m_tables.use_models(
            3, session::models_of<match, board, poker::holdem_ledger::table_options>());
    }

    db::table* open() {
        session::table_setup setup;
        setup.seats = {{1, true, 0, 100.0}, {2, true, 0, 200.0}};
        return m_tables.open_table(setup);
    }

    session::table_session m_tables;
};

}  // namespace

TEST_F(UnregisteredEvent, ABoardLogsTheRefusedJoinAndFollowsTheStepEvent) {
    // Guards the premise: if the event were registered, the join would succeed and the test would
    // prove nothing.
    ASSERT_EQ(events::manager::m_event_wrappers_map.count("e_poker_individual_step"), 0u);
    captured_log log;
    db::table* const table = open();
    auto* const played = dynamic_cast<board*>(table->get_board(0));
    ASSERT_NE(played, nullptr);
    std::vector<std::string> const critical = log.critical_lines();
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_NE(critical[0].find("board"), std::string::npos) << critical[0];
    EXPECT_NE(critical[0].find("e_poker_individual_step"), std::string::npos) << critical[0];

    played->reset();
    // The first number of the deal is the dealer, here 2, which shows that the board received the
    // table's step event.
    raise_step(table, make_step(step::deal, {2, 1, 1, 2}));
    EXPECT_EQ(played->get_dealer(), 2u);
    EXPECT_EQ(played->get_cards(1).size(), 2u);
    m_tables.close_table(table);
    // Closing the table must add no second line for the event that was never joined.
    EXPECT_EQ(log.critical_lines().size(), 1u);
}

TEST_F(UnregisteredEvent, AMatchLogsTheRefusedJoinAndFollowsTheOthers) {
    ASSERT_EQ(events::manager::m_event_wrappers_map.count("e_poker_individual_step"), 0u);
    // The table is opened before the log, so the board's own refusal is not counted with the
    // match's.
    db::table* const table = open();
    captured_log log;
    auto* const played = dynamic_cast<match*>(m_tables.start_match(table, 1));
    ASSERT_NE(played, nullptr);
    std::vector<std::string> const critical = log.critical_lines();
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_NE(critical[0].find("match"), std::string::npos) << critical[0];
    EXPECT_NE(critical[0].find("e_poker_individual_step"), std::string::npos) << critical[0];

    raise_step(table, make_step(step::fold, {}, {}, 2));
    EXPECT_EQ(played->get_steps().size(), 1u);
    // Starting a game checks a further event besides the step.
    m_tables.start_game(table, 1);
    EXPECT_NE(played->get_game(0), nullptr);

    m_tables.end_match(table);
    EXPECT_EQ(log.critical_lines().size(), 1u);
    // Raised after the match has ended; it has no check of its own and only has to pass without
    // throwing.
    raise_step(table, make_step(step::fold, {}, {}, 2));
}
