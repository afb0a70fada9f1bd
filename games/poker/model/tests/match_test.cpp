/*
 * Checks the life of a match: how it fills its seats from the table, which properties it
 * registers, how events change it, and that it stops listening once destroyed. The session opens a
 * table and starts a match on it; steps, individual steps and run-it-twice answers are then raised
 * as events on the table rather than passed to the match directly. Seat setters count seats from
 * 1, while get_seats() is indexed from 0. The later tests cover the edges: seats outside the list,
 * null or unknown players, and a match without a table.
 */
#include <holdem_ledger/match.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/seat.h>
#include <events/registration.h>
#include <globals/exception.h>
#include <holdem_ledger/game.h>
#include <protocol/property.h>

#include "poker_steps.h"
#include "poker_table_test.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::property_list;
using poker::holdem_ledger::testing::raise_individual_step;
using poker::holdem_ledger::testing::raise_run_it_twice;
using poker::holdem_ledger::testing::raise_step;
using poker::holdem_ledger::testing::six_players;
using session::container_kind;
using session::seat_setup;

// Needs no helper of its own. The tests keep their table in a local variable, because most of them
// use one table throughout.
class PokerMatch : public poker::holdem_ledger::testing::poker_table_test {
protected:
    PokerMatch() : poker_table_test("match") {}
};

}  // namespace

// Which table seats a new match takes a player from: ready seats to be in the match
// playing (state 0 or 2), or at a tournament any state but 4; ready seats in state 5
// sit out.
TEST_F(PokerMatch, FillsItsSeatsFromTheTableSeatsToBeInTheMatch) {
    struct fill_case {
        char const* name;
        seat_setup seat;
        container_kind container;
        bool has_player;
        std::uint32_t sit_out_state;
    };
    // The player and the sit-out state are decided separately. Ready in state 5 gives sit-out 1 at
    // both kinds of table, but only the tournament also puts the player in the match. A seat that
    // is not ready gets neither, whatever its state.
    fill_case const cases[] = {
        {"ready, state 0, cash", {7, true, 0, 150.0}, container_kind::cash_game, true, 0},
        {"ready, state 2, cash", {7, true, 2, 150.0}, container_kind::cash_game, true, 0},
        {"ready, state 5, cash", {7, true, 5, 150.0}, container_kind::cash_game, false, 1},
        {"ready, state 5, tournament", {7, true, 5, 150.0}, container_kind::tournament, true, 1},
        {"ready, state 4, tournament", {7, true, 4, 150.0}, container_kind::tournament, false, 0},
        {"ready, state 3, cash", {7, true, 3, 150.0}, container_kind::cash_game, false, 0},
        {"ready, state 3, tournament", {7, true, 3, 150.0}, container_kind::tournament, true, 0},
        {"not ready, state 0, cash", {7, false, 0, 150.0}, container_kind::cash_game, false, 0},
        {"not ready, state 5, tournament",
         {7, false, 5, 150.0},
         container_kind::tournament,
         false,
         0},
        {"ready, not to be in the match",
         {7, true, 0, 150.0, false},
         container_kind::cash_game,
         false,
         0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The tested seat is seat 3 of six; seats 1 and 6 play, the rest are free.
        std::vector<seat_setup> seats{{1, true, 0, 10.0}, {}, c.seat, {}, {}, {2, true, 0, 20.0}};
        db::table* const table = m_session.open(seats, c.container);
        (*table->get_seats())[2].reserve_time = 45;
        // The reserve time had to be on the table seat before this call, as the match takes its
        // values over when it starts.
        match* const played = m_session.start(table);
        ASSERT_NE(played, nullptr);
        ASSERT_EQ(played->get_seats().size(), 6u);
        match::seat const& tested = played->get_seats()[2];
        // Players are compared as pointers, so the match must refer to the session's own player
        // object. A seat left without a player must also show a zero balance and reserve time.
        EXPECT_EQ(tested.player, c.has_player ? m_session.player(7) : nullptr);
        EXPECT_EQ(tested.balance, c.has_player ? 150.0 : 0.0);
        EXPECT_EQ(tested.reserve_time, c.has_player ? 45u : 0u);
        EXPECT_EQ(tested.sit_out_state, c.sit_out_state);
        EXPECT_EQ(played->get_seats()[0].player, m_session.player(1));
        EXPECT_EQ(played->get_seats()[5].balance, 20.0);
        for (unsigned empty : {1u, 3u, 4u}) {
            EXPECT_EQ(played->get_seats()[empty].player, nullptr);
        }
        // These defaults hold for empty seats too. A win percent of -1 means not known, which
        // keeps it apart from a real chance of 0.
        for (match::seat const& each : played->get_seats()) {
            EXPECT_EQ(each.win_percent, -1.0);
            EXPECT_FALSE(each.fold_check_box_visibility);
            EXPECT_FALSE(each.wait_for_big_blind_check_box_visibility);
        }
        m_session.tables.close_table(table);
    }
}

TEST_F(PokerMatch, RegistersItsPropertiesInOrder) {
    match* const played = m_session.start(m_session.open(six_players()));
    // Each text is a property's name and type number, in the order of registration. Adding,
    // renaming or moving a property changes the list and has to be repeated here. The individual
    // fold of a seat is in neither list, so it is not part of the serialized text.
    EXPECT_EQ(
        property_list(*played),
        (std::vector<std::string>{"seats:9", "small_blind:3", "trn_knockout_sp_call_done:0",
                                  "big_blind:3", "current_player:3", "run_it_twice_approval:3",
                                  "call:5", "raise:5", "last_player:3", "raund_count:3",
                                  "poker_insurance:9", "steps:9", "tournament_tour:3"}));
    EXPECT_EQ(played->get_template_file(), "templates/poker_match.xml");
    EXPECT_EQ(property_list(played->get_seats()[0]),
              (std::vector<std::string>{
                  "player:10",
                  "fold_activity:0",
                  "check_activity:0",
                  "discard_cards_activity:0",
                  "cash_out_activity:0",
                  "balance:5",
                  "call:5",
                  "min_bet:5",
                  "max_bet:5",
                  "min_raise:5",
                  "max_raise:5",
                  "step_time:3",
                  "reserve_time:3",
                  "start_time:8",
                  "deck_cut_position:3",
                  "is_folded:0",
                  "sit_out_state:3",
                  "is_cashed_out:3",
                  "is_fold_and_watch:3",
                  "is_run_it_twice:0",
                  "fold_check_box_visibility:0",
                  "fold_check_check_box_visibility:0",
                  "check_check_box_visibility:0",
                  "discard_cards_check_box_visibility:0",
                  "call_any_check_check_box_visibility:0",
                  "call_bet_check_box_value:5",
                  "call_any_check_box_visibility:0",
                  "wait_for_big_blind_check_box_visibility:0",
                  "rake_amount:5",
                  "cash_out_rake_amount:5",
                  "bet:5",
                  "win:5",
                  "cash_out_amount:5",
                  "win_percent:5",
                  "is_fake:3",
              }));
    EXPECT_EQ(played->get_seats()[0].get_template_file(), "templates/poker_match_seat.xml");
    EXPECT_EQ(property_list(played->insurance()), (std::vector<std::string>{"cash_out_time:3"}));
    EXPECT_EQ(played->insurance().cash_out_time, 15u);
    // The tie value differs from the -1 of an unknown win percent, so the two cannot be mixed up.
    EXPECT_EQ(poker::holdem_ledger::poker_insurance::get_tie_value(), -2.0);

    // A seat made without a match must already carry the -1, both in the field and in the text
    // written from it, where numbers appear as quoted strings.
    match::seat const fresh;
    EXPECT_NE(fresh.serialize(protocol::utilities::json).to_string().find(R"("win_percent":"-1")"),
              std::string::npos);
    EXPECT_EQ(fresh.win_percent, -1.0);
    EXPECT_EQ(fresh.player, nullptr);
    EXPECT_FALSE(fresh.is_individual_folded);
}

// Seats are numbered from 1, so the zeros for the current, last and first player mean that there
// is none yet. The approval is 0 as well, which is neither the 1 of an approval nor the 2 of a
// refusal.
TEST_F(PokerMatch, AFreshMatchHoldsZeros) {
    match* const played = m_session.start(m_session.open(six_players()));
    EXPECT_EQ(played->get_small_blind(), 0u);
    EXPECT_EQ(played->get_big_blind(), 0u);
    EXPECT_EQ(played->get_current_player(), 0u);
    EXPECT_EQ(played->get_run_it_twice_approval(), 0u);
    EXPECT_EQ(played->get_current_bet(), 0.0);
    EXPECT_EQ(played->get_raise(), 0.0);
    EXPECT_EQ(played->get_last_player(), 0u);
    EXPECT_EQ(played->get_raund_count(), 0u);
    EXPECT_EQ(played->get_tournament_tour(), 0u);
    EXPECT_EQ(played->get_first_player(), 0u);
    EXPECT_FALSE(played->get_trn_knokout_sp_call_done());
    EXPECT_TRUE(played->get_steps().empty());
    EXPECT_EQ(match::get_type_name(), "poker::holdem_ledger::poker_match");
}

// The server's values reach the match through its setters: the tour stays once set.
TEST_F(PokerMatch, KeepsTheFirstTournamentTour) {
    db::table* const table = m_session.open(six_players(), container_kind::tournament);
    match* const played = m_session.start(table);
    // Setting 0 does not use up the single assignment: the 5 that arrives next is still accepted,
    // and only then is the later 7 ignored.
    played->set_tournament_tour(0);
    EXPECT_EQ(played->get_tournament_tour(), 0u);
    EXPECT_TRUE(m_session.tables.update_match(table, globals::byte_array(R"({"tournament_tour":"5",
        "small_blind":"2","call":"12.5","trn_knockout_sp_call_done":"1"})")));
    EXPECT_EQ(played->get_tournament_tour(), 5u);
    EXPECT_EQ(played->get_small_blind(), 2u);
    // The property is called "call" in the text, but its value is read through get_current_bet().
    EXPECT_EQ(played->get_current_bet(), 12.5);
    EXPECT_TRUE(played->get_trn_knokout_sp_call_done());
    played->set_tournament_tour(7);
    EXPECT_EQ(played->get_tournament_tour(), 5u);
}

TEST_F(PokerMatch, KeepsEveryStepAndFollowsShowAndWin) {
    // Everybody all-in: once the cards are shown the hand is an all-in hand.
    std::vector<seat_setup> seats{{1, true, 0, 0.0}, {2, true, 0, 0.0}};
    db::table* const table = m_session.open(seats);
    match* const played = m_session.start(table);
    // Nobody can act, yet the cards have not been shown, and that alone keeps the answer false.
    EXPECT_FALSE(played->is_all_in_hand());
    raise_step(table, make_step(step::show_cards, std::vector<double>(10, 0.0)));
    EXPECT_TRUE(played->is_all_in_hand());
    // The win step ends the all-in hand again, although both balances are still 0.
    raise_step(table, make_step(step::win, {1, 10, 1}));
    EXPECT_FALSE(played->is_all_in_hand());
    raise_step(table, make_step(step::fold, {}, {}, 2));
    // Steps are kept in the order they were raised, including the one that came after the win.
    ASSERT_EQ(played->get_steps().size(), 3u);
    EXPECT_EQ(played->get_steps()[0].get_type(), step::show_cards);
    EXPECT_EQ(played->get_steps()[1].get_values(), (std::vector<double>{1, 10, 1}));
    EXPECT_EQ(played->get_steps()[2].get_current_player(), 2u);
}

TEST_F(PokerMatch, ACopiedSeatOwnsItsProperties) {
    match::seat source;
    // The individual fold is not a property, so a copy that carried over only the registered
    // properties would lose it.
    source.is_individual_folded = true;
    source.deck_cut_position = 17;
    source.balance = 40.0;
    match::seat copy(source);
    EXPECT_TRUE(copy.is_individual_folded);
    EXPECT_EQ(copy.deck_cut_position, 17u);
    globals::byte_array bytes(R"({"balance":"75","deck_cut_position":"3"})");
    // Reading text writes through the seat's properties. If those of the copy still referred to
    // the source's fields, the 75 and the 3 would land in the source, which must keep 40 and 17.
    ASSERT_TRUE(copy.deserialize(bytes));
    EXPECT_EQ(copy.balance, 75.0);
    EXPECT_EQ(copy.deck_cut_position, 3u);
    EXPECT_EQ(source.balance, 40.0);
    EXPECT_EQ(source.deck_cut_position, 17u);

    match::seat assigned;
    // Assignment has to keep the properties bound to the assigned seat in the same way as copying
    // does.
    assigned = source;
    EXPECT_TRUE(assigned.is_individual_folded);
    ASSERT_TRUE(assigned.deserialize(bytes));
    EXPECT_EQ(source.balance, 40.0);
}

TEST_F(PokerMatch, AnIndividualFoldHidesTheFoldActivityUntilTheSeatIsReset) {
    db::table* const table = m_session.open(six_players());
    match* const played = m_session.start(table);
    played->set_fold_activity(2, true);
    // An individual step that is not a fold leaves the flag clear.
    raise_individual_step(table, m_session.player(2), make_step(step::check, {}, {}, 2));
    EXPECT_FALSE(played->get_is_individual_folded(2));
    // An individual fold is kept apart from a real one: the seat is not folded and its fold
    // activity stays set. Only the getter that combines the two answers false.
    raise_individual_step(table, m_session.player(2), make_step(step::fold, {}, {}, 2));
    EXPECT_TRUE(played->get_is_individual_folded(2));
    EXPECT_FALSE(played->is_folded(2));
    EXPECT_TRUE(played->get_fold_activity(2));
    EXPECT_FALSE(played->get_fold_activity_with_individual_fold(2));

    played->set_balance(2, 90.0);
    played->set_bet(2, 1.0);
    // Bets add up on what is already there: 1 + 2.5 + 2.5 = 6.
    played->add_bet(2, 2.5);
    played->add_bet(2, 2.5);
    played->set_win(2, 4.0);
    played->set_rake_amount(2, 0.5);
    played->set_win_percent(2, 40.0);
    played->set_max_raise(2, 80.0);
    played->set_start_time(2, globals::date_time::current_time());
    played->set_call_any_check_box_visibility(2, true);
    EXPECT_EQ(played->get_bet(2), 6.0);
    // The reset clears what belongs to a turn, such as activities, limits, start time, check boxes
    // and the individual fold, and puts the win percent back to -1 rather than 0. The money
    // fields, which are balance, bet, win and rake, must survive it.
    played->reset_seat_state(2);
    EXPECT_FALSE(played->get_fold_activity(2));
    EXPECT_FALSE(played->get_fold_activity_with_individual_fold(2));
    EXPECT_FALSE(played->get_is_individual_folded(2));
    EXPECT_EQ(played->get_win_percent(2), -1.0);
    EXPECT_EQ(played->get_max_raise(2), 0.0);
    EXPECT_EQ(played->get_start_time(2), globals::date_time());
    EXPECT_FALSE(played->get_call_any_check_box_visibility(2));
    EXPECT_EQ(played->get_balance(2), 90.0);
    EXPECT_EQ(played->get_bet(2), 6.0);
    EXPECT_EQ(played->get_win(2), 4.0);
    EXPECT_EQ(played->get_rake_amount(2), 0.5);
}

// Players are told apart by identity: P on seat 1, Q on seat 3, seat 2 empty.
TEST_F(PokerMatch, FindsPlayersByTheirObject) {
    db::table* const table = m_session.open({{21, true, 0, 5.0}, {}, {22, true, 0, 5.0}});
    match* const played = m_session.start(table);
    db::player const* const q = m_session.player(22);
    db::player const* const r = m_session.player(23);
    EXPECT_EQ(played->get_position(q), 3u);
    // Player 23 exists in the session but has no seat here, and position 0 says so.
    EXPECT_EQ(played->get_position(r), 0u);
    EXPECT_TRUE(played->is_in_match(q));
    EXPECT_FALSE(played->is_in_match(r));
    take_entries();
    // A null player equals the null of empty seat 2, so that seat is found and an extra entry is
    // recorded. Callers must therefore not take a non-zero position as proof that they passed a
    // player.
    EXPECT_EQ(played->get_position(nullptr), 2u);
    EXPECT_EQ(entries_of("get_position"), 2);
    EXPECT_TRUE(played->is_in_match(nullptr));
    EXPECT_EQ(entries_of("is_in_match"), 2);
}

TEST_F(PokerMatch, ResetsTheCashOutAmountOfSeatsNotCashedOut) {
    db::table* const table = m_session.open({{1, true, 0, 5.0}, {2, true, 0, 5.0}, {}});
    match* const played = m_session.start(table);
    played->set_cashed_out_state(1, 3);
    played->get_seats()[0].cash_out_amount = 40.0;
    // Seat 2 has a cash-out state, but 1 does not count as cashed out, so its amount is cleared
    // while seat 1 in state 3 keeps its 40.
    played->set_cashed_out_state(2, 1);
    played->get_seats()[1].cash_out_amount = 15.0;
    // An empty seat is passed over, so even an amount left on it stays.
    played->get_seats()[2].cash_out_amount = 9.0;
    played->reset_cash_out_amount_for_not_cashed_out_players();
    EXPECT_EQ(played->get_seats()[0].cash_out_amount, 40.0);
    EXPECT_EQ(played->get_seats()[1].cash_out_amount, 0.0);
    EXPECT_EQ(played->get_seats()[2].cash_out_amount, 9.0);
}

TEST_F(PokerMatch, CreatesItsGameOnceOnTheGameCreation) {
    db::table* const table = m_session.open(six_players());
    match* const played = m_session.start(table);
    // Starting a game on the table raises the creation event, and the match answers it by making
    // the game, which it then owns.
    db::game* const game = m_session.tables.start_game(table, 4);
    ASSERT_NE(dynamic_cast<poker::holdem_ledger::game*>(game), nullptr);
    EXPECT_EQ(game->get_owner(), played);
    EXPECT_EQ(game->get_id(), 4u);
    EXPECT_EQ(played->get_number_of_games(), 1u);
    // A second creation event for the same match must not add or replace a game, even with another
    // number. The cast matters because the event is raised with the base pointer type in its
    // argument list.
    events::utilities::raise<db::match*, unsigned, std::string>(
        "e_game_create", static_cast<db::match*>(played), 5u, std::string("new"));
    EXPECT_EQ(played->get_game(0), game);
    EXPECT_EQ(played->get_number_of_games(), 1u);

    match* const loaded = m_session.start(table, 2, "load");
    // With "load" on both the match and the game, a game is still returned, but it does not appear
    // in the match's own list.
    db::game* const restored = m_session.tables.start_game(table, 6, "load");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(loaded->get_number_of_games(), 0u);
}

// Seats 0 and n + 1 change nothing. The operations with a seat test record two entries
// for seat 0 and one beyond; the others none besides their scope.
TEST_F(PokerMatch, SeatsOutsideTheListChangeNothing) {
    db::table* const table = m_session.open({{1, true, 0, 10.0}, {2, true, 0, 20.0}});
    match* const played = m_session.start(table);
    auto const seats_text = [played] {
        return played->serialize(protocol::utilities::json).to_string();
    };
    // The whole match is compared as text, so a write that went to the wrong seat shows up as well
    // as one to the wrong field.
    std::string const before = seats_text();
    // One operation and the name under which it records its entries. Getters check their neutral
    // result inside the call: false, 0, an empty date or a seat without a player.
    struct outside_case {
        char const* function;
        std::function<void(unsigned)> call;
        bool is_tested;
    };
    // The tested flag marks the operations that record extra entries for a bad seat. The two state
    // questions at the end are not marked, yet they record one extra entry for seat 0, which the
    // loop below allows for by name.
    outside_case const cases[] = {
        {"set_fold_activity", [&](unsigned s) { played->set_fold_activity(s, true); }, true},
        {"get_fold_activity", [&](unsigned s) { EXPECT_FALSE(played->get_fold_activity(s)); },
         true},
        {"is_folded", [&](unsigned s) { EXPECT_FALSE(played->is_folded(s)); }, true},
        {"set_folded", [&](unsigned s) { played->set_folded(s, true); }, true},
        {"add_bet", [&](unsigned s) { played->add_bet(s, 3.0); }, true},
        {"get_bet", [&](unsigned s) { EXPECT_EQ(played->get_bet(s), 0.0); }, true},
        {"set_win_percent", [&](unsigned s) { played->set_win_percent(s, 5.0); }, true},
        {"get_start_time",
         [&](unsigned s) { EXPECT_EQ(played->get_start_time(s), globals::date_time()); }, true},
        {"set_start_time",
         [&](unsigned s) { played->set_start_time(s, globals::date_time::current_time()); }, true},
        {"get_seat", [&](unsigned s) { EXPECT_EQ(played->get_seat(s).player, nullptr); }, true},
        {"reset_seat_state", [&](unsigned s) { played->reset_seat_state(s); }, true},
        {"hide_check_boxes", [&](unsigned s) { played->hide_check_boxes(s); }, true},
        {"set_cashed_out_state", [&](unsigned s) { played->set_cashed_out_state(s, 1); }, true},
        {"set_is_individual_folded", [&](unsigned s) { played->set_is_individual_folded(s, true); },
         true},
        {"set_wait_for_big_blind_check_box_visibility",
         [&](unsigned s) { played->set_wait_for_big_blind_check_box_visibility(s, true); }, true},
        {"set_balance", [&](unsigned s) { played->set_balance(s, 1.0); }, false},
        {"get_balance", [&](unsigned s) { EXPECT_EQ(played->get_balance(s), 0.0); }, false},
        {"set_reserve_time", [&](unsigned s) { played->set_reserve_time(s, 9); }, false},
        {"set_fake", [&](unsigned s) { played->set_fake(s, 1); }, false},
        {"set_deck_cut_position", [&](unsigned s) { played->set_deck_cut_position(s, 8); }, false},
        {"seat_fake_update",
         [&](unsigned s) {
             match::seat fake;
             fake.is_fake = 1;
             played->seat_fake_update(s, fake);
         },
         false},
        {"is_all_in", [&](unsigned s) { EXPECT_FALSE(played->is_all_in(s)); }, false},
        {"is_cashed_out", [&](unsigned s) { EXPECT_FALSE(played->is_cashed_out(s)); }, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.function);
        take_entries();
        // With unsigned numbers, seat 0 turned into a zero-based index wraps to 4294967295, so it
        // has to be caught as a case of its own.
        c.call(0);
        bool const enters_for_zero = c.is_tested || std::string(c.function) == "is_all_in" ||
                                     std::string(c.function) == "is_cashed_out";
        // The scope counts as one. Seat 0 then gives 3 entries for a tested operation, 2 for
        // is_all_in and is_cashed_out, and 1 for the rest. Reading the count starts it anew for
        // the next call.
        EXPECT_EQ(entries_of(c.function), 1 + (c.is_tested ? 2 : enters_for_zero ? 1 : 0));
        // Seat 3 is the first one past the two at the table, and the largest unsigned value below
        // is the other end of the range. Both must give the same entries.
        c.call(3);
        EXPECT_EQ(entries_of(c.function), 1 + (c.is_tested ? 1 : 0));
        c.call(4294967295u);
        EXPECT_EQ(entries_of(c.function), 1 + (c.is_tested ? 1 : 0));
        EXPECT_EQ(seats_text(), before);
    }
}

// The issue's run-it-twice text reaches whoever raised the event; nothing is stored.
TEST_F(PokerMatch, RefusesRunItTwiceForAPlayerWithoutASeat) {
    db::table* const table = m_session.open({{1, true, 0, 10.0}, {2, true, 0, 20.0}});
    match* const played = m_session.start(table);
    db::player const* const stranger = m_session.player(9);
    try {
        raise_run_it_twice(table, stranger, true);
        // FAIL leaves the test function without throwing, so the handler below sees only the
        // exception raised by the match.
        FAIL() << "no exception";
    } catch (globals::exception const& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "Can't do run it twice for not sitting player. Table id - " +
                      std::to_string(table->get_id()) + ", Player id - 9, Run It Twice value - 1");
    }
    // Refusing is about the missing seat, not the answer: false is turned down just like true.
    EXPECT_THROW(raise_run_it_twice(table, stranger, false), globals::exception);
    EXPECT_FALSE(played->is_run_it_twice(1));
    EXPECT_FALSE(played->is_run_it_twice(2));

    raise_run_it_twice(table, m_session.player(2), true);
    EXPECT_FALSE(played->is_run_it_twice(1));
    EXPECT_TRUE(played->is_run_it_twice(2));
    take_entries();
    // Both seats are taken, so null matches no seat. Unlike an unknown player it causes an extra
    // entry and no exception, and the stored answers stay.
    raise_run_it_twice(table, nullptr, true);
    EXPECT_EQ(entries_of("run_it_twice"), 2);
    EXPECT_TRUE(played->is_run_it_twice(2));
}

TEST_F(PokerMatch, WithoutATableRunItTwiceAndIndividualStepsStoreNothing) {
    // The owner is declared first so that it outlives the match that points to it. It was given no
    // table itself, so the match can reach none through it and has no seats.
    db::match owner_base(nullptr, 1, "new");
    match lonely(&owner_base, 1, "new");
    take_entries();
    lonely.run_it_twice(m_session.player(1), true);
    EXPECT_EQ(entries_of("run_it_twice"), 2);
    // The step names seat 1 of an empty seat list and a null player, so it must be dropped with
    // entries only, two of them besides the scope.
    lonely.individual_step(nullptr, make_step(step::fold, {}, {}, 1));
    EXPECT_EQ(entries_of("individual_step"), 3);
    EXPECT_TRUE(lonely.get_seats().empty());
}

// A destroyed match hears nothing more of its table or of itself.
TEST_F(PokerMatch, ADestroyedMatchHearsNothing) {
    db::table* const table = m_session.open(six_players());
    // After the match has ended the pointer is only passed along as an event argument; the test
    // never reads through it.
    db::match* const gone = m_session.start(table);
    m_session.tables.end_match(table);
    EXPECT_EQ(table->get_match(0), nullptr);
    raise_step(table, make_step(step::fold, {}, {}, 1));
    raise_individual_step(table, m_session.player(1), make_step(step::fold, {}, {}, 1));
    // Player 9 has no seat, so a match that was still listening would throw here and fail the
    // test.
    raise_run_it_twice(table, m_session.player(9), true);
    // The creation event is the one a match hears about itself, so it is raised with the address
    // of the ended match.
    events::utilities::raise<db::match*, unsigned, std::string>("e_game_create", gone, 1u,
                                                                std::string("new"));
    // Getting this far is the result: none of the events above threw or reached the destroyed
    // object.
    SUCCEED();
}
