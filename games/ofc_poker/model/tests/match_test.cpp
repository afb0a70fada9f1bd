/*
 * Tests the match's seat list: who is taken over from the table, how to walk from player to
 * player, how game scores add up and when play is over. Matches are started from a table through
 * the fixture. Seats count from 1 in the calls but from 0 in get_seats(), and position 0 is the
 * answer when nobody is found. Some tests empty the trace list right before the calls they check,
 * so that entries from the preparation do not count.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <events/registration.h>
#include <globals/byte_array.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::match;

namespace {

using Match = ofc_poker::pineapple_ledger::testing::OfcTable;

}  // namespace

TEST_F(Match, TakesThePlayersOfTheReadySeats) {
    // The pairs are player id and ready flag, id 0 being an empty seat. Player 12 is seated but
    // not ready, so match seat 2 stays empty, and player 13 keeps position 3 instead of moving up.
    vantorin::database::table* const table =
        open_table({{11, true}, {12, false}, {13, true}, {0, false}});
    match* const played = start_match(table);
    ASSERT_NE(played, nullptr);
    std::vector<match::seat> const& seats = *played->get_seats();
    ASSERT_EQ(seats.size(), 4u);
    EXPECT_EQ(seats[0].get_player(), player(11));
    EXPECT_EQ(seats[1].get_player(), nullptr);
    EXPECT_EQ(seats[2].get_player(), player(13));
    EXPECT_EQ(seats[3].get_player(), nullptr);
    EXPECT_EQ(played->get_players_count(), 2u);
    EXPECT_FALSE(seats[0].is_in_fantasy_land());
    EXPECT_TRUE(seats[0].get_scores()->empty());
    EXPECT_EQ(played->get_position(player(13)), 3u);
    EXPECT_EQ(played->get_position(player(12)), 0u);
    EXPECT_TRUE(played->is_in_match(player(11)));
    EXPECT_FALSE(played->is_in_match(player(12)));
    EXPECT_TRUE(take_entries().empty());

    // A null player finds the first empty seat.
    EXPECT_EQ(played->get_position(nullptr), 2u);
    EXPECT_TRUE(played->is_in_match(nullptr));
    // The first entry is from the direct call. The other two come from is_in_match, which asks
    // get_position in turn.
    EXPECT_EQ(take_functions("match"),
              (std::vector<std::string>{"get_position", "is_in_match", "get_position"}));
    EXPECT_EQ(match::get_type_name(), "ofc_poker::pineapple_ledger::ofc_poker_match");
}

TEST_F(Match, WalksTheSeatedPlayersBothWays) {
    vantorin::database::table* const table = open_table({{11}, {0}, {13}, {0}});
    match* const played = start_match(table);
    // A starting position with the neighbour expected on either side; entries counts the trace
    // entries of both walks together.
    struct walk_case {
        char const* name;
        std::vector<unsigned> seated;
        unsigned position;
        unsigned next;
        unsigned previous;
        std::size_t entries;
    };
    // The walk skips empty seats and wraps round, and a lone player is their own neighbour.
    // Position 4 is an empty but valid seat. Positions 0 and 5 lie outside the four seats, so each
    // walk leaves an entry but still answers: both lead to 1 going forward and to 3 going back.
    // With nobody seated the answer is 0.
    walk_case const cases[] = {
        {"next of 1 is 3", {1, 3}, 1, 3, 3, 0},
        {"next of 3 wraps to 1", {1, 3}, 3, 1, 1, 0},
        {"from an empty seat", {1, 3}, 2, 3, 1, 0},
        {"from 0", {1, 3}, 0, 1, 3, 2},
        {"from the last seat", {1, 3}, 4, 1, 3, 0},
        {"from past the last", {1, 3}, 5, 1, 3, 2},
        {"the only player", {3}, 3, 3, 3, 0},
        {"the only player, from another seat", {3}, 1, 3, 3, 0},
        {"nobody", {}, 3, 0, 0, 0},
        {"nobody, from 0", {}, 0, 0, 0, 2},
    };
    for (walk_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one match, so the seats are emptied before the players of a case are put
        // in.
        for (unsigned seat = 1; seat <= 4; ++seat) {
            played->reset_seat_state(seat);
        }
        for (unsigned seat : c.seated) {
            // Seat n gets player 10 + n, which matches the ids the table was opened with, 11 and
            // 13.
            played->get_seats()->at(seat - 1) = match::seat(player(10 + seat));
        }
        // Drops what the reseating may have traced, so that only the two walks are counted.
        take_entries();
        EXPECT_EQ(played->get_next_player(c.position, 0), c.next);
        EXPECT_EQ(played->get_previous_player(c.position, 2), c.previous);
        EXPECT_EQ(take_entries("match").size(), c.entries);
    }
}

TEST_F(Match, GameScoresAddUpToTheMatchScore) {
    match* const played = start_match(open_full_table(3));
    played->add_game_score(2, 5);
    played->add_game_score(2, -3);
    // The match score is the sum of the listed game scores, 5 - 3 = 2, and the list keeps them in
    // the order they were added.
    EXPECT_EQ(played->get_score(2), 2);
    EXPECT_EQ(played->get_game_scores(2), (std::vector<int>{5, -3}));
    EXPECT_EQ(played->get_score(1), 0);

    // Two scores of INT_MAX exceed an int, so the sum is held at INT_MAX. A lone INT_MIN comes out
    // as -INT_MAX, the lowest value that can be negated.
    played->add_game_score(3, INT_MAX);
    played->add_game_score(3, INT_MAX);
    EXPECT_EQ(played->get_score(3), INT_MAX);
    played->add_game_score(1, INT_MIN);
    EXPECT_EQ(played->get_score(1), -INT_MAX);
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Match, ResetSeatStateClearsOneSeat) {
    match* const played = start_match(open_full_table(3));
    // The three seats get the same score and flag, so a reset that spills over to a neighbour
    // shows in the last loop.
    for (unsigned seat = 1; seat <= 3; ++seat) {
        played->add_game_score(seat, 4);
        played->set_fantasy_land(seat, true);
    }
    played->reset_seat_state(2);
    EXPECT_EQ(played->get_seats()->at(1).get_player(), nullptr);
    EXPECT_FALSE(played->is_in_fantasy_land(2));
    EXPECT_TRUE(played->get_game_scores(2).empty());
    for (unsigned seat : {1u, 3u}) {
        EXPECT_NE(played->get_seats()->at(seat - 1).get_player(), nullptr);
        EXPECT_TRUE(played->is_in_fantasy_land(seat));
        EXPECT_EQ(played->get_score(seat), 4);
    }
}

TEST_F(Match, SeatsOutsideTheMatchReadNothingAndWriteNothing) {
    match* const played = start_match(open_full_table(2));
    struct seat_case {
        char const* name;
        unsigned seat;
        std::size_t entries;
    };
    // Seat 0 leaves two entries per call, a seat past the last one leaves one.
    seat_case const cases[] = {{"seat 0", 0, 2}, {"past the last", 3, 1}};
    for (seat_case const& c : cases) {
        SCOPED_TRACE(c.name);
        take_entries();
        played->add_game_score(c.seat, 5);
        played->set_fantasy_land(c.seat, true);
        played->reset_seat_state(c.seat);
        EXPECT_TRUE(played->get_game_scores(c.seat).empty());
        EXPECT_EQ(played->get_score(c.seat), 0);
        EXPECT_FALSE(played->is_in_fantasy_land(c.seat));
        // Six calls were made above, which gives 12 entries for seat 0 and 6 for seat 3.
        EXPECT_EQ(take_functions("match").size(), 6 * c.entries);
    }
    // The valid seats must come through unchanged, in case a bad number was mapped onto one of
    // them, for example 0 onto the last.
    for (unsigned seat = 1; seat <= 2; ++seat) {
        EXPECT_EQ(played->get_score(seat), 0);
        EXPECT_FALSE(played->is_in_fantasy_land(seat));
        EXPECT_NE(played->get_seats()->at(seat - 1).get_player(), nullptr);
    }
}

TEST_F(Match, ACopiedSeatKeepsPlayerFlagAndScores) {
    match::seat source(player(11));
    source.get_scores()->assign({3, -1});
    match* const played = start_match(open_full_table(2));
    // Assignment comes first and copy construction after, so both ways of copying are covered. The
    // flag is set in between and must survive the second.
    played->get_seats()->at(0) = source;
    played->set_fantasy_land(1, true);
    match::seat const copy(played->get_seats()->at(0));
    EXPECT_EQ(copy.get_player(), player(11));
    EXPECT_TRUE(copy.is_in_fantasy_land());
    EXPECT_EQ(*copy.get_scores(), (std::vector<int>{3, -1}));
}

TEST_F(Match, SeatsArriveThroughTheMatchData) {
    vantorin::database::table* const table = open_full_table(2);
    match* const played = start_match(table);
    // Numbers arrive as strings and the data names no player. One seat is sent for a match of two,
    // so the list shrinks to one, while seat 1 keeps player 11 and its score becomes 4 - 1 = 3.
    globals::byte_array data(R"({"seats":[{"is_in_fantasy_land":"1","scores":["4","-1"]}]})");
    ASSERT_TRUE(m_session->update_match(table, data));
    ASSERT_EQ(played->get_seats()->size(), 1u);
    EXPECT_TRUE(played->is_in_fantasy_land(1));
    EXPECT_EQ(played->get_score(1), 3);
    EXPECT_EQ(played->get_seats()->at(0).get_player(), player(11));
}

namespace {

// scores holds one list per seat with one entry per game played, and its length sets the number of
// players.
struct finish_case {
    char const* name;
    bool is_tournament;
    unsigned number_of_games;
    std::vector<std::vector<int>> scores;
    bool is_finished;
};

}  // namespace

// One rule for "out" whichever sign the shallow stack arrives with: a stack (the
// shallow stack's magnitude plus the match score) at 0 or below.
TEST_F(Match, IsFinishedWhenTheGamesArePlayedOrOnePlayerIsLeft) {
    // The cash cases end when the set number of games is played or one stack is left: 100 - 100 =
    // 0 is out, 100 - 99 = 1 still plays. In the tournament cases a tie for the lead keeps the
    // match open after the last game: 7 against -7 ends it, 0 against 0 does not, even with a
    // third player out.
    finish_case const cases[] = {
        {"cash, 3 of 3 games", false, 3, {{1, -2, 4}, {-1, 2, -4}}, true},
        {"cash, 2 of 3 games", false, 3, {{1, -2}, {-1, 2}}, false},
        {"cash, a stack spent early", false, 3, {{-100}, {100}}, true},
        {"cash, a stack nearly spent", false, 3, {{-99}, {99}}, false},
        {"tournament decided", true, 2, {{7, 0}, {-7, 0}}, true},
        {"tournament tied", true, 2, {{3, -3}, {-3, 3}}, false},
        {"tournament tied, a stack spent", true, 1, {{0}, {0}, {-100}}, false},
    };
    // Goes up with each case and sign, because tables of one container would share the options
    // that are set below.
    unsigned table_id = 1;
    for (int shallow_stack : {-100, 100}) {
        for (finish_case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", shallow stack " + std::to_string(shallow_stack));
            vantorin::database::table* const table = open_full_table(
                static_cast<unsigned>(c.scores.size()), table_id++, c.is_tournament);
            options_of(table)->set_number_of_games(c.number_of_games);
            options_of(table)->set_shallow_stack(shallow_stack);
            match* const played = start_match(table);
            for (std::size_t seat = 0; seat < c.scores.size(); ++seat) {
                *played->get_seats()->at(seat).get_scores() = c.scores[seat];
            }
            EXPECT_EQ(played->is_finished(), c.is_finished);
        }
    }
}

TEST_F(Match, IsNotFinishedWithoutAPlayer) {
    vantorin::database::table* const table = open_full_table(2);
    match* const played = start_match(table);
    // With nobody seated there is no last player left, so the answer is false, and the last trace
    // entry comes from is_finished itself.
    played->reset_seat_state(1);
    played->reset_seat_state(2);
    take_entries();
    EXPECT_FALSE(played->is_finished());
    std::vector<std::string> const functions = take_functions("match");
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions.back(), "is_finished");
}

// The table frees the match it replaces; the freed match has left "e_game_create", and
// its game has left the table's steps.
TEST_F(Match, AFreedMatchHearsNoMoreGameCreations) {
    vantorin::database::table* const table = open_full_table(2);
    match* const played = start_match(table);
    start_game(table);
    // The event takes the base pointer, so the conversion is made while the match still exists.
    vantorin::database::match* const freed = played;
    table->set_match(nullptr);
    // The doubled parentheses keep the commas of the template argument list from splitting the
    // macro's argument.
    EXPECT_NO_THROW((events::utilities::raise<vantorin::database::match*, unsigned, std::string>(
        "e_game_create", freed, 2u, std::string("new"))));
    EXPECT_NO_THROW(ofc_poker::pineapple_ledger::testing::raise_step(
        table, ofc_poker::pineapple_ledger::testing::step_of(
                   ofc_poker::pineapple_ledger::step::deal, 1, {1})));
}
