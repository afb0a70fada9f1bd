/*
 * Checks how a match walks round its seats to find the next or previous player, and how it judges
 * all-in, heads-up, winning and active players. Tests lay out the seats, start a match on the
 * table, then change it through setters or step events before asking. Seats count from 1, and a
 * walk answers 0 when nobody qualifies. Where records matter, they are cleared just before the
 * calls under test, and the names left behind show which methods reported something.
 */
#include <trinka_ledger/match.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>

#include "seka_table.h"

using seka::trinka_ledger::match;
using seka::trinka_ledger::step;
using seka::trinka_ledger::testing::raise_step;
using seka::trinka_ledger::testing::step_of;
using session::seat_setup;

namespace {

using SekaTurnOrder = seka::trinka_ledger::testing::SekaTable;
using entries = std::vector<std::string>;

enum class walk { next, previous, next_sit_out };

// Four seats, players on 1, 2 and 4, nobody folded or all-in.
std::vector<seat_setup> const four_seats = {
    {11, true, 0, 100.0}, {12, true, 0, 100.0}, {0, false, 0, 0.0}, {14, true, 0, 100.0}};

unsigned walk_from(match const& m, walk direction, unsigned position, int filter) {
    switch (direction) {
        case walk::next:
            return m.get_next_player(position, filter);
        case walk::previous:
            return m.get_previous_player(position, filter);
        case walk::next_sit_out:
        default:
            return m.get_next_sit_out_player(position, filter);
    }
}

}  // namespace

TEST_F(SekaTurnOrder, WalksFindTheSeatsThatQualify) {
    struct walk_case {
        char const* name;
        std::vector<unsigned> folded;
        walk direction;
        unsigned position;
        int filter;
        unsigned expected;
        entries trace;
    };
    // The walk goes round the table and looks at its starting seat last: from 2 it skips empty
    // seat 3 and finds 4, from 4 it wraps to 1, and with 1 and 4 folded it comes back to 2.
    // Filters 0 and 2 pass over folded seats; 1, 3, 5 and -1 do not. A position of 0 or 5 leaves a
    // record and the walk starts from an end of the row: forward finds 1, backward 4.
    walk_case const cases[] = {
        {"next after 2", {}, walk::next, 2, 0, 4, {}},
        {"next after 4 wraps", {}, walk::next, 4, 0, 1, {}},
        {"previous before 1 wraps", {}, walk::previous, 1, 0, 4, {}},
        {"previous before 4", {}, walk::previous, 4, 0, 2, {}},
        {"filter 0 passes over a folded seat", {2}, walk::next, 1, 0, 4, {}},
        {"filter 1 ignores folding", {2}, walk::next, 1, 1, 2, {}},
        {"filter 2 passes over a folded seat", {2}, walk::next, 1, 2, 4, {}},
        {"filter 3 takes every seated player", {2}, walk::next, 1, 3, 2, {}},
        {"filter 5 takes every seated player", {2}, walk::next, 1, 5, 2, {}},
        {"filter -1 takes every seated player", {2}, walk::next, 1, -1, 2, {}},
        {"only the position qualifies, next", {1, 4}, walk::next, 2, 0, 2, {}},
        {"only the position qualifies, previous", {1, 4}, walk::previous, 2, 0, 2, {}},
        {"nobody qualifies, next", {1, 2, 4}, walk::next, 2, 0, 0, {}},
        {"nobody qualifies, previous", {1, 2, 4}, walk::previous, 2, 2, 0, {}},
        {"next from position 0", {}, walk::next, 0, 0, 1, {"get_next_player"}},
        {"next from position n + 1", {}, walk::next, 5, 0, 1, {"get_next_player"}},
        {"previous from position 0", {}, walk::previous, 0, 0, 4, {"get_previous_player"}},
        {"previous from position n + 1", {}, walk::previous, 5, 0, 4, {"get_previous_player"}},
        {"sit-out walk, filter 0", {}, walk::next_sit_out, 2, 0, 4, {}},
        {"sit-out walk from 0", {}, walk::next_sit_out, 0, 0, 1, {"get_next_sit_out_player"}},
    };
    int match_id = 1;
    vantorin::database::table* const table = open_table(four_seats);
    for (walk_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new match per case, so folds set for one case do not reach the next.
        match* const seka_match = start_match(table, match_id++);
        for (unsigned seat : c.folded) {
            seka_match->set_folded(seat, true);
        }
        take_records();
        EXPECT_EQ(walk_from(*seka_match, c.direction, c.position, c.filter), c.expected);
        EXPECT_EQ(take_functions("match"), c.trace);
    }
}

TEST_F(SekaTurnOrder, AnEmptyBalanceIsAllInBeforeAnyBet) {
    vantorin::database::table* const table =
        open_table({{11, true, 0, 100.0}, {12, true, 0, 0.0}, {13, true, 0, 50.0}});
    match* const seka_match = start_match(table);
    EXPECT_FALSE(seka_match->is_all_in(1));
    EXPECT_TRUE(seka_match->is_all_in(2));
    // Folding and being all-in are separate conditions: filter 0 accepts the all-in seat 2, while
    // filters 1 and 2 pass over it to 3.
    EXPECT_EQ(seka_match->get_next_player(1, 0), 2u);
    EXPECT_EQ(seka_match->get_next_player(1, 1), 3u);
    EXPECT_EQ(seka_match->get_next_player(1, 2), 3u);
    EXPECT_EQ(seka_match->get_next_sit_out_player(1, 1), 3u);
}

TEST_F(SekaTurnOrder, ASeatSittingOutAnswersTheSitOutWalk) {
    // Seat 2 is empty but sitting out; seat 3 is all-in.
    vantorin::database::table* const table = open_table(
        {{11, true, 0, 100.0}, {0, false, 0, 0.0}, {13, true, 0, 0.0}, {14, true, 0, 100.0}});
    match* const seka_match = start_match(table);
    seka_match->set_sit_out_state(2, 1);
    // The sit-out walk stops at seat 2 though nobody sits there. The ordinary walk passes the
    // empty seat 2 and the all-in seat 3 and gives 4.
    EXPECT_EQ(seka_match->get_next_sit_out_player(1, 1), 2u);
    EXPECT_EQ(seka_match->get_next_player(1, 1), 4u);

    // Filter 3 passes over a seated player sitting out, yet the sit-out rule returns it.
    seka_match->set_sit_out_state(2, 0);
    seka_match->set_sit_out_state(3, 1);
    EXPECT_EQ(seka_match->get_next_sit_out_player(1, 3), 3u);
}

TEST_F(SekaTurnOrder, AnAllInHandNeedsShownCardsAndAtMostOnePlayerToAct) {
    struct all_in_case {
        char const* name;
        bool cards_shown;
        std::vector<double> balances;
        std::vector<unsigned> folded;
        bool expected;
    };
    // A balance of 0 makes a player all-in. With 0 and 100 one player can still act, which is
    // allowed; with 100 and 100 two can. A lone player left by folds does not make an all-in hand,
    // so the fourth case is false although just one can act.
    all_in_case const cases[] = {
        {"cards not shown", false, {0.0, 100.0}, {}, false},
        {"one all-in, one active", true, {0.0, 100.0}, {}, true},
        {"two active", true, {100.0, 100.0}, {}, false},
        {"one active, the others folded", true, {100.0, 100.0, 100.0}, {1, 3}, false},
        {"nobody active", true, {0.0, 0.0}, {}, true},
    };
    int table_id = 1;
    for (all_in_case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<seat_setup> seats;
        for (double balance : c.balances) {
            seats.push_back({static_cast<unsigned>(10 + seats.size() + 1), true, 0, balance});
        }
        vantorin::database::table* const table =
            open_table(seats, static_cast<unsigned>(table_id++));
        match* const seka_match = start_match(table);
        for (unsigned seat : c.folded) {
            seka_match->set_folded(seat, true);
        }
        if (c.cards_shown) {
            raise_step(table, step_of(step::show_cards));
        }
        EXPECT_EQ(seka_match->is_all_in_hand(), c.expected);
        // The next case's table may have other seats than the cash game's options hold.
        m_session->close_table(table);
    }
}

TEST_F(SekaTurnOrder, PlayerCountsWinnersAndActivity) {
    vantorin::database::table* const table =
        open_table({{11, true, 0, 10.0}, {0, false, 0, 0.0}, {13, true, 0, 10.0}});
    match* const seka_match = start_match(table);
    // The fold changes neither answer: both seated players still count, so the hand is heads-up
    // with 2 players.
    seka_match->set_folded(3, true);
    EXPECT_TRUE(seka_match->is_heads_up());
    EXPECT_EQ(seka_match->get_number_of_players(), 2u);

    EXPECT_FALSE(seka_match->are_there_winners());
    // A negative win makes no winner; an amount above zero does, even on the folded seat 3.
    seka_match->set_win(1, -5.0);
    EXPECT_FALSE(seka_match->are_there_winners());
    seka_match->set_win(3, 0.5);
    EXPECT_TRUE(seka_match->are_there_winners());

    EXPECT_FALSE(seka_match->is_active(1));
    seka_match->set_max_bet(1, 10.0);
    seka_match->set_max_raise(1, 10.0);
    EXPECT_FALSE(seka_match->is_active(1));
    // A maximum bet and raise of 10 were not enough; adding the minimum raise is what makes the
    // player active here.
    seka_match->set_min_raise(1, 2.0);
    EXPECT_TRUE(seka_match->is_active(1));

    vantorin::database::player const* const third = m_session->get_player(13);
    EXPECT_EQ(seka_match->get_position(third), 3u);
    EXPECT_TRUE(seka_match->is_in_match(third));
    EXPECT_FALSE(seka_match->is_in_match(m_session->get_player(99)));
    take_records();
    // A null player finds the first seat without one.
    EXPECT_EQ(seka_match->get_position(nullptr), 2u);
    EXPECT_EQ(take_functions("match"), entries{"get_position"});

    vantorin::database::table* const three_players =
        open_table({{11, true, 0, 10.0}, {12, true, 0, 10.0}, {13, true, 0, 10.0}}, 2);
    EXPECT_FALSE(start_match(three_players)->is_heads_up());
}

TEST_F(SekaTurnOrder, TableSeatsShortenedAfterTheMatchWasBuiltThrowNothing) {
    vantorin::database::table* const table =
        open_table({{11, true, 0, 10.0}, {12, true, 0, 0.0}, {13, true, 0, 10.0}});
    match* const seka_match = start_match(table);
    // Removes the last seat from the table itself, leaving 2 there while the match was built with
    // 3.
    table->get_seats()->pop_back();
    take_records();
    EXPECT_NO_THROW(EXPECT_FALSE(seka_match->is_all_in(3)));
    EXPECT_NO_THROW(EXPECT_FALSE(seka_match->is_all_in(0)));
    // Two calls leave three records, so one of them reports twice.
    EXPECT_EQ(take_functions("match"), (entries{"is_all_in", "is_all_in", "is_all_in"}));
    // The match still knows seat 3, and since is_all_in answers false for it, filter 1 accepts it.
    // Seat 2 is still on the table, so its balance of 0 still makes it all-in.
    EXPECT_NO_THROW(EXPECT_EQ(seka_match->get_next_player(2, 1), 3u));
    EXPECT_TRUE(seka_match->is_all_in(2));
}
