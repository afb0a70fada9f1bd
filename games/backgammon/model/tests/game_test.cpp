/*
 * Exercises a backgammon game inside a session: a match is started on a table, its first game is
 * created, and the tests then set seat values directly or raise steps and look at what the game
 * took in. Step times end up in the game's seats, reserve times in the table's seats, and an
 * accepted step joins the game's list. Seats are numbered from 1, while the seat lists are indexed
 * from 0. Calls for a seat outside the game are recognised by their log entries.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>
#include <database/settings.h>
#include <globals/date_time.h>
#include <tavla_ledger/game.h>
#include <tavla_ledger/match.h>
#include <test_support/records_traces.h>

#include "backgammon_events.h"
#include "steps.h"
#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::game;
using backgammon::tavla_ledger::step;
using tavla_tests::backgammon_table;
using tavla_tests::make_step;
using tavla_tests::raise_step;
using tavla_tests::table_choice;
using functions = std::vector<std::string>;

// A whole-model table with a match and its first game.
class Game : public test_support::RecordsTraces {
protected:
    // The clock is read before the match starts, so that it is a lower bound for the start times.
    // The match must exist before its first game is created. The records are dropped last, which
    // keeps setup entries out of a test's counts.
    void SetUp() override {
        RecordsTraces::SetUp();
        m_before = globals::date_time::current_time();
        m_table.start_match();
        m_game = dynamic_cast<game*>(m_table.get_session().start_game(m_table.get_table(), 1));
        ASSERT_NE(m_game, nullptr);
        take_records();
    }

    // Needs no fixture state: it runs in the initializer of m_table, while the fixture is still
    // under construction.
    static table_choice choice() {
        table_choice made;
        made.is_whole_model = true;
        return made;
    }

    // Reads the table's seat, not the game's, since that is where the reserve time of a step goes.
    // The seat must be 1 or more, because 0 would index before the start of the list.
    unsigned table_reserve_time(unsigned seat) const {
        return (*m_table.get_table()->get_seats())[seat - 1].reserve_time;
    }

    globals::date_time m_before;
    backgammon_table m_table{choice()};
    game* m_game = nullptr;
};

// Start times must fall between the clock read in SetUp and the one read here. Both scores start
// at 0, which is a tie, so there is no winner yet.
TEST_F(Game, NewGameHasAFreshSeatPerMatchSeat) {
    globals::date_time const after = globals::date_time::current_time();
    ASSERT_EQ(m_game->get_seats().size(), 2u);
    for (unsigned seat = 1; seat <= 2; ++seat) {
        EXPECT_GE(m_game->get_start_time(seat).milliseconds(), m_before.milliseconds());
        EXPECT_LE(m_game->get_start_time(seat).milliseconds(), after.milliseconds());
        EXPECT_FALSE(m_game->get_activity(seat));
        EXPECT_EQ(m_game->get_score(seat), 0u);
    }
    EXPECT_TRUE(m_game->get_steps().empty());
    take_records();
    EXPECT_EQ(m_game->get_number_of_rolls(), 0u);
    EXPECT_EQ(m_game->get_number_of_played_from_starting_point(), 0u);
    m_game->set_number_of_rolls(3);
    m_game->set_number_of_played_from_starting_point(2);
    // The four counter calls above must log nothing, which is why the records were dropped just
    // before them.
    EXPECT_TRUE(take_records().empty());
    EXPECT_EQ(m_game->get_winner(), 0u);
    EXPECT_EQ(m_game->get_template_file(), vantorin::database::xml_path + "/backgammon_game.xml");
    EXPECT_EQ(game::get_type_name(), "backgammon::tavla_ledger::backgammon_game");

    std::vector<std::string> names;
    // The order of the names is compared too. Both checker flags are listed for a seat, although
    // the accessor uses just one of them for it.
    for (auto const& entry : m_game->get_seats()[0].properties()) {
        names.push_back(entry.first);
    }
    EXPECT_EQ(names, (functions{"step_time", "reserve_time", "start_time", "score",
                                "checkers1_activity", "checkers2_activity", "roll_activity",
                                "accept_activity", "back_step_activity", "double_cube_activity",
                                "double_confirmation_activity", "surrender_activity",
                                "surrender_confirmation_activity", "number_of_surrenders"}));
}

// The winner is the seat with the strictly higher score. A tie gives 0, at 2:2 as well as at 0:0.
TEST_F(Game, WinnerHasTheHigherScore) {
    struct winner_case {
        unsigned score_1;
        unsigned score_2;
        unsigned winner;
    };
    winner_case const cases[] = {{3, 1, 1}, {1, 3, 2}, {2, 2, 0}, {0, 0, 0}};
    for (auto const& c : cases) {
        m_game->set_score(1, c.score_1);
        m_game->set_score(2, c.score_2);
        EXPECT_EQ(m_game->get_winner(), c.winner) << c.score_1 << ":" << c.score_2;
    }
}

// The normalized score is the smaller of the score and the match length: in a match to 5, a score
// of 7 reads 5 and 3 stays 3. The length is changed after the game was created, so the game must
// look it up when asked.
TEST_F(Game, NormalizedScoresStopAtTheMatchLength) {
    m_table.get_options()->set_match_to(5);
    for (auto const& [score, normalized] : {std::pair{7u, 5u}, {5u, 5u}, {3u, 3u}}) {
        m_game->set_score(2, score);
        EXPECT_EQ(m_game->get_normalized_score(2), normalized) << score;
    }
}

// One of five values is enough to make a seat active: checkers, roll, accept, double confirmation
// or surrender confirmation. The two confirmations are numbers, and both 1 and 2 appear here as
// active. Back step, cube and surrender do not count, even when set together.
TEST_F(Game, ActivityCountsFiveActions) {
    struct activity_case {
        char const* name;
        std::function<void(game&)> set;
        bool expected;
    };
    activity_case const cases[] = {
        {"fresh", [](game&) {}, false},
        {"back step, cube and surrender only",
         [](game& g) {
             g.set_back_step_activity(2, true);
             g.set_double_cube_activity(2, true);
             g.set_surrender_activity(2, true);
             g.set_number_of_surrenders(2, 3);
         },
         false},
        {"checkers", [](game& g) { g.set_checkers_activity(2, true); }, true},
        {"roll", [](game& g) { g.set_roll_activity(2, true); }, true},
        {"accept", [](game& g) { g.set_accept_activity(2, true); }, true},
        {"double confirmation 2", [](game& g) { g.set_double_confirmation_activity(2, 2); }, true},
        {"surrender confirmation", [](game& g) { g.set_surrender_confirmation_activity(2, 1); },
         true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the flags of the previous row, so that each row is judged alone. The surrender
        // count of 3 survives the reset, but it plays no part in the answer.
        m_game->reset_seat_state(2);
        c.set(*m_game);
        EXPECT_EQ(m_game->get_activity(2), c.expected);
    }
}

// One accessor serves both seats and picks the flag by seat number: checkers1_activity for seat 1,
// checkers2_activity for seat 2.
TEST_F(Game, SeatOnePlaysTheFirstCheckerFlag) {
    m_game->set_checkers_activity(2, true);
    EXPECT_TRUE(m_game->get_seats()[1].checkers2_activity);
    EXPECT_FALSE(m_game->get_seats()[1].checkers1_activity);
    // The other seat's flag is set by hand to show that seat 1 does not read it.
    m_game->get_seats()[0].checkers2_activity = true;
    EXPECT_FALSE(m_game->get_checkers_activity(1));
    m_game->set_checkers_activity(1, true);
    EXPECT_TRUE(m_game->get_seats()[0].checkers1_activity);
    EXPECT_TRUE(m_game->get_checkers_activity(1));
}

TEST_F(Game, ResettingASeatKeepsScoreAndSurrenders) {
    m_game->set_score(1, 4);
    m_game->set_number_of_surrenders(1, 1);
    m_game->set_step_time(1, 20);
    // set_checkers_activity(1, ...) reaches only the first flag, so the second is set by hand; the
    // reset has to clear both.
    m_game->get_seats()[0].checkers2_activity = true;
    m_game->set_checkers_activity(1, true);
    m_game->set_roll_activity(1, true);
    m_game->set_accept_activity(1, true);
    m_game->set_back_step_activity(1, true);
    m_game->set_double_cube_activity(1, true);
    m_game->set_double_confirmation_activity(1, 2);
    m_game->set_surrender_activity(1, true);
    m_game->set_surrender_confirmation_activity(1, 1);
    // The step time of 20 survives the reset too, along with the score and the surrender count.
    // The flags go to false and the two confirmation numbers to 0.
    m_game->reset_seat_state(1);
    game::seat const& seat = m_game->get_seats()[0];
    EXPECT_FALSE(seat.checkers1_activity || seat.checkers2_activity || seat.roll_activity ||
                 seat.accept_activity || seat.back_step_activity || seat.double_cube_activity ||
                 seat.surrender_activity);
    EXPECT_EQ(seat.double_confirmation_activity, 0u);
    EXPECT_EQ(seat.surrender_confirmation_activity, 0u);
    EXPECT_EQ(seat.score, 4u);
    EXPECT_EQ(seat.number_of_surrenders, 1u);
    EXPECT_EQ(seat.step_time, 20u);
}

// Seats outside the game are recorded and touch nothing, the reserve-time pair included.
TEST_F(Game, SeatsOutsideTheGameReadZero) {
    for (unsigned const seat : {0u, 3u}) {
        SCOPED_TRACE(seat);
        // Seat 0 leaves one entry more than seat 3. With the 1 added below, a call logs 3 entries
        // for seat 0 and 2 for seat 3.
        std::size_t const entries = seat == 0 ? 2 : 1;
        m_game->set_reserve_time(seat, 9);
        m_game->set_start_time(seat, globals::date_time(5));
        m_game->set_score(seat, 9);
        m_game->set_checkers_activity(seat, true);
        m_game->reset_seat_state(seat);
        EXPECT_EQ(m_game->get_reserve_time(seat), 0u);
        EXPECT_EQ(m_game->get_start_time(seat).milliseconds(), 0);
        EXPECT_EQ(m_game->get_score(seat), 0u);
        EXPECT_FALSE(m_game->get_activity(seat));
        EXPECT_EQ(m_game->get_normalized_score(seat), 0u);
        // Drops the entries of the calls above, so that each count below covers a single call.
        // Counting also empties the records, so set_step_time starts from none.
        take_records();
        m_game->get_reserve_time(seat);
        EXPECT_EQ(tavla_tests::functions_in("game").size(), 1 + entries);
        m_game->set_step_time(seat, 1);
        EXPECT_EQ(tavla_tests::functions_in("game").size(), 1 + entries);
    }
    // A write that slipped into a real seat would show up here as 9.
    EXPECT_EQ(m_game->get_score(1), 0u);
    EXPECT_EQ(m_game->get_reserve_time(2), 0u);
}

// With acting seat 0 a step carries a time for each seat: index 1 goes to seat 1 and index 2 to
// seat 2. Index 0 is ignored in that case, so the 99 appears nowhere.
TEST_F(Game, StepsWithoutAnActingSeatTimeBothSeats) {
    step timed = make_step(0, step::pips, {150, 160});
    timed.set_step_time(1, 10);
    timed.set_step_time(2, 20);
    timed.set_reserve_time(1, 100);
    timed.set_reserve_time(2, 200);
    timed.set_step_time(0, 99);
    raise_step(m_table.get_table(), timed);
    EXPECT_EQ(m_game->get_step_time(1), 10u);
    EXPECT_EQ(m_game->get_step_time(2), 20u);
    EXPECT_EQ(table_reserve_time(1), 100u);
    EXPECT_EQ(table_reserve_time(2), 200u);
    // The game's own reserve times are the server's to set.
    EXPECT_EQ(m_game->get_reserve_time(1), 0u);

    // With an acting seat, index 0 holds the time of that seat. Seat 2 takes 30 and 300, while
    // seat 1 keeps the 10 and 100 of the step before.
    step acting = make_step(2, step::roll, {3, 4, 0, 0, 0});
    acting.set_step_time(0, 30);
    acting.set_reserve_time(0, 300);
    raise_step(m_table.get_table(), acting);
    EXPECT_EQ(m_game->get_step_time(1), 10u);
    EXPECT_EQ(m_game->get_step_time(2), 30u);
    EXPECT_EQ(table_reserve_time(1), 100u);
    EXPECT_EQ(table_reserve_time(2), 300u);
}

// Steps are kept in the order they arrive and whatever their type, so even -5 is stored as it
// came.
TEST_F(Game, KeepsEveryStepOfItsTableOnly) {
    std::vector<int> const types = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 4, -5};
    for (int const type : types) {
        raise_step(m_table.get_table(), make_step(1, type, {13, 8}));
    }
    ASSERT_EQ(m_game->get_steps().size(), types.size());
    for (std::size_t index = 0; index < types.size(); ++index) {
        EXPECT_EQ(m_game->get_steps()[index].get_type(), types[index]);
    }

    // The second table belongs to the same session. A step raised for it, or for no table at all,
    // must not join this game's list.
    tavla_tests::table_choice other;
    other.table_id = 8;
    vantorin::database::table* const second =
        m_table.get_session().open_table(tavla_tests::backgammon_setup(other));
    raise_step(second, make_step(1, step::move, {13, 8}));
    raise_step(nullptr, make_step(1, step::move, {13, 8}));
    EXPECT_EQ(m_game->get_steps().size(), types.size());
}

// An acting seat outside the game is recorded and writes nowhere.
TEST_F(Game, StepsOfUnknownSeatsTouchNothing) {
    // There is no seat 7, yet the step itself is still kept in the list; only its times find no
    // target.
    step acting = make_step(7, step::roll, {3, 4, 0, 0, 0});
    acting.set_step_time(0, 30);
    acting.set_reserve_time(0, 300);
    raise_step(m_table.get_table(), acting);
    EXPECT_EQ(m_game->get_steps().size(), 1u);
    EXPECT_EQ(m_game->get_step_time(1), 0u);
    EXPECT_EQ(table_reserve_time(2), 0u);
}

TEST_F(Game, DoubleCubeActivityKeepsItsValues) {
    game::double_cube_activity activity;
    EXPECT_EQ(activity.get_doubling_initiator(), 0u);
    activity.set_doubling_initiator(2);
    activity.set_beaver_activity(1);
    EXPECT_EQ(activity.get_doubling_initiator(), 2u);
    EXPECT_EQ(activity.get_beaver_activity(), 1u);
    // The five accessor calls above leave five entries, so plain reads and writes of this type are
    // logged even when nothing is wrong.
    EXPECT_EQ(tavla_tests::functions_in("game").size(), 5u);
}

// Without a match the game has no seats and no table, so a step raised for a null table matches it
// and one for a real table does not. Having no seats, it has no winner either.
TEST_F(Game, GamesOfNoMatchHearOnlyNullTables) {
    tavla_tests::register_events();
    game orphan(nullptr, 3, "new");
    EXPECT_TRUE(orphan.get_seats().empty());
    raise_step(m_table.get_table(), make_step(1, step::roll, {3, 4}));
    EXPECT_TRUE(orphan.get_steps().empty());
    raise_step(nullptr, make_step(1, step::roll, {3, 4}));
    EXPECT_EQ(orphan.get_steps().size(), 1u);
    EXPECT_EQ(orphan.get_winner(), 0u);
}

TEST_F(Game, TravelsWithItsSeatsAndSteps) {
    raise_step(m_table.get_table(), make_step(1, step::move, {13, 8, 2, 0, 1, 8}));
    m_game->set_score(2, 3);
    m_game->set_start_time(1, globals::date_time(1234));
    globals::byte_array bytes = m_game->serialize(protocol::utilities::json);
    // The live game is changed after it was written out, so the score of 3 and the step can only
    // come back from the bytes.
    m_game->set_score(2, 0);
    m_game->get_steps().clear();
    // The existing game is filled in place, which is why m_game can still be read for the new
    // values after the call.
    ASSERT_TRUE(m_table.get_session().update_game(m_table.get_table(), bytes));
    EXPECT_EQ(m_game->get_score(2), 3u);
    EXPECT_EQ(m_game->get_start_time(1).milliseconds(), 1234);
    ASSERT_EQ(m_game->get_steps().size(), 1u);
    EXPECT_EQ(*m_game->get_steps()[0].get_values(), (std::vector<int>{13, 8, 2, 0, 1, 8}));
}

}  // namespace
