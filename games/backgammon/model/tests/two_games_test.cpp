#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/byte_array.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/game.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/match_history.h>
#include <tavla_ledger/table_history.h>

#include "backgammon_events.h"
#include "server_moves.h"
#include "steps.h"
#include "tables.h"

namespace {

namespace tavla = backgammon::tavla_ledger;
using tavla::step;
using tavla_tests::make_step;
using tavla_tests::raise_step;

// The step types of a list of steps.
std::vector<int> types_of(std::vector<step> const& steps) {
    std::vector<int> types;
    for (step const& each : steps) {
        types.push_back(each.get_type());
    }
    return types;
}

// Two games of a short match to 3 through the table session, which stands in for the framework
// and, with the test's models, for the director: the board and match are built on the creation
// events, the history hears of every match, and each game is freed after "e_game_delete".
TEST(TwoGames, PlayedThroughTheSession) {
    tavla_tests::table_choice choice;
    choice.is_whole_model = true;
    tavla_tests::backgammon_table table(choice);
    session::table_session& session = table.get_session();
    vantorin::database::table* const played_at = table.get_table();
    auto* const history = session.hold_history(std::make_unique<tavla::table_history>(played_at));
    table.get_options()->set_match_to(3);
    session.initialize_board(played_at);
    tavla::board& board = table.get_board();
    EXPECT_TRUE(board.is_starting_position(tavla::board::checker_1));

    tavla::match& match = table.start_match(1);
    ASSERT_NE(match.get_seats()[0].player, nullptr);

    // Game 1: side 1 rolls 5-3 and hits on 8, takes it back, plays it again; pips; a score.
    auto* const first = dynamic_cast<tavla::game*>(session.start_game(played_at, 1));
    ASSERT_NE(first, nullptr);
    raise_step(played_at, make_step(0, step::arrange, {}));
    board.set(8, tavla::board::checker_2, 1);
    raise_step(played_at, make_step(1, step::roll, {5, 3, 0, 0, 0}));
    step const hit = make_step(1, step::move, {13, 8, 2, 0, 1, 8});
    tavla_tests::stacks const before_hit = tavla_tests::stacks_of(board);
    raise_step(played_at, hit);
    EXPECT_EQ(board.get_number_of_checkers_in_point(tavla::board::checker_2, 27), 1u);
    raise_step(played_at, hit.build_back_step());
    EXPECT_EQ(tavla_tests::stacks_of(board), before_hit);
    raise_step(played_at, hit);
    raise_step(played_at, make_step(1, step::move, {24, 21, 0, 2}));
    EXPECT_TRUE(board.get_dice().is_null());
    raise_step(played_at, make_step(0, step::pips, {159, 163}));
    EXPECT_EQ(board.get_pips_1(), 159);
    EXPECT_EQ(board.get_pips_2(), 163);
    ASSERT_TRUE(session.update_match(
        played_at, globals::byte_array(R"({"seats":[{"score":"2"},{"score":"0"}]})", -1)));
    first->set_score(1, 2);
    EXPECT_EQ(types_of(first->get_steps()),
              (std::vector<int>{step::arrange, step::roll, step::move, step::move_back, step::move,
                                step::move, step::pips}));
    EXPECT_EQ(first->get_winner(), 1u);
    session.end_game(played_at);
    EXPECT_EQ(match.get_game(0), nullptr);

    // Game 2: a fresh board, side 2 doubles and the match ends beyond its length.
    auto* const second = dynamic_cast<tavla::game*>(session.start_game(played_at, 2));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->get_steps().empty());
    raise_step(played_at, make_step(0, step::arrange, {}));
    EXPECT_TRUE(board.is_starting_position(tavla::board::checker_2));
    raise_step(played_at, make_step(2, step::doubling, {2}));
    step confirmed = make_step(1, step::double_confirmation, {1});
    confirmed.set_double_cube_place(static_cast<tavla::double_cube::place_type>(1));
    raise_step(played_at, confirmed);
    EXPECT_EQ(board.get_double_cube(), 2);
    EXPECT_EQ(board.get_double_cube_place(), 1u);
    ASSERT_TRUE(session.update_match(
        played_at, globals::byte_array(R"({"seats":[{"score":"2"},{"score":"4"}]})", -1)));
    EXPECT_EQ(match.get_winner(), 2u);
    EXPECT_EQ(match.get_normalized_score(2), 3u);
    EXPECT_EQ(types_of(second->get_steps()),
              (std::vector<int>{step::arrange, step::doubling, step::double_confirmation}));
    session.end_match(played_at);
    EXPECT_EQ(played_at->get_match(0), nullptr);

    // The history: both games with their steps (no pips) and capped scores, handed over once.
    ASSERT_EQ(history->matches().size(), 1u);
    auto const* const recorded =
        dynamic_cast<tavla::match_history const*>(history->matches()[0].get());
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(recorded->get_number_of_games(), 2u);
    EXPECT_EQ(recorded->get_score(0), "2 : 0");
    EXPECT_EQ(recorded->get_score(1), "2 : 3");
    auto* const replay = const_cast<tavla::match_history*>(recorded);
    std::vector<int> first_types;
    for (step const* each : replay->get_steps(100)) {
        first_types.push_back(each->get_type());
    }
    EXPECT_EQ(first_types, (std::vector<int>{step::arrange, step::roll, step::move, step::move_back,
                                             step::move, step::move}));
    replay->set_game(1);
    EXPECT_EQ(replay->get_number_of_steps(), 3u);
    EXPECT_FALSE(history->does_current_match_exist());
}

}  // namespace
