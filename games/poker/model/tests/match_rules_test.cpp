/*
 * Checks the rules a match applies to its seats: who is next or previous in turn, who is all-in or
 * cashed out, and when running it twice or a straddle is allowed. A test describes the table as a
 * string with one letter per seat, and seated() turns it into a started match in that state. Seats
 * are numbered from 1 and an answer of 0 means that nobody was found. Several tests also count the
 * entries a call records, where one is the call's own scope and a further one marks an argument it
 * did not accept.
 */
#include <holdem_ledger/match.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/seat.h>

#include "poker_steps.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::raise_step;
using poker::holdem_ledger::testing::six_players;
using session::container_kind;
using session::seat_setup;

// Builds matches from layout strings and remembers the table of the latest one, so a test that
// needs a second match closes m_table first and then calls seated() again.
class MatchRules : public poker::holdem_ledger::testing::poker_table_test {
protected:
    MatchRules() : poker_table_test("match") {}

    // A table of one seat per letter, in order: '.' an empty seat; otherwise a player
    // with a balance of 100, and 'f' folded, 'a' all-in (balance 0), 'c' cashed out
    // (state 3, balance 50), 's' sitting out (state 1), 'p' playing.
    match* seated(std::string const& layout, container_kind container = container_kind::cash_game) {
        std::vector<seat_setup> seats;
        for (std::size_t index = 0; index < layout.size(); ++index) {
            unsigned const id = static_cast<unsigned>(index + 1);
            // The player id equals the seat number, so a layout never seats the same player twice.
            // An empty layout gives a table without seats.
            seats.push_back(layout[index] == '.' ? seat_setup{} : seat_setup{id, true, 0, 100.0});
        }
        m_table = m_session.open(seats, container);
        match* const played = m_session.start(m_table);
        // The states are set on the match after it has started, since the match fills its seats
        // from the table at the start. Letters 'p' and '.' need no change and fall to the default.
        for (unsigned seat = 1; seat <= layout.size(); ++seat) {
            switch (layout[seat - 1]) {
                case 'f':
                    played->set_folded(seat, true);
                    break;
                case 'a':
                    played->set_balance(seat, 0.0);
                    break;
                case 'c':
                    // The balance stays above zero on purpose: the seat must count as all-in
                    // because of its state, not because its money is gone.
                    played->set_cashed_out_state(seat, 3);
                    played->set_balance(seat, 50.0);
                    break;
                case 's':
                    played->set_sit_out_state(seat, 1);
                    break;
                default:
                    break;
            }
        }
        take_entries();
        return played;
    }

    db::table* m_table = nullptr;
};

}  // namespace

// Seats: 1 playing, 2 folded, 3 cashed out, 4 all-in, 5 empty, 6 playing. Worked by
// hand from the filters: 0 not folded, 1 not all-in, 2 neither, 4 neither folded nor
// cashed out (next only); any other value none. A cashed-out seat counts as all-in.
TEST_F(MatchRules, WalksTheSeatsInTurnOrderUnderTheFilters) {
    match* const played = seated("pfca.p");
    struct walk_case {
        char const* name;
        bool is_next;
        unsigned position;
        int filter;
        unsigned expected;
        long entries;  // the scope and the bad-position entry
    };
    // From seat 1, filter 0 passes over folded seat 2 and stops at 3, filter 4 also passes over
    // cashed-out 3 and stops at all-in 4, and filter 2 passes over 4 and empty 5 to reach 6. A
    // position outside 1 to 6 makes the walk begin at an end seat, which is itself tested: next
    // from 0 gives 1, where next from 1 would give 3.
    walk_case const cases[] = {
        {"next from 1, not folded", true, 1, 0, 3, 1},
        {"next from 1, not all-in", true, 1, 1, 2, 1},
        {"next from 1, neither", true, 1, 2, 6, 1},
        {"next from 1, neither folded nor cashed out", true, 1, 4, 4, 1},
        {"next from 1, anybody", true, 1, -1, 2, 1},
        {"next from 4, filter 3 is none", true, 4, 3, 6, 1},
        {"next from 6 wraps", true, 6, 2, 1, 1},
        {"next from 0 starts at 1", true, 0, 0, 1, 2},
        {"next beyond starts at 1", true, 7, 2, 1, 2},
        {"previous from 1 wraps", false, 1, 0, 6, 1},
        {"previous from 4, not folded", false, 4, 0, 3, 1},
        {"previous from 4, filter 4 is none", false, 4, 4, 3, 1},
        {"previous from 6, neither", false, 6, 2, 1, 1},
        {"previous from 0 starts at 6", false, 0, 0, 6, 2},
        {"previous from 7 starts at 6", false, 7, 0, 6, 2},
        {"previous far beyond starts at 6", false, 100, 2, 6, 2},
        {"previous from 2 reaches 1", false, 2, 1, 1, 1},
    };
    // The walks change nothing in the match, so the cases share one table. Reading the entries
    // also starts a new count, which is why no case sees those of the one before.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned const found = c.is_next ? played->get_next_player(c.position, c.filter)
                                         : played->get_previous_player(c.position, c.filter);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(entries_of(c.is_next ? "get_next_player" : "get_previous_player"), c.entries);
    }
}

TEST_F(MatchRules, AWalkEndsAtItsStartOrFindsNobody) {
    match* const one_left = seated("fffpff");
    // The start seat is tested last, after a full circle, so the only seat left in finds itself.
    EXPECT_EQ(one_left->get_next_player(4, 0), 4u);
    EXPECT_EQ(one_left->get_previous_player(4, 0), 4u);
    m_session.tables.close_table(m_table);
    match* const nobody = seated("ff.fff");
    // Seat 3 is empty and the others are folded, so the circle closes without a match, the start
    // seat included.
    EXPECT_EQ(nobody->get_next_player(2, 0), 0u);
    EXPECT_EQ(nobody->get_previous_player(2, 0), 0u);
    m_session.tables.close_table(m_table);
    match* const no_seats = seated("");
    // With no seats even position 1 is out of range, and the walk must end at once instead of
    // wrapping for ever.
    EXPECT_EQ(no_seats->get_next_player(1, 0), 0u);
    EXPECT_EQ(no_seats->get_previous_player(1, 0), 0u);
    EXPECT_EQ(no_seats->get_next_all_in_player(1), 0u);
    EXPECT_EQ(no_seats->get_next_sit_out_player(1, 0), 0u);
}

TEST_F(MatchRules, TellsAllInAndCashedOutSeats) {
    match* const played = seated("apc");
    EXPECT_TRUE(played->is_all_in(1));
    EXPECT_FALSE(played->is_cashed_out(1));
    EXPECT_FALSE(played->is_all_in(2));
    EXPECT_TRUE(played->is_all_in(3));
    EXPECT_TRUE(played->is_cashed_out(3));
    // Raising the balance above the starting 100 does not bring the seat back into play: the
    // cashed-out state alone decides.
    played->set_balance(3, 120.0);
    EXPECT_TRUE(played->is_all_in(3));
}

// The hand is all-in once the cards are shown and at most one seat can still act
// while another is still in.
TEST_F(MatchRules, TellsAnAllInHand) {
    struct all_in_hand_case {
        char const* layout;
        bool is_shown;
        bool expected;
    };
    // Two counts decide: seats still in, and seats among them that can act. In "a.c.f." seats 1
    // and 3 are in and none can act, so the hand is all-in. In "f.p.f." one can act as well, but
    // nobody else is in, so it is not.
    all_in_hand_case const cases[] = {
        {"a.p.f.", true, true},    // seat 1 all-in, 3 can act, 5 folded
        {"p.p.f.", true, false},   // two can act
        {"a.p.f.", false, false},  // the flag is clear
        {"a.c.f.", true, true},    // nobody can act
        {"f.p.f.", true, false},   // one can act, everybody else folded
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.layout);
        match* const played = seated(c.layout);
        if (c.is_shown) {
            // The flag has no setter in use here. It follows from a show_cards step raised on the
            // table, which the match listens to.
            raise_step(m_table, make_step(step::show_cards, std::vector<double>(10, 0.0)));
        }
        EXPECT_EQ(played->is_all_in_hand(), c.expected);
        m_session.tables.close_table(m_table);
    }
}

// Seats: 'y' agreed and in, 'n' in and did not agree, 'Y' and 'N' the same folded.
TEST_F(MatchRules, ApprovesRunItTwiceForTwoOrThreePlayersWhoAllAgreed) {
    struct approval_case {
        char const* layout;
        container_kind container;
        std::uint32_t expected;
    };
    // An outcome of 1 is approval and 2 is refusal. Folded seats are left out on both sides: in
    // "yn.Y.." the folded yes cannot make up for seat 2, and in "y.Ny.N" the two folded refusals
    // do not stop seats 1 and 4. One player, four players or a tournament are refused even when
    // everybody agreed.
    approval_case const cases[] = {
        {"yy....", container_kind::cash_game, 1},  {"yyy...", container_kind::cash_game, 1},
        {"yyyy..", container_kind::cash_game, 2},  {"y.....", container_kind::cash_game, 2},
        {"yn.Y..", container_kind::cash_game, 2},  {"y.Ny.N", container_kind::cash_game, 1},
        {"yy....", container_kind::tournament, 2}, {"......", container_kind::cash_game, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string layout = c.layout;
        // Only the copy is turned into seated()'s letters. The case keeps its own text, because
        // the agreement is read from it below.
        for (char& letter : layout) {
            letter = letter == '.' ? '.' : std::isupper(letter) != 0 ? 'f' : 'p';
        }
        match* const played = seated(layout, c.container);
        for (unsigned seat = 1; seat <= 6; ++seat) {
            char const letter = c.layout[seat - 1];
            played->set_run_it_twice(seat, letter == 'y' || letter == 'Y');
        }
        played->determine_run_it_twice_approval();
        EXPECT_EQ(played->get_run_it_twice_approval(), c.expected);
        EXPECT_EQ(played->is_approved_run_it_twice(), c.expected == 1);
        take_entries();
        // Asking again must keep the outcome, and it records one entry besides the scope.
        played->determine_run_it_twice_approval();
        EXPECT_EQ(played->get_run_it_twice_approval(), c.expected);
        EXPECT_EQ(entries_of("determine_run_it_twice_approval"), 2);
        m_session.tables.close_table(m_table);
    }
}

TEST_F(MatchRules, AllowsAStraddleOnlyWhenEveryConditionHolds) {
    struct straddle_case {
        char const* name;
        char const* layout;
        container_kind container;
        unsigned straddle;
        bool has_penalty;
        bool expected;
    };
    // Each refused row differs from the first in one condition only, so a failure points at the
    // condition that was missed.
    straddle_case const cases[] = {
        {"all hold", "ppp", container_kind::cash_game, 1, false, true},
        {"straddle 2 counts", "ppp", container_kind::cash_game, 2, false, true},
        {"no straddle value", "ppp", container_kind::cash_game, 0, false, false},
        {"heads-up", "pp.", container_kind::cash_game, 1, false, false},
        {"tournament", "ppp", container_kind::tournament, 1, false, false},
        {"penalty", "ppp", container_kind::cash_game, 1, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        match* const played = seated(c.layout, c.container);
        // The straddle and the penalty are set on the table after the match has started, so the
        // match has to read them from the table when asked rather than from its own seats.
        m_table->set_straddle(1, c.straddle);
        (*m_table->get_seats())[0].apply_penalty = c.has_penalty;
        EXPECT_EQ(played->can_do_straddle(1), c.expected);
        m_session.tables.close_table(m_table);
    }
}

TEST_F(MatchRules, FindsTheNextAllInPlayer) {
    match* const played = seated("apf");
    // Seat 3 now has no money but is folded, so the walk from seat 2 must pass over it and wrap to
    // seat 1.
    played->set_balance(3, 0.0);
    EXPECT_EQ(played->get_next_all_in_player(2), 1u);
    played->set_balance(1, 10.0);
    EXPECT_EQ(played->get_next_all_in_player(2), 0u);
    m_session.tables.close_table(m_table);
    match* const empty_start = seated("pp.p");
    // The walk starts on an empty seat, whose balance is 0 as well. Having no player, it must not
    // be reported as all-in.
    EXPECT_EQ(empty_start->get_next_all_in_player(3), 0u);
}

TEST_F(MatchRules, FindsTheNextSitOutPlayer) {
    match* const played = seated("pa.ps");
    // Filter 2 skips the all-in seat 2; seat 4 is the next that can act.
    EXPECT_EQ(played->get_next_sit_out_player(1, 2), 4u);
    played->set_sit_out_state(2, 1);
    // Sitting out is enough by itself: seat 2 is still all-in, which filter 2 would otherwise pass
    // over.
    EXPECT_EQ(played->get_next_sit_out_player(1, 2), 2u);
    // An empty seat that sits out is an answer too.
    played->set_sit_out_state(3, 1);
    EXPECT_EQ(played->get_next_sit_out_player(2, 2), 3u);
    // Filter 3 lets every seated seat pass, as does a negative one.
    EXPECT_EQ(played->get_next_sit_out_player(4, 3), 5u);
    EXPECT_EQ(played->get_next_sit_out_player(5, -1), 1u);
    take_entries();
    // A position outside the seats begins at seat 1 and may answer with it. Counting on from seat
    // 1 would have given seat 2, which sits out.
    EXPECT_EQ(played->get_next_sit_out_player(0, 2), 1u);
    EXPECT_EQ(entries_of("get_next_sit_out_player"), 2);
    EXPECT_EQ(played->get_next_sit_out_player(9, 2), 1u);
    EXPECT_EQ(entries_of("get_next_sit_out_player"), 2);
}

TEST_F(MatchRules, HidesTheCheckBoxesOnly) {
    match* const played = seated("pp");
    played->set_run_it_twice(2, true);
    played->set_fold_activity(2, true);
    played->set_fold_check_box_visibility(2, true);
    played->set_call_any_check_check_box_visibility(2, true);
    played->set_wait_for_big_blind_check_box_visibility(2, true);
    played->set_call_bet_check_box_value(2, 12.0);
    played->set_call_any_check_box_visibility(1, true);
    // Seat 2 was given a mix of check box values and other flags, and seat 1 one check box. The
    // call must clear the former, with the bet value going to 0, and leave the fold activity, the
    // agreement and the other seat alone.
    played->hide_check_boxes(2);
    EXPECT_FALSE(played->get_fold_check_box_visibility(2));
    EXPECT_FALSE(played->get_call_any_check_check_box_visibility(2));
    EXPECT_FALSE(played->get_wait_for_big_blind_check_box_visibility(2));
    EXPECT_EQ(played->get_call_bet_check_box_value(2), 0.0);
    EXPECT_TRUE(played->is_run_it_twice(2));
    EXPECT_TRUE(played->get_fold_activity(2));
    EXPECT_TRUE(played->get_call_any_check_box_visibility(1));
}

TEST_F(MatchRules, AnswersTheUserInterfacesQuestions) {
    match* const played = seated("p.pf");
    // A folded player still counts and an empty seat does not, so "p.pf" has 3 players and is not
    // heads-up.
    EXPECT_EQ(played->get_number_of_players(), 3u);
    EXPECT_FALSE(played->is_heads_up());
    played->set_current_player(3);
    EXPECT_TRUE(played->is_active(3));
    EXPECT_FALSE(played->is_active(1));
    played->set_cashed_out_state(1, 2);
    EXPECT_EQ(entries_of("set_cashed_out_state"), 1);
    // A state of 5 is recorded with an extra entry but stored all the same, so a caller cannot
    // take the entry as a sign that the old state was kept.
    played->set_cashed_out_state(1, 5);
    EXPECT_EQ(entries_of("set_cashed_out_state"), 2);
    EXPECT_EQ(played->get_cashed_out_state(1), 5u);
    played->set_is_fold_and_watch(3, 2);
    EXPECT_EQ(played->get_is_fold_and_watch(3), 2u);
    m_session.tables.close_table(m_table);
    EXPECT_TRUE(seated("p..p")->is_heads_up());
}
