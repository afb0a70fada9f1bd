/*
 * Checks what a match reports about its seats, scores, winner, player order and games, on a table
 * that each test builds for itself. The match is started through the table or constructed
 * directly, then driven by setters, session calls, a raised event or JSON, and its getters are
 * compared with expected values. Several tests also count trace records by function name; they
 * call take_records first, so that records left by the set-up stay out of the count.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>

#include <database/settings.h>
#include <events/registration.h>
#include <globals/byte_array.h>
#include <tavla_ledger/game.h>
#include <tavla_ledger/match.h>
#include <test_support/captured_log.h>
#include <test_support/records_traces.h>

#include "tables.h"
#include "traces.h"

namespace {

using backgammon::tavla_ledger::match;
using tavla_tests::backgammon_table;
using tavla_tests::table_choice;
using functions = std::vector<std::string>;

using tavla_tests::whole_model;

class Match : public test_support::RecordsTraces {
protected:
    // Compares whole names. One call can leave more than one record, which is why tests check the
    // counts next to the results.
    static std::size_t count_of(functions const& all, std::string const& function) {
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), function));
    }
};

// Only the first of the three seats ends up with a player: 12 is not ready, and the third is set
// up with 0. Positions count from 1, so the player in get_seats()[0] is at position 1, and
// position 0 means no seat.
TEST_F(Match, SeatsFollowTheTablesReadySeats) {
    backgammon_table table(whole_model({{11, true}, {12, false}, {0, true}}));
    match& played = table.start_match();
    ASSERT_EQ(played.get_seats().size(), 3u);
    vantorin::database::player const* const first = table.get_session().get_player(11);
    vantorin::database::player const* const second = table.get_session().get_player(12);
    EXPECT_EQ(played.get_seats()[0].player, first);
    EXPECT_EQ(played.get_seats()[1].player, nullptr);
    EXPECT_EQ(played.get_seats()[2].player, nullptr);
    EXPECT_TRUE(played.is_in_match(first));
    EXPECT_EQ(played.get_position(first), 1u);
    EXPECT_FALSE(played.is_in_match(second));
    EXPECT_EQ(played.get_position(second), 0u);
    EXPECT_EQ(played.get_template_file(), vantorin::database::xml_path + "/backgammon_match.xml");
    EXPECT_EQ(played.get_seats()[0].get_template_file(),
              vantorin::database::xml_path + "/backgammon_match_seat.xml");
    EXPECT_EQ(match::get_type_name(), "backgammon::tavla_ledger::backgammon_match");

    // A null player matches the first empty seat, after an entry.
    take_records();
    EXPECT_TRUE(played.is_in_match(nullptr));
    EXPECT_EQ(played.get_position(nullptr), 2u);
    EXPECT_EQ(tavla_tests::functions_in("match"),
              (functions{"is_in_match", "is_in_match", "get_position", "get_position"}));
}

TEST_F(Match, NullPlayersFindNoSeatWhenAllAreTaken) {
    backgammon_table table(whole_model());
    match& played = table.start_match();
    EXPECT_FALSE(played.is_in_match(nullptr));
    EXPECT_EQ(played.get_position(nullptr), 0u);
}

TEST_F(Match, WinnerReachesTheMatchLengthAlone) {
    struct winner_case {
        char const* name;
        unsigned match_to;
        unsigned score_1;
        unsigned score_2;
        unsigned winner;
        bool is_logged;
    };
    // A side wins when its score reaches match_to and the other's does not. Scores of 7 and 9
    // against a length of 7 have both reached it, so the result is 0 with a critical message; 6
    // and 6 also give 0, but silently. With a length of 0, scores of 0 have already reached it on
    // both sides, hence the message there.
    winner_case const cases[] = {
        {"first", 7, 7, 3, 1, false},        {"second", 7, 3, 7, 2, false},
        {"both", 7, 7, 9, 0, true},          {"neither", 7, 6, 6, 0, false},
        {"a length of 0", 0, 0, 0, 0, true},
    };
    backgammon_table table(whole_model());
    match& played = table.start_match();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        table.get_options()->set_match_to(c.match_to);
        played.set_score(1, c.score_1);
        played.set_score(2, c.score_2);
        test_support::captured_log log;
        EXPECT_EQ(played.get_winner(), c.winner);
        std::string const expected =
            c.is_logged ? "critical Can't determine the winner for table: 7. Both player's scores "
                          "are greater than 'Match To' value.\n"
                        : "";
        EXPECT_EQ(log.text(), expected);
    }
}

// The normalized score is the smaller of the score and the match length: 9 in a match to 7 gives
// 7, while 5 stays 5.
TEST_F(Match, NormalizedScoresStopAtTheMatchLength) {
    backgammon_table table(whole_model());
    match& played = table.start_match();
    table.get_options()->set_match_to(7);
    played.set_score(1, 9);
    played.set_score(2, 5);
    EXPECT_EQ(played.get_normalized_score(1), 7u);
    EXPECT_EQ(played.get_normalized_score(2), 5u);
}

// Without backgammon options there is no length: scores stay as they are, and nobody wins.
TEST_F(Match, WithoutBackgammonOptionsNobodyWins) {
    table_choice choice = whole_model();
    choice.is_whole_model = false;
    backgammon_table table(choice);
    match played(table.get_table(), 3, "new");
    played.set_score(1, 9);
    // Drops the records of the construction and of set_score. Each getter below is called once and
    // leaves two records.
    take_records();
    EXPECT_EQ(played.get_normalized_score(1), 9u);
    EXPECT_EQ(played.get_winner(), 0u);
    functions const records = tavla_tests::functions_in("match");
    EXPECT_EQ(count_of(records, "get_normalized_score"), 2u);
    EXPECT_EQ(count_of(records, "get_winner"), 2u);

    // A match without a table has no seats, and asking for its winner must still return 0.
    match orphan(nullptr, 4, "new");
    EXPECT_TRUE(orphan.get_seats().empty());
    EXPECT_EQ(orphan.get_winner(), 0u);
}

TEST_F(Match, SeatsOutsideTheMatchReadZero) {
    backgammon_table table(whole_model());
    match& played = table.start_match();
    // With two seats, these are one below the range, one just above it and one far above, which
    // would turn negative as a 32-bit signed number.
    for (unsigned const seat : {0u, 3u, 4000000000u}) {
        SCOPED_TRACE(seat);
        take_records();
        played.set_score(seat, 5);
        played.set_rake_amount(seat, 1.0);
        played.set_bet(seat, 1.0);
        played.set_win(seat, 1.0);
        played.set_reserve_time(seat, 1);
        EXPECT_EQ(played.get_score(seat), 0u);
        EXPECT_EQ(played.get_rake_amount(seat), 0.0);
        EXPECT_EQ(played.get_bet(seat), 0.0);
        EXPECT_EQ(played.get_win(seat), 0.0);
        EXPECT_EQ(played.get_reserve_time(seat), 0u);
        EXPECT_EQ(played.get_normalized_score(seat), 0u);
        functions const records = tavla_tests::functions_in("match");
        // Seat 0 leaves one record more than a seat that is too high, so the trace tells the two
        // kinds apart.
        EXPECT_EQ(count_of(records, "set_score"), seat == 0 ? 3u : 2u);
        EXPECT_EQ(count_of(records, "get_win"), seat == 0 ? 3u : 2u);
    }
    played.set_win(2, 4.5);
    played.set_reserve_time(1, 30);
    played.set_crawford_mode(true);
    EXPECT_EQ(played.get_win(2), 4.5);
    EXPECT_EQ(played.get_reserve_time(1), 30u);
    EXPECT_TRUE(played.get_crawford_mode());
}

TEST_F(Match, NextAndPreviousPlayersGoRound) {
    struct search_case {
        char const* name;
        std::vector<session::seat_setup> seats;
        unsigned position;
        unsigned next;
        unsigned previous;
        // Extra records that a call leaves beyond its usual one. Positions outside the seats, 0
        // and 5 in the cases below, leave one.
        std::size_t entries;
    };
    std::vector<session::seat_setup> const only_second = {{0, true}, {12, true}};
    std::vector<session::seat_setup> const three = {{11, true}, {0, true}, {13, true}};
    // The search wraps round and skips seats without a ready player. With players in seats 1 and
    // 3, the next after 1 is 3, and the previous is also 3, by wrapping. A lone player is found
    // even from its own position, and a table with nobody gives 0.
    search_case const cases[] = {
        {"nobody", {{0, true}, {0, true}}, 1, 0, 0, 0},
        {"only seat 2, after 2", only_second, 2, 2, 2, 0},
        {"only seat 2, around 1", only_second, 1, 2, 2, 0},
        {"position 0", three, 0, 1, 3, 1},
        {"position n + 2", three, 5, 1, 3, 1},
        {"after 1", three, 1, 3, 3, 0},
        {"after 3", three, 3, 1, 1, 0},
        {"not ready is empty", {{11, false}, {12, true}}, 2, 2, 2, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        backgammon_table table(whole_model(c.seats));
        match& played = table.start_match();
        take_records();
        // The filter value must not change the result. Three filters mean three calls per case,
        // hence the factor 3 in the count.
        for (int const filter : {0, 1, -7}) {
            EXPECT_EQ(played.get_next_player(c.position, filter), c.next);
            EXPECT_EQ(played.get_previous_player(c.position, filter), c.previous);
        }
        functions const records = tavla_tests::functions_in("match");
        EXPECT_EQ(count_of(records, "get_next_player"), 3 * (1 + c.entries));
    }
    match orphan(nullptr, 4, "new");
    EXPECT_EQ(orphan.get_next_player(1, 0), 0u);
    EXPECT_EQ(orphan.get_previous_player(1, 0), 0u);
}

TEST_F(Match, OneGameAtATime) {
    backgammon_table table(whole_model());
    match& played = table.start_match();
    // A loaded game is held but not counted: the number of games stays 0 here and becomes 1 only
    // with the game started as "new" further down.
    vantorin::database::game* const loaded =
        table.get_session().start_game(table.get_table(), 4, "load");
    ASSERT_NE(dynamic_cast<backgammon::tavla_ledger::game*>(loaded), nullptr);
    EXPECT_EQ(played.get_game(0), loaded);
    EXPECT_EQ(played.get_number_of_games(), 0u);
    EXPECT_EQ(loaded->get_id(), 4u);
    EXPECT_EQ(loaded->get_name(), "load");

    // A second announcement while the game is held changes nothing.
    events::utilities::raise<vantorin::database::match*, unsigned, std::string>(
        "e_game_create", &played, 5u, std::string("new"));
    EXPECT_EQ(played.get_game(0), loaded);
    EXPECT_EQ(played.get_number_of_games(), 0u);

    table.get_session().end_game(table.get_table());
    table.get_session().start_game(table.get_table(), 6, "new");
    EXPECT_EQ(played.get_number_of_games(), 1u);
    EXPECT_EQ(played.get_game(0)->get_id(), 6u);
}

TEST_F(Match, TravelsWithItsSeats) {
    backgammon_table table(whole_model());
    match& played = table.start_match();
    globals::byte_array scores(
        R"({"crawford_mode":"1","seats":[{"score":"2","win":"1.5"},{"score":"1"}]})", -1);
    // The JSON names no player, so the seat has to keep the one it has while its scores change.
    ASSERT_TRUE(table.get_session().update_match(table.get_table(), scores));
    EXPECT_EQ(played.get_score(1), 2u);
    EXPECT_EQ(played.get_win(1), 1.5);
    EXPECT_EQ(played.get_score(2), 1u);
    EXPECT_TRUE(played.get_crawford_mode());
    EXPECT_EQ(played.get_seats()[0].player, table.get_session().get_player(11));

    // The copy is taken at score 2, before the match moves on to 3, so reading 2 back shows that
    // the copy is independent. The player read back is the session's own object, not a duplicate.
    match::seat const copy(played.get_seats()[0]);
    played.set_score(1, 3);
    globals::byte_array bytes = copy.serialize(protocol::utilities::json);
    match::seat read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.score, 2u);
    EXPECT_EQ(read.player, table.get_session().get_player(11));
}

}  // namespace
