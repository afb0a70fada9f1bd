/*
 * Runs a match against a real table set up by the fixture. open_table builds the seats,
 * start_match attaches a match to the table, and raise_step sends a step through the table's
 * events, from where the match stores it. The tests cover how match seats are derived from table
 * seats, which steps arrive, how values are added, cleared and serialized, and what happens with
 * seats or owners that do not fit. Seat numbers start at 1, and misuse is observed through the
 * trace entries, which are emptied each time they are taken.
 */
#include <trinka_ledger/match.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/money.h>

#include "seka_table.h"

using seka::trinka_ledger::match;
using seka::trinka_ledger::step;
using seka::trinka_ledger::testing::raise_step;
using seka::trinka_ledger::testing::step_of;
using session::seat_setup;

namespace {

using SekaMatch = seka::trinka_ledger::testing::SekaTable;
using entries = std::vector<std::string>;

// A seat's fields as reset and hidden check boxes leave them: which ones are still set.
struct seat_fields {
    // The order of these members is shared by the initializer in fields_set, by as_list and by the
    // rows of the clearing test. All are bool, so a swapped pair would still compile and compare
    // the wrong fields.
    bool fold_activity;
    bool check_activity;
    bool discard_cards_activity;
    bool call;
    bool min_bet;
    bool max_bet;
    bool min_raise;
    bool max_raise;
    bool step_time;
    bool start_time;
    bool is_folded;
    bool sit_out_state;
    bool check_boxes;
    bool call_bet_check_box_value;
    bool rake_amount;
    bool bet;
    bool win;
};

// Every value is nonzero or true, because fields_set reads zero as cleared. A new field needs a
// nonzero value here too, or it would look cleared from the start.
void set_every_field(match& m, unsigned seat) {
    m.set_fold_activity(seat, true);
    m.set_check_activity(seat, true);
    m.set_discard_cards_activity(seat, true);
    m.set_call(seat, 1.0);
    m.set_min_bet(seat, 2.0);
    m.set_max_bet(seat, 3.0);
    m.set_min_raise(seat, 4.0);
    m.set_max_raise(seat, 5.0);
    m.set_step_time(seat, 6);
    m.set_start_time(seat, globals::date_time(7000));
    m.set_folded(seat, true);
    m.set_sit_out_state(seat, 1);
    m.set_fold_check_box_visibility(seat, true);
    m.set_fold_check_check_box_visibility(seat, true);
    m.set_check_check_box_visibility(seat, true);
    m.set_discard_cards_check_box_visibility(seat, true);
    m.set_call_any_check_check_box_visibility(seat, true);
    m.set_call_any_check_box_visibility(seat, true);
    m.set_wait_for_big_blind_check_box_visibility(seat, true);
    m.set_call_bet_check_box_value(seat, 8.0);
    m.set_rake_amount(seat, 9.0);
    m.set_bet(seat, 10.0);
    m.set_win(seat, 11.0);
}

seat_fields fields_set(match const& m, unsigned seat) {
    bool const check_boxes =
        m.get_fold_check_box_visibility(seat) && m.get_fold_check_check_box_visibility(seat) &&
        m.get_check_check_box_visibility(seat) && m.get_discard_cards_check_box_visibility(seat) &&
        m.get_call_any_check_check_box_visibility(seat) &&
        m.get_call_any_check_box_visibility(seat) &&
        m.get_wait_for_big_blind_check_box_visibility(seat);
    // The seven check boxes are folded into one flag that is true only when all are visible. If
    // just some were hidden, that flag would read false as if all were, so the mixed state is
    // ruled out separately.
    bool const no_check_box = !m.get_fold_check_box_visibility(seat) &&
                              !m.get_fold_check_check_box_visibility(seat) &&
                              !m.get_check_check_box_visibility(seat) &&
                              !m.get_discard_cards_check_box_visibility(seat) &&
                              !m.get_call_any_check_check_box_visibility(seat) &&
                              !m.get_call_any_check_box_visibility(seat) &&
                              !m.get_wait_for_big_blind_check_box_visibility(seat);
    // EXPECT is needed here, since the ASSERT macros return without a value and do not compile in
    // a function that returns one.
    EXPECT_TRUE(check_boxes || no_check_box) << "the check boxes change together";
    return {m.get_fold_activity(seat),
            m.get_check_activity(seat),
            m.get_discard_cards_activity(seat),
            m.get_call(seat) != 0.0,
            m.get_min_bet(seat) != 0.0,
            m.get_max_bet(seat) != 0.0,
            m.get_min_raise(seat) != 0.0,
            m.get_max_raise(seat) != 0.0,
            m.get_step_time(seat) != 0,
            m.get_start_time(seat).milliseconds() != 0,
            m.is_folded(seat),
            m.get_sit_out_state(seat) != 0,
            check_boxes,
            m.get_call_bet_check_box_value(seat) != 0.0,
            m.get_rake_amount(seat) != 0.0,
            m.get_bet(seat) != 0.0,
            m.get_win(seat) != 0.0};
}

// A vector of bool can be compared and printed by the test library, which the plain struct cannot.
// On a mismatch, the position in the list leads back to the member.
std::vector<bool> as_list(seat_fields const& f) {
    return {f.fold_activity,
            f.check_activity,
            f.discard_cards_activity,
            f.call,
            f.min_bet,
            f.max_bet,
            f.min_raise,
            f.max_raise,
            f.step_time,
            f.start_time,
            f.is_folded,
            f.sit_out_state,
            f.check_boxes,
            f.call_bet_check_box_value,
            f.rake_amount,
            f.bet,
            f.win};
}

}  // namespace

TEST_F(SekaMatch, SeatsFollowTheTableSeatsAtConstruction) {
    struct seat_case {
        char const* name;
        seat_setup table_seat;
        bool has_player;
        unsigned sit_out_state;
    };
    // A player is taken over only from a ready seat, and then only in state 0 or 5 of the three
    // states tried. State 5 also turns into sit-out state 1, while state 4 leaves the match seat
    // without a player. A seat that is not ready stays without one in either state tried.
    seat_case const cases[] = {
        {"empty", {0, false, 0, 0.0}, false, 0},
        {"ready, state 0", {11, true, 0, 500.0}, true, 0},
        {"not ready, state 0", {12, false, 0, 500.0}, false, 0},
        {"ready, state 4", {13, true, 4, 500.0}, false, 0},
        {"ready, state 5", {14, true, 5, 500.0}, true, 1},
        {"not ready, state 5", {15, false, 5, 500.0}, false, 0},
    };
    std::vector<seat_setup> seats;
    for (seat_case const& c : cases) {
        seats.push_back(c.table_seat);
    }
    vantorin::database::table* const table = open_table(seats);
    match* const seka_match = start_match(table);
    ASSERT_NE(seka_match, nullptr);
    // Seats without a player still count, so the numbers in the match stay in line with those at
    // the table.
    ASSERT_EQ(seka_match->get_seats()->size(), 6u);
    for (unsigned seat = 1; seat <= 6; ++seat) {
        // Seat 1 belongs to the row at index 0.
        seat_case const& c = cases[seat - 1];
        SCOPED_TRACE(c.name);
        match::seat const copy = seka_match->get_seat(seat);
        // Compares pointers: the match seat must refer to the very player object the session
        // holds.
        EXPECT_EQ(copy.player,
                  c.has_player ? m_session->get_player(c.table_seat.player_id) : nullptr);
        EXPECT_EQ(copy.sit_out_state, c.sit_out_state);
        EXPECT_FALSE(copy.is_folded);
        EXPECT_EQ(copy.bet, 0.0);
    }
    EXPECT_EQ(match::get_type_name(), "seka::trinka_ledger::seka_match");
}

TEST_F(SekaMatch, KeepsEveryStepOfItsTableAndWhetherCardsAreShown) {
    struct shown_case {
        char const* name;
        std::vector<step::type> steps;
        bool cards_shown;
    };
    // Showing cards sets the flag, a later win clears it and a later fold leaves it set. Showing
    // raised cards is a different step type and does not set it.
    shown_case const cases[] = {
        {"show, then win", {step::show_cards, step::win}, false},
        {"show alone", {step::show_cards}, true},
        {"win alone", {step::win}, false},
        {"show raised cards", {step::show_raised_cards}, false},
        {"show, then fold", {step::show_cards, step::fold}, true},
    };
    vantorin::database::table* const table = open_table({{11, true, 0, 100.0}, {12}});
    vantorin::database::table* const other = open_table({{13}, {14}}, 2);
    int match_id = 1;
    for (shown_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new match on the same table for each row starts with no steps and no shown cards. The
        // running number gives both tables their own ids: 1 and 2 for the first row, 3 and 4 for
        // the second.
        match* const seka_match = start_match(table, match_id++);
        start_match(other, match_id++);
        for (step::type type : c.steps) {
            raise_step(table, step_of(type, {}, 1));
            // The other table shows cards at every turn. If the match listened to it as well, it
            // would hold twice as many steps, and "win alone" could report shown cards.
            raise_step(other, step_of(step::show_cards));
        }
        EXPECT_EQ(seka_match->are_cards_shown(), c.cards_shown);
        // Stops here on a wrong count, as the loop below indexes the steps by position.
        ASSERT_EQ(seka_match->get_steps()->size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ((*seka_match->get_steps())[i].get_type(), c.steps[i]);
        }
    }
}

TEST_F(SekaMatch, AReplacedMatchGetsNoStep) {
    vantorin::database::table* const table = open_table({{11}, {12}});
    start_match(table, 1);
    match* const successor = start_match(table, 2);
    raise_step(table, step_of(step::fold, {}, 1));
    raise_step(table, step_of(step::check, {}, 2));
    // Two raised steps give exactly two stored ones, so the current match of the table receives
    // each step once.
    EXPECT_EQ(successor->get_steps()->size(), 2u);
}

TEST_F(SekaMatch, MatchValuesAndTheTournamentTour) {
    match* const seka_match = start_match(open_table({{11}, {12}}));
    seka_match->set_tournament_tour(3);
    // The first nonzero tour sticks: after 3, the 5 is ignored.
    seka_match->set_tournament_tour(5);
    EXPECT_EQ(seka_match->get_tournament_tour(), 3u);

    match* const second = start_match(open_table({{11}, {12}}, 2));
    // Zero counts as not yet set, so the 5 that follows is accepted.
    second->set_tournament_tour(0);
    second->set_tournament_tour(5);
    EXPECT_EQ(second->get_tournament_tour(), 5u);

    // "call" is the match's current bet, not a seat's.
    seka_match->set_current_bet(25.5);
    // Seat 1 gets a different amount, so that mixing up the two kinds of call would show in the
    // text and in the values read back.
    seka_match->set_call(1, 4.0);
    globals::byte_array const serialized = seka_match->serialize(protocol::utilities::json);
    EXPECT_NE(serialized.find(R"("call":"25.5")"), std::string::npos) << serialized;
    // An update may name only some of the values. Numbers arrive as quoted text, and the seat's
    // own call of 4 must survive the 40 meant for the match.
    globals::byte_array update(R"({"call":"40","raise":"10","small_blind":"5"})");
    ASSERT_TRUE(seka_match->deserialize(update));
    EXPECT_EQ(seka_match->get_current_bet(), 40.0);
    EXPECT_EQ(seka_match->get_raise(), 10.0);
    EXPECT_EQ(seka_match->get_small_blind(), 5u);
    EXPECT_EQ(seka_match->get_call(1), 4.0);
}

TEST_F(SekaMatch, MoneyAddsAndSeatsAreHandedOutAsCopies) {
    match* const seka_match = start_match(open_table({{11}, {12}, {13}}));
    seka_match->add_bet(2, 1.5);
    seka_match->add_bet(2, 1.5);
    EXPECT_TRUE(globals::is_equal(seka_match->get_bet(2), 3.0));
    seka_match->add_win(3, 0.25);
    seka_match->add_win(3, 0.5);
    EXPECT_TRUE(globals::is_equal(seka_match->get_win(3), 0.75));
    seka_match->add_rake_amount(1, 0.1);
    seka_match->add_rake_amount(1, 0.2);
    // Sums are compared with a tolerance in mind: in binary floating point 0.1 plus 0.2 is not
    // exactly 0.3, so a plain equality check could fail on a correct total.
    EXPECT_TRUE(globals::is_equal(seka_match->get_rake_amount(1), 0.3));

    // The seat comes back by value. Edits to it show up in its own JSON but not in the match, so a
    // change has to go through the setters.
    match::seat copy = seka_match->get_seat(2);
    copy.bet = 99.0;
    copy.is_folded = true;
    EXPECT_TRUE(globals::is_equal(seka_match->get_bet(2), 3.0));
    EXPECT_FALSE(seka_match->is_folded(2));
    EXPECT_NE(copy.serialize(protocol::utilities::json).find(R"("bet":"99")"), std::string::npos);
}

TEST_F(SekaMatch, HidingCheckBoxesAndResettingTheSeatClearOnlyTheirFields) {
    struct clearing_case {
        char const* name;
        std::function<void(match&, unsigned)> clear;
        // True marks a field that must survive. Hiding the check boxes clears only them and the
        // call bet value tied to them. Resetting the seat also clears the three activities, the
        // call, the bet and raise limits and the start time, but keeps the step time, the folded
        // and sit-out states, the rake, the bet and the win.
        seat_fields kept;
    };
    clearing_case const cases[] = {
        {"hide check boxes",
         [](match& m, unsigned seat) { m.hide_check_boxes(seat); },
         {true, true, true, true, true, true, true, true, true, true, true, true, false, false,
          true, true, true}},
        {"reset the seat state",
         [](match& m, unsigned seat) { m.reset_seat_state(seat); },
         {false, false, false, false, false, false, false, false, true, false, true, true, false,
          false, true, true, true}},
    };
    match* const seka_match = start_match(open_table({{11}, {12}}));
    for (clearing_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Both seats are filled again for each row, because the rows share one match and the
        // previous one has cleared fields of seat 2.
        set_every_field(*seka_match, 2);
        set_every_field(*seka_match, 1);
        c.clear(*seka_match, 2);
        EXPECT_EQ(as_list(fields_set(*seka_match, 2)), as_list(c.kept));
        // Seat 1 is the control: nothing in it may change. The 17 is the number of members in
        // seat_fields and has to grow with them.
        EXPECT_EQ(as_list(fields_set(*seka_match, 1)), std::vector<bool>(17, true));
    }
}

TEST_F(SekaMatch, SeatsOutsideTheMatchRecordEntriesAndChangeNothing) {
    match* const seka_match = start_match(open_table({{11}, {12}}));
    take_records();
    // Seat 0 lies below the first seat and logs two entries per call, while seat 3, one past the
    // last, logs one. Reads from such seats give 0 or a null player instead of failing.
    seka_match->set_bet(0, 5.0);
    EXPECT_EQ(take_functions("match"), (entries{"set_bet", "set_bet"}));
    seka_match->add_win(3, 5.0);
    EXPECT_EQ(seka_match->get_bet(3), 0.0);
    seka_match->hide_check_boxes(3);
    EXPECT_EQ(seka_match->get_seat(0).player, nullptr);
    EXPECT_EQ(take_functions("match"),
              (entries{"add_win", "get_bet", "hide_check_boxes", "get_seat", "get_seat"}));
    // The real seats are read afterwards to show that no outside number was redirected to a
    // neighbour.
    for (unsigned seat = 1; seat <= 2; ++seat) {
        EXPECT_EQ(seka_match->get_bet(seat), 0.0);
        EXPECT_EQ(seka_match->get_win(seat), 0.0);
    }
}

TEST_F(SekaMatch, WithoutATableItJoinsNothingAndHasNoSeats) {
    vantorin::database::table* const table = open_table({{11}, {12}});
    // Drops the entries from setting up the table, leaving those of the two matches below.
    take_records();
    {
        // The inner scope ends both matches before the log is read, since leaving the events is
        // logged only when they are destroyed.
        match orphan(nullptr, 5, "new");
        EXPECT_TRUE(orphan.get_seats()->empty());
        // The step is raised on a real table that the match was never given, so it must not
        // arrive.
        raise_step(table, step_of(step::fold, {}, 1));
        EXPECT_TRUE(orphan.get_steps()->empty());
        // The options are an owner, yet no table.
        match foreign(table->get_table_options(0), 6, "new");
        EXPECT_TRUE(foreign.get_seats()->empty());
        EXPECT_FALSE(foreign.is_all_in(1));
    }
    entries const recorded = take_functions("match");
    EXPECT_FALSE(recorded.empty());
    // Only the presence of each name is required. Two matches write to the same log, and neither
    // the order nor the number of their entries is fixed here.
    for (char const* function :
         {"join_to_events", "fill_seats", "leave_from_events", "is_all_in"}) {
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), function), recorded.end())
            << function;
    }
}
