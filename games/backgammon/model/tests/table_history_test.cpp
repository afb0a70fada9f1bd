/*
 * Follows a table_history while matches, games and steps pass over a table, and checks which match
 * histories it hands over and what they contain. The session starts and ends matches and games,
 * steps are raised by hand, and the history gathers them in a current match that moves to
 * matches() when it finishes. Tests look either at those finished matches or at the call-trace
 * records, which show the handlers that ran. The last test owns its history itself, to destroy it
 * in the middle of a game.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/seat.h>

#include <events/registration.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/match_history.h>
#include <tavla_ledger/table_history.h>
#include <test_support/records_traces.h>

#include "backgammon_events.h"
#include "steps.h"
#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::match_history;
using backgammon::tavla_ledger::step;
using backgammon::tavla_ledger::table_history;
using tavla_tests::make_step;
using tavla_tests::raise_step;
using functions = std::vector<std::string>;

using tavla_tests::whole_model;

// A whole-model table whose history the session holds and tells of every new match.
class TableHistory : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        RecordsTraces::SetUp();
        // The session owns the history from here on. m_history only points to it and is usable as
        // long as m_table, which contains the session.
        m_history = m_table.get_session().hold_history(
            std::make_unique<table_history>(m_table.get_table()));
        // Scores are capped at this value, which is why a 9 is expected as 7 below.
        m_table.get_options()->set_match_to(7);
    }

    vantorin::database::table* table() const { return m_table.get_table(); }
    session::table_session& table_session() { return m_table.get_session(); }

    // The match histories handed over so far.
    std::vector<match_history const*> handed_over() const {
        // The cast yields null for an entry of another class instead of throwing. The pointers
        // remain owned by the history's own list.
        std::vector<match_history const*> found;
        for (auto const& each : m_history->matches()) {
            found.push_back(dynamic_cast<match_history const*>(each.get()));
        }
        return found;
    }

    // Raises every event the history joins, for the table and the match it holds now.
    void raise_all_four(vantorin::database::match* held) {
        // Game 9 is never started through the session, so a reaction to it can only come from
        // these raises.
        events::utilities::raise<vantorin::database::match*, unsigned, std::string>(
            "e_game_create", held, 9u, std::string("new"));
        raise_step(table(), make_step(1, step::roll, {2, 2}));
        events::utilities::raise<vantorin::database::match*, unsigned>("e_game_delete", held, 9u);
        events::utilities::raise<vantorin::database::table*, int>("e_match_delete", table(), 1);
    }

    tavla_tests::backgammon_table m_table{whole_model()};
    table_history* m_history = nullptr;
};

TEST_F(TableHistory, RecordsGamesWithTheirCappedScores) {
    // Casting to a reference throws if the session built another class of match, so the test fails
    // here rather than on a null pointer.
    auto& played =
        dynamic_cast<backgammon::tavla_ledger::match&>(*table_session().start_match(table(), 3));
    EXPECT_TRUE(m_history->does_current_match_exist());
    table_session().start_game(table(), 1);
    raise_step(table(), make_step(1, step::roll, {3, 4, 0, 0, 0}));
    raise_step(table(), make_step(0, step::pips, {160, 150}));
    raise_step(table(), make_step(1, step::move, {13, 9, 2, 0}));
    // The scores are set while the game still runs, so they are in place when its end is recorded.
    // With a match to 7, 9 and 3 come out as "7 : 3". Of the three steps raised above, two are
    // counted.
    played.set_score(1, 9);
    played.set_score(2, 3);
    table_session().end_game(table());
    table_session().end_match(table());

    ASSERT_EQ(handed_over().size(), 1u);
    match_history const* const finished = handed_over()[0];
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->get_id(), 3u);
    EXPECT_EQ(finished->get_seats()->size(), 2u);
    ASSERT_EQ(finished->get_number_of_games(), 1u);
    EXPECT_EQ(finished->get_score(0), "7 : 3");
    EXPECT_EQ(finished->get_number_of_steps(), 2u);
    EXPECT_FALSE(m_history->does_current_match_exist());
}

// Starting match 2 hands over match 1, although nobody ended it. The two direct calls while match
// 2 runs must add no further entry, and the id 5 must not appear: only matches 1 and 2 are found
// at the end.
TEST_F(TableHistory, HandsEachMatchOverOnce) {
    table_session().start_match(table(), 1);
    table_session().start_match(table(), 2);
    EXPECT_EQ(handed_over().size(), 1u);
    m_history->create_match();
    m_history->handle_match_create(5, "new");
    table_session().end_match(table());
    ASSERT_EQ(handed_over().size(), 2u);
    EXPECT_EQ(handed_over()[0]->get_id(), 1u);
    EXPECT_EQ(handed_over()[1]->get_id(), 2u);
}

// After "e_match_delete" nothing of the old match reaches the history, though the table
// still holds it, until the next match.
TEST_F(TableHistory, HearsNothingBetweenMatches) {
    vantorin::database::match* const held = table_session().start_match(table(), 1);
    // Raised directly instead of through end_match, so that the session does not take the match
    // off the table.
    events::utilities::raise<vantorin::database::table*, int>("e_match_delete", table(), 1);
    EXPECT_EQ(handed_over().size(), 1u);
    take_records();
    raise_all_four(held);
    EXPECT_TRUE(take_records("table_history").empty());
    EXPECT_EQ(handed_over().size(), 1u);

    vantorin::database::match* const next = table_session().start_match(table(), 2);
    take_records();
    // Each event is expected to reach its handler exactly once; a history that joined twice would
    // show the same function two times. functions_in also clears the records, so the next
    // comparison starts empty.
    raise_step(table(), make_step(1, step::roll, {2, 2}));
    EXPECT_EQ(tavla_tests::functions_in("table_history"), functions{"match_step"});
    events::utilities::raise<vantorin::database::match*, unsigned, std::string>(
        "e_game_create", next, 1u, std::string("new"));
    EXPECT_EQ(tavla_tests::functions_in("table_history"), functions{"game_create"});
}

TEST_F(TableHistory, DeletingLaterIgnoresGamesButKeepsSteps) {
    table_session().start_match(table(), 1);
    table_session().start_game(table(), 1);
    m_history->delete_later();
    // Drops the records of starting the match and game 1, leaving only what happens after
    // delete_later.
    take_records();
    table_session().end_game(table());
    table_session().start_game(table(), 2);
    raise_step(table(), make_step(1, step::roll, {5, 1}));
    functions const recorded = tavla_tests::functions_in("match_history");
    EXPECT_EQ(recorded, functions{"add_step"});
    table_session().end_match(table());
    ASSERT_EQ(handed_over().size(), 1u);
    // Game 1 had begun before delete_later, yet it is not counted either; the match itself is
    // still handed over.
    EXPECT_EQ(handed_over()[0]->get_number_of_games(), 0u);
}

// Without a match the raised step does not reach match_step, as the list of functions shows. The
// three direct calls only leave records, and resetting with nothing held changes nothing.
TEST_F(TableHistory, MissingMatchesAreRecorded) {
    take_records();
    raise_step(table(), make_step(1, step::roll, {5, 1}));
    m_history->create_match();
    m_history->finish_match();
    m_history->game_delete(1);
    EXPECT_EQ(
        tavla_tests::functions_in("table_history"),
        (functions{"create_match", "create_match", "finish_match", "finish_match", "game_delete"}));
    m_history->reset_current_match_data();
    EXPECT_FALSE(m_history->does_current_match_exist());
    EXPECT_TRUE(handed_over().empty());
}

// A reset discards the current match without handing it over, so the later end of match 1 finds
// nothing to add.
TEST_F(TableHistory, ResetDropsTheCurrentMatch) {
    table_session().start_match(table(), 1);
    m_history->reset_current_match_data();
    EXPECT_FALSE(m_history->does_current_match_exist());
    table_session().end_match(table());
    EXPECT_TRUE(handed_over().empty());
}

// A history that goes while recording leaves every event it joined and frees its match
// history: raising them afterwards reaches nothing (ASan would see a freed listener).
TEST(TableHistoryLifetime, DestroyedHistoriesHearNothing) {
    tavla_tests::backgammon_table table(whole_model());
    vantorin::database::match* const held = table.get_session().start_match(table.get_table(), 1);
    auto history = std::make_unique<table_history>(table.get_table());
    // The match began before this history existed, so its creation went unheard; calling the
    // handlers directly brings the history to a running match and game.
    history->handle_match_create(1, "new");
    history->game_create(1, "new");
    history->match_step(make_step(1, step::roll, {3, 3}));
    // This pointer is the sole owner, so the history is destroyed here, with its match and game
    // still open.
    history.reset();
    events::utilities::raise<vantorin::database::match*, unsigned, std::string>(
        "e_game_create", held, 9u, std::string("new"));
    raise_step(table.get_table(), make_step(1, step::roll, {2, 2}));
    events::utilities::raise<vantorin::database::match*, unsigned>("e_game_delete", held, 9u);
    events::utilities::raise<vantorin::database::table*, int>("e_match_delete", table.get_table(),
                                                              1);
    // There is no result to compare: the test passes when the four raises above return.
    SUCCEED();
}

}  // namespace
