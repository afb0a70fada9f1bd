/*
 * Checks how a game keeps scores between pairs of seats: a value written for one pair is mirrored,
 * summed, clamped, printed and reset, and steps raised on the table end up in the game's list. The
 * fixture opens a table, starts a match and then a game, so a test begins with zero scores and no
 * pending trace entries. Seats and opponents are passed counting from 1, while get_seats() and
 * scores are indexed from 0. Taking trace entries empties the list, so an expectation covers just
 * the calls since the last take.
 */
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <events/registration.h>
#include <globals/byte_array.h>

#include "ofc_table.h"

using ofc_poker::pineapple_ledger::game;
using ofc_poker::pineapple_ledger::match;
using ofc_poker::pineapple_ledger::step;
using ofc_poker::pineapple_ledger::testing::raise_individual_step;
using ofc_poker::pineapple_ledger::testing::raise_step;
using ofc_poker::pineapple_ledger::testing::step_of;

namespace {

using setter = void (game::*)(unsigned, unsigned, int);
using getter = int (game::*)(unsigned, unsigned) const;

// One score field by name with its setter and getter, held as member pointers so that one test
// body can run over the fields.
struct pair_field {
    char const* name;
    setter set;
    getter get;
};

// The eight fields that add up to a relative score. The factor of eight expected by the mirror
// test rests on this list, so a field added to that sum needs a row here.
pair_field const pair_fields[] = {
    {"front_point", &game::set_front_point, &game::get_front_point},
    {"middle_point", &game::set_middle_point, &game::get_middle_point},
    {"back_point", &game::set_back_point, &game::get_back_point},
    {"front_royalty", &game::set_front_royalty, &game::get_front_royalty},
    {"middle_royalty", &game::set_middle_royalty, &game::get_middle_royalty},
    {"back_royalty", &game::set_back_royalty, &game::get_back_royalty},
    {"scoop", &game::set_scoop, &game::get_scoop},
    {"compensation", &game::set_compensation, &game::get_compensation},
};

// A game of a match on a table of three ready players.
class Game : public ofc_poker::pineapple_ledger::testing::OfcTable {
protected:
    // The base SetUp must run first: it creates the session that the three calls below work on.
    // The table holds players 11, 12 and 13 in seats 1 to 3.
    void SetUp() override {
        OfcTable::SetUp();
        m_table = open_full_table(3);
        m_match = start_match(m_table);
        m_game = start_game(m_table);
    }

    // None of these is owned here. The table frees its match and the match frees its game, so
    // m_game dangles once a second game is created.
    vantorin::database::table* m_table = nullptr;
    match* m_match = nullptr;
    game* m_game = nullptr;
};

}  // namespace

TEST_F(Game, HasOneSeatAndOneRecordPerMatchSeat) {
    ASSERT_NE(m_game, nullptr);
    ASSERT_EQ(m_game->get_seats()->size(), 3u);
    // A seat also keeps a record against itself, hence 3 records for 3 seats and not 2.
    for (game::seat const& each : *m_game->get_seats()) {
        EXPECT_EQ(each.scores.size(), 3u);
    }
    for (unsigned seat = 1; seat <= 3; ++seat) {
        game::score const totals = m_game->get_score(seat);
        EXPECT_EQ(totals.front_point, 0);
        EXPECT_EQ(totals.compensation, 0);
        for (unsigned opponent = 1; opponent <= 3; ++opponent) {
            EXPECT_EQ(m_game->get_relative_score(seat, opponent), 0);
        }
    }
    EXPECT_EQ(game::get_type_name(), "ofc_poker::pineapple_ledger::ofc_poker_game");
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Game, EveryPairSetterMirrorsItsValue) {
    for (pair_field const& field : pair_fields) {
        SCOPED_TRACE(field.name);
        // Writing 5 for seat 1 against seat 2 must also leave -5 for seat 2 against seat 1, so
        // that the pair sums to zero.
        std::invoke(field.set, m_game, 1, 2, 5);
        EXPECT_EQ(std::invoke(field.get, m_game, 1, 2), 5);
        EXPECT_EQ(std::invoke(field.get, m_game, 2, 1), -5);
        // The smallest int32 has no negation: it is stored as the next one.
        std::invoke(field.set, m_game, 3, 1, INT_MIN);
        EXPECT_EQ(std::invoke(field.get, m_game, 3, 1), -INT_MAX);
        EXPECT_EQ(std::invoke(field.get, m_game, 1, 3), INT_MAX);
    }
    // Eight fields of 5 give 40, and the mirrored records give -40.
    EXPECT_EQ(m_game->get_relative_score(1, 2), 40);
    EXPECT_EQ(m_game->get_relative_score(2, 1), -40);
    // Eight times the largest score, saturated.
    EXPECT_EQ(m_game->get_relative_score(1, 3), INT_MAX);
    // The lower bound is -INT_MAX and not INT_MIN, so a clamped total can still be negated.
    EXPECT_EQ(m_game->get_relative_score(3, 1), -INT_MAX);
    // Seat 1 has a scoop of 5 against seat 2 and INT_MAX against seat 3; their sum leaves the int
    // range and is clamped. Seat 2 has -5 from seat 1 and 0 from seat 3.
    game::score const totals = m_game->get_score(1);
    EXPECT_EQ(totals.scoop, INT_MAX);
    EXPECT_EQ(m_game->get_score(2).back_royalty, -5);
    EXPECT_TRUE(take_entries().empty());
}

// A write on the diagonal is dropped without a trace entry, unlike a write to a seat out of range.
// Mirroring it would put 7 and -7 into the same record.
TEST_F(Game, ASeatAgainstItselfIsNeverWritten) {
    m_game->set_scoop(2, 2, 7);
    EXPECT_EQ(m_game->get_scoop(2, 2), 0);
    EXPECT_TRUE(take_entries().empty());
    m_game->set_compensation(3, 3, 7);
    EXPECT_EQ(m_game->get_compensation(3, 3), 0);
    EXPECT_TRUE(take_entries().empty());
}

TEST_F(Game, SeatsOutsideTheGameReadZeroAndWriteNothing) {
    // These setters leave one entry per bad seat: (0, 2) gives one, while (4, 0) and (4, 5) give
    // two.
    m_game->set_front_point(0, 2, 4);
    EXPECT_EQ(take_functions("game"), (std::vector<std::string>{"set_front_point"}));
    m_game->set_back_point(4, 0, 4);
    EXPECT_EQ(take_functions("game"), (std::vector<std::string>(2, "set_back_point")));
    m_game->set_compensation(4, 5, 4);
    EXPECT_EQ(take_functions("game"), (std::vector<std::string>(2, "set_compensation")));
    EXPECT_EQ(m_game->get_relative_score(0, 1), 0);
    EXPECT_EQ(m_game->get_score(4).scoop, 0);
    // Seat 0 leaves two entries here where seat 4 leaves one, which is why get_undo_activity is
    // listed twice below though it is called once.
    EXPECT_EQ(m_game->get_undo_activity(0), 0u);
    m_game->set_undo_activity(4, 2);
    EXPECT_FALSE(m_game->is_active(4));
    EXPECT_EQ(take_functions("game"),
              (std::vector<std::string>{"get_relative_score", "get_score", "get_undo_activity",
                                        "get_undo_activity", "set_undo_activity", "is_active"}));
    for (unsigned seat = 1; seat <= 3; ++seat) {
        EXPECT_EQ(m_game->get_score(seat).front_point, 0);
        EXPECT_FALSE(m_game->is_active(seat));
    }
}

// The server's "scores" may be shorter than the seat count: a pair is written whole
// or not at all.
TEST_F(Game, APairWithAMissingRecordIsNotWritten) {
    // Cuts off the record of seat 2 against seat 3. Seat 3 still has its record against seat 2,
    // but writing that alone would break the mirror, so both directions must refuse.
    m_game->get_seats()->at(1).scores.resize(2);
    m_game->set_middle_point(3, 2, 6);
    // This record exists and reads 0 without an entry; the opposite read finds none and leaves the
    // single get_middle_point entry.
    EXPECT_EQ(m_game->get_middle_point(3, 2), 0);
    EXPECT_EQ(m_game->get_middle_point(2, 3), 0);
    m_game->set_middle_point(2, 3, 6);
    EXPECT_EQ(m_game->get_middle_point(3, 2), 0);
    EXPECT_EQ(
        take_functions("game"),
        (std::vector<std::string>{"set_middle_point", "get_middle_point", "set_middle_point"}));
}

TEST_F(Game, TheScoreLeavesOutTheRecordAgainstItself) {
    // Written straight into the vector, since the setters refuse this pair. The total is 3 - 1 = 2
    // without the 9, while get_relative_score(1, 1) still returns it.
    m_game->get_seats()->at(0).scores.at(0).scoop = 9;
    m_game->set_scoop(1, 2, 3);
    m_game->set_scoop(1, 3, -1);
    EXPECT_EQ(m_game->get_score(1).scoop, 2);
    EXPECT_EQ(m_game->get_relative_score(1, 1), 9);
}

TEST_F(Game, ActivitiesAndTheirReset) {
    EXPECT_FALSE(m_game->is_active(1));
    // None of these four counters makes the seat active at the values given; the surrender counter
    // does.
    m_game->set_discard_activity(1, 1);
    m_game->set_submit_activity(1, 3);
    m_game->set_auto_move_activity(1, 0);
    m_game->set_undo_activity(1, 1);
    EXPECT_FALSE(m_game->is_active(1));
    m_game->set_surrender_activity(1, 2);
    EXPECT_TRUE(m_game->is_active(1));

    m_game->set_reserve_time(1, 30);
    m_game->set_scoop(1, 2, 4);
    m_game->get_seats()->at(0).initial_deal = true;
    // The reset clears activity and the initial deal flag but keeps reserve time and scores. Both
    // kinds are set beforehand so that the difference shows.
    m_game->reset_seat_state(1);
    EXPECT_FALSE(m_game->is_active(1));
    EXPECT_EQ(m_game->get_discard_activity(1), 0u);
    EXPECT_EQ(m_game->get_submit_activity(1), 0u);
    EXPECT_FALSE(m_game->get_seats()->at(0).initial_deal);
    EXPECT_EQ(m_game->get_reserve_time(1), 30u);
    EXPECT_EQ(m_game->get_scoop(1, 2), 4);
}

TEST_F(Game, ACopiedSeatEqualsItsSource) {
    game::seat& source = m_game->get_seats()->at(1);
    // The values differ from field to field, so a copy that swapped or skipped one would serialize
    // differently.
    source.discard_activity = 1;
    source.submit_activity = 2;
    source.auto_move_activity = 3;
    source.undo_activity = 4;
    source.surrender_activity = 5;
    source.reserve_time = 6;
    source.initial_deal = true;
    m_game->set_back_royalty(2, 3, 11);
    game::seat copy(source);
    EXPECT_EQ(copy.serialize(protocol::utilities::json),
              source.serialize(protocol::utilities::json));
    // The copy has its own records: changing one must not reach the source.
    copy.scores.at(2).back_royalty = 1;
    EXPECT_EQ(source.scores.at(2).back_royalty, 11);
}

TEST_F(Game, SumAddsInSixtyFourBitsAndSaturates) {
    EXPECT_EQ(m_game->sum({}), 0);
    EXPECT_EQ(m_game->sum({3, -5, 10}), 8);
    EXPECT_EQ(m_game->sum({INT_MAX, 1}), INT_MAX);
    // INT_MIN - 1 is already below the int range, yet adding 4 brings the sum back to INT_MIN + 3.
    // Clamping therefore comes once at the end, not after each term.
    EXPECT_EQ(m_game->sum({INT_MIN, -1, 4}), INT_MIN + 3);
    EXPECT_EQ(m_game->sum({INT_MIN, -1, -4}), -INT_MAX);
}

TEST_F(Game, PrintScoresWritesEveryPlayersTotals) {
    m_game->set_front_point(1, 2, 2);
    m_game->set_scoop(3, 1, -3);
    ::testing::internal::CaptureStdout();
    m_game->print_scores();
    std::string const printed = ::testing::internal::GetCapturedStdout();
    // Expected text for one player. Only front points and scoop vary here, so the result is their
    // sum: 2 + 3 = 5 for seat 1, the 3 being the mirror of seat 3's -3.
    auto const block = [](unsigned player, int front, int scoop) {
        return "\n-------------- player : " + std::to_string(player) +
               " -----------------------\nfront_point - " + std::to_string(front) +
               "\nmiddle_point - 0\nback_point - 0\nfront_royalty - 0\nmiddle_royalty - 0\n"
               "back_royalty - 0\nscoop - " +
               std::to_string(scoop) + "\ncompensation - 0\nresult - " +
               std::to_string(front + scoop) + "\n\n";
    };
    EXPECT_EQ(printed, block(1, 2, 3) + block(2, -2, 0) + block(3, 0, -3));
}

TEST_F(Game, RecordsEveryStepOfItsOwnTable) {
    // Steps on this second table carry current player 2, so one recorded by mistake would fail the
    // checks below.
    vantorin::database::table* const other = open_full_table(3, 2);
    std::vector<int> const types = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int type : types) {
        raise_step(m_table, step_of(static_cast<step::type>(type), 1, {type}));
        raise_step(other, step_of(static_cast<step::type>(type), 2, {type}));
    }
    // A step that carries a player of its own must not be recorded, so the count stays at nine.
    raise_individual_step(m_table, player(11), step_of(step::deal, 1, {1}));
    std::vector<step> const& steps = *m_game->get_steps();
    ASSERT_EQ(steps.size(), types.size());
    for (std::size_t index = 0; index < steps.size(); ++index) {
        EXPECT_EQ(steps[index].get_step_type_as_integer(), types[index]);
        EXPECT_EQ(steps[index].get_current_player(), 1u);
        EXPECT_EQ(*steps[index].get_values(), (std::vector<int>{types[index]}));
    }
}

// The match frees the game it replaces, which leaves the table's steps: each step is
// recorded once, by the new game.
TEST_F(Game, ASecondGameCreationLeavesOneRecordingGame) {
    // The creation reaches the match as an event. It frees the game behind m_game, so the test
    // goes on with the pointer fetched afterwards.
    events::utilities::raise<vantorin::database::match*, unsigned, std::string>(
        "e_game_create", m_match, 2u, std::string("new"));
    auto* const second = dynamic_cast<game*>(m_match->get_game(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_id(), 2u);
    EXPECT_EQ(take_entries("match"), (std::vector<std::string>{"match create_game"}));
    raise_step(m_table, step_of(step::move, 2, {0, 0, 1, 1}));
    EXPECT_EQ(second->get_steps()->size(), 1u);
    // The count goes on to 2 although the first game is gone.
    EXPECT_EQ(m_match->get_number_of_games(), 2u);
}
