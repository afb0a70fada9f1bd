/*
 * Reads and writes single fields of single seats, addressed by a seat number that starts at 1. The
 * typical accessor passes a member pointer to one of three shared templates, which open a trace
 * scope, look the seat up and then touch the field. A second group looks the seat up quietly and
 * handles a null result itself. The values are stored without regard to one another, so keeping
 * related fields in step is up to the caller; the turn order, the all-in test and the money rules
 * read the same seats.
 */
#include <holdem_ledger/match.h>

#include <game_kit/seats.h>
#include <game_kit/trace.h>

#include "source_traces.h"

// The match's per-seat accessors: one field of one seat each. Those with a seat test
// record the test's entries for a seat outside 1..n; the others (balance, reserve time,
// fake, deck cut) are given only seats within the list by their callers and stay
// quiet. Outside the list every one of them reads a neutral value and writes nothing.
namespace poker::holdem_ledger {

namespace {

using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

// The line and function name belong to the public accessor, so a trace entry names the operation
// that was asked for. A null result means that the number is outside the list, and each user must
// allow for it. Otherwise the pointer leads into m_seats itself, so writing through it changes the
// match.
match::seat* match::checked_seat(unsigned seat_number, int line, char const* function) {
    return games::kit::numbered(m_seats, seat_number, {line, match_source, function});
}

// The same look-up for const methods; the seat it returns cannot be written through.
match::seat const* match::checked_seat(unsigned seat_number, int line, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, {line, match_source, function});
}

// Holder is deduced from the member pointer and need not be named by the caller. This lets the
// template accept a field that match_seat_values inherits, since such a pointer has the type of
// the class that declares the field. The scope is opened before the look-up, so entries from the
// seat test fall inside it.
template <typename T, typename Holder>
T match::read_seat(unsigned seat_number, T Holder::*field, int line, char const* function) const {
    auto scope = trace_scope(line, match_source, function);
    return games::kit::field_of(checked_seat(seat_number, line, function), field);
}

// T is taken from the field and from the value alike, so both must have exactly the same type.
// That is why the setters declare their parameter with the type of the field.
template <typename T, typename Holder>
void match::write_seat(unsigned seat_number, T Holder::*field, T value, int line,
                       char const* function) {
    auto scope = trace_scope(line, match_source, function);
    games::kit::set_field(checked_seat(seat_number, line, function), field, value);
}

// Changes the field with one look-up and one scope, where a getter followed by a setter would test
// and trace the seat twice.
template <typename T, typename Holder>
void match::add_to_seat(unsigned seat_number, T Holder::*field, T value, int line,
                        char const* function) {
    auto scope = trace_scope(line, match_source, function);
    games::kit::add_to_field(checked_seat(seat_number, line, function), field, value);
}

// The flag as stored. It takes no account of is_individual_folded;
// get_fold_activity_with_individual_fold combines the two.
bool match::get_fold_activity(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::fold_activity, __LINE__, "get_fold_activity");
}

void match::set_fold_activity(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::fold_activity, value, __LINE__,
               "set_fold_activity");
}

bool match::get_check_activity(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::check_activity, __LINE__,
                     "get_check_activity");
}

void match::set_check_activity(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::check_activity, value, __LINE__,
               "set_check_activity");
}

bool match::get_discard_cards_activity(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::discard_cards_activity, __LINE__,
                     "get_discard_cards_activity");
}

void match::set_discard_cards_activity(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::discard_cards_activity, value, __LINE__,
               "set_discard_cards_activity");
}

bool match::get_cash_out_activity(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::cash_out_activity, __LINE__,
                     "get_cash_out_activity");
}

void match::set_cash_out_activity(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::cash_out_activity, value, __LINE__,
               "set_cash_out_activity");
}

// The call of this seat only; get_current_bet reads the match-wide m_call instead.
double match::get_call(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::call, __LINE__, "get_call");
}

void match::set_call(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::call, value, __LINE__, "set_call");
}

double match::get_min_bet(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::min_bet, __LINE__, "get_min_bet");
}

// Nothing here compares the value with max_bet, so a caller that changes both limits has to keep
// them in order. The same goes for the two raise limits.
void match::set_min_bet(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::min_bet, value, __LINE__, "set_min_bet");
}

double match::get_max_bet(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::max_bet, __LINE__, "get_max_bet");
}

void match::set_max_bet(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::max_bet, value, __LINE__, "set_max_bet");
}

double match::get_min_raise(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::min_raise, __LINE__, "get_min_raise");
}

void match::set_min_raise(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::min_raise, value, __LINE__, "set_min_raise");
}

double match::get_max_raise(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::max_raise, __LINE__, "get_max_raise");
}

void match::set_max_raise(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::max_raise, value, __LINE__, "set_max_raise");
}

std::uint32_t match::get_step_time(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::step_time, __LINE__, "get_step_time");
}

void match::set_step_time(unsigned seat_number, std::uint32_t value) {
    write_seat(seat_number, &match_seat_values::step_time, value, __LINE__, "set_step_time");
}

// The rake of one seat, whether or not a player sits there. get_total_rake_amount adds up occupied
// seats only, so an amount on an empty seat shows here but not in that total.
double match::get_rake_amount(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::rake_amount, __LINE__, "get_rake_amount");
}

void match::set_rake_amount(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::rake_amount, value, __LINE__, "set_rake_amount");
}

double match::get_bet(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::bet, __LINE__, "get_bet");
}

void match::set_bet(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::bet, value, __LINE__, "set_bet");
}

double match::get_win(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::win, __LINE__, "get_win");
}

// Replaces the win, where add_win builds on the one already there. are_there_winners compares this
// value with 0 and with the seat's cash_out_amount.
void match::set_win(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::win, value, __LINE__, "set_win");
}

// Held in percent, so 60 is used as 0.6 by the cash-out calculation. After reset_seat_state it
// reads -1, so callers must be ready for a negative number.
double match::get_win_percent(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::win_percent, __LINE__, "get_win_percent");
}

void match::set_win_percent(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::win_percent, value, __LINE__, "set_win_percent");
}

// A number and not a flag: get_next_sit_out_player looks for the value 1.
std::uint32_t match::get_sit_out_state(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::sit_out_state, __LINE__, "get_sit_out_state");
}

void match::set_sit_out_state(unsigned seat_number, std::uint32_t value) {
    write_seat(seat_number, &match_seat_values::sit_out_state, value, __LINE__,
               "set_sit_out_state");
}

// Despite the name this is a number, handed back as stored; it is not reduced to true or false.
std::uint32_t match::get_is_fold_and_watch(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::is_fold_and_watch, __LINE__,
                     "get_is_fold_and_watch");
}

void match::set_is_fold_and_watch(unsigned seat_number, std::uint32_t value) {
    write_seat(seat_number, &match_seat_values::is_fold_and_watch, value, __LINE__,
               "set_is_fold_and_watch");
}

// The choice of one seat. Whether the match as a whole runs it twice is stored separately by
// determine_run_it_twice_approval, so changing this flag afterwards has no effect on the decision
// until that method runs again.
bool match::is_run_it_twice(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::is_run_it_twice, __LINE__, "is_run_it_twice");
}

void match::set_run_it_twice(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::is_run_it_twice, value, __LINE__,
               "set_run_it_twice");
}

bool match::get_is_individual_folded(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::is_individual_folded, __LINE__,
                     "get_is_individual_folded");
}

// Leaves is_folded alone. The turn-order filters look at is_folded, so this flag by itself does
// not take a seat out of the walk.
void match::set_is_individual_folded(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::is_individual_folded, value, __LINE__,
               "set_is_individual_folded");
}

bool match::get_fold_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::fold_check_box_visibility, __LINE__,
                     "get_fold_check_box_visibility");
}

// Each visibility flag is set on its own, and showing one box does not hide another. To hide the
// boxes together, use hide_check_boxes.
void match::set_fold_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::fold_check_box_visibility, value, __LINE__,
               "set_fold_check_box_visibility");
}

bool match::get_fold_check_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::fold_check_check_box_visibility, __LINE__,
                     "get_fold_check_check_box_visibility");
}

void match::set_fold_check_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::fold_check_check_box_visibility, value, __LINE__,
               "set_fold_check_check_box_visibility");
}

bool match::get_check_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::check_check_box_visibility, __LINE__,
                     "get_check_check_box_visibility");
}

void match::set_check_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::check_check_box_visibility, value, __LINE__,
               "set_check_check_box_visibility");
}

bool match::get_discard_cards_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::discard_cards_check_box_visibility, __LINE__,
                     "get_discard_cards_check_box_visibility");
}

void match::set_discard_cards_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::discard_cards_check_box_visibility, value, __LINE__,
               "set_discard_cards_check_box_visibility");
}

bool match::get_call_any_check_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::call_any_check_check_box_visibility, __LINE__,
                     "get_call_any_check_check_box_visibility");
}

void match::set_call_any_check_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::call_any_check_check_box_visibility, value,
               __LINE__, "set_call_any_check_check_box_visibility");
}

// An amount, unlike the visibility flags around it, so it is read and written as a double.
double match::get_call_bet_check_box_value(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::call_bet_check_box_value, __LINE__,
                     "get_call_bet_check_box_value");
}

void match::set_call_bet_check_box_value(unsigned seat_number, double value) {
    write_seat(seat_number, &match_seat_values::call_bet_check_box_value, value, __LINE__,
               "set_call_bet_check_box_value");
}

bool match::get_call_any_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::call_any_check_box_visibility, __LINE__,
                     "get_call_any_check_box_visibility");
}

void match::set_call_any_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::call_any_check_box_visibility, value, __LINE__,
               "set_call_any_check_box_visibility");
}

bool match::get_wait_for_big_blind_check_box_visibility(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::wait_for_big_blind_check_box_visibility,
                     __LINE__, "get_wait_for_big_blind_check_box_visibility");
}

void match::set_wait_for_big_blind_check_box_visibility(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::wait_for_big_blind_check_box_visibility, value,
               __LINE__, "set_wait_for_big_blind_check_box_visibility");
}

// A number outside the list reads as the neutral value, the same as a seat that has not folded.
// Callers that need to tell these apart must check the number first; the turn-order walks do so by
// testing for a player in the list.
bool match::is_folded(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::is_folded, __LINE__, "is_folded");
}

// Takes effect at once in filters 0, 2 and 4 and in the count of active players for the
// run-it-twice decision.
void match::set_folded(unsigned seat_number, bool value) {
    write_seat(seat_number, &match_seat_values::is_folded, value, __LINE__, "set_folded");
}

bool match::get_fold_activity_with_individual_fold(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_fold_activity_with_individual_fold");
    seat const* const found =
        checked_seat(seat_number, __LINE__, "get_fold_activity_with_individual_fold");
    // With both flags set the answer is false, although get_fold_activity still gives true. A seat
    // outside the list also gives false.
    return found != nullptr && found->fold_activity && !found->is_individual_folded;
}

// The stored number, for callers that need more than the yes or no of is_cashed_out, which tests
// for 3 alone.
std::uint32_t match::get_cashed_out_state(unsigned seat_number) const {
    return read_seat(seat_number, &match_seat_values::is_cashed_out, __LINE__,
                     "get_cashed_out_state");
}

void match::set_cashed_out_state(unsigned seat_number, std::uint32_t value) {
    auto scope = trace_scope(__LINE__, match_source, "set_cashed_out_state");
    seat* const found = checked_seat(seat_number, __LINE__, "set_cashed_out_state");
    // Values above 2 leave a trace entry but are stored all the same. State 3, the one
    // is_cashed_out and is_all_in test for, is therefore written together with an entry.
    if (value > 2) {
        trace_entry(__LINE__, match_source, "set_cashed_out_state");
    }
    if (found != nullptr) {
        found->is_cashed_out = value;
    }
}

void match::add_rake_amount(unsigned seat_number, double value) {
    add_to_seat(seat_number, &match_seat_values::rake_amount, value, __LINE__, "add_rake_amount");
}

// Adds to the bet of the seat only; the match-wide bet and the seat's balance are not adjusted
// here.
void match::add_bet(unsigned seat_number, double value) {
    add_to_seat(seat_number, &match_seat_values::bet, value, __LINE__, "add_bet");
}

void match::add_win(unsigned seat_number, double value) {
    add_to_seat(seat_number, &match_seat_values::win, value, __LINE__, "add_win");
}

// Returns a reference and not a copy. For a seat in the list it refers to the stored field, so a
// later set_start_time shows through it; copy the value to keep the earlier time.
globals::date_time const& match::get_start_time(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_start_time");
    // Static, because the reference is used after the method has returned and a local object would
    // be gone by then.
    static globals::date_time const no_time;
    seat const* const found = checked_seat(seat_number, __LINE__, "get_start_time");
    return found != nullptr ? found->start_time : no_time;
}

void match::set_start_time(unsigned seat_number, globals::date_time const& value) {
    auto scope = trace_scope(__LINE__, match_source, "set_start_time");
    if (seat* const found = checked_seat(seat_number, __LINE__, "set_start_time")) {
        found->start_time = value;
    }
}

match::seat const& match::get_seat(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_seat");
    // One default seat shared by all calls with a number outside the list. It is const, so no
    // caller can alter what the next one receives, but it looks like an ordinary seat: check the
    // number where the difference matters.
    static seat const no_seat;
    seat const* const found = checked_seat(seat_number, __LINE__, "get_seat");
    return found != nullptr ? *found : no_seat;
}

// Prepares a seat by clearing its turn and then the two fields set directly below. A number
// outside the list changes nothing.
void match::reset_seat_state(unsigned seat_number) {
    auto scope = trace_scope(__LINE__, match_source, "reset_seat_state");
    seat* const found = checked_seat(seat_number, __LINE__, "reset_seat_state");
    if (found == nullptr) {
        return;
    }
    found->clear_turn();
    found->is_individual_folded = false;
    // The value -1 keeps an unset chance apart from a real 0 percent. In the cash-out calculation
    // it becomes a share of -0.01, which is below a fee of 0.01, so no figures are written.
    found->win_percent = -1.0;
}

void match::hide_check_boxes(unsigned seat_number) {
    auto scope = trace_scope(__LINE__, match_source, "hide_check_boxes");
    seat* const found = checked_seat(seat_number, __LINE__, "hide_check_boxes");
    if (found == nullptr) {
        return;
    }
    // The seat record does the hiding itself; this method adds the look-up and the trace.
    found->hide_check_boxes();
}

// A number outside the list gives 0.0, the same as a seat with nothing left. Use is_all_in to ask
// about the latter, since it answers false for a seat that does not exist.
double match::get_balance(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_balance");
    seat const* const found = games::kit::numbered_quietly(m_seats, seat_number);
    return found != nullptr ? found->balance : 0.0;
}

// Setting 0 makes is_all_in true for the seat, and filters 1 and 2 then pass over it.
void match::set_balance(unsigned seat_number, double balance) {
    auto scope = trace_scope(__LINE__, match_source, "set_balance");
    if (seat* const found = games::kit::numbered_quietly(m_seats, seat_number)) {
        found->balance = balance;
    }
}

// Uses the quiet look-up, unlike get_step_time, so a number outside the list gives 0 without an
// entry from the seat test.
std::uint32_t match::get_reserve_time(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_reserve_time");
    seat const* const found = games::kit::numbered_quietly(m_seats, seat_number);
    return found != nullptr ? found->reserve_time : 0;
}

void match::set_reserve_time(unsigned seat_number, std::uint32_t value) {
    auto scope = trace_scope(__LINE__, match_source, "set_reserve_time");
    if (seat* const found = games::kit::numbered_quietly(m_seats, seat_number)) {
        found->reserve_time = value;
    }
}

// Copies is_fake and nothing else from the source, so the player, balance and bets of the seat
// stay as they are even when the source is a fully filled seat.
void match::seat_fake_update(unsigned seat_number, seat const& source) {
    auto scope = trace_scope(__LINE__, match_source, "seat_fake_update");
    if (seat* const found = games::kit::numbered_quietly(m_seats, seat_number)) {
        found->is_fake = source.is_fake;
    }
}

// Returned as the stored number; 0 is also the answer for a seat outside the list.
std::uint32_t match::get_fake(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_fake");
    seat const* const found = games::kit::numbered_quietly(m_seats, seat_number);
    return found != nullptr ? found->is_fake : 0;
}

void match::set_fake(unsigned seat_number, std::uint32_t value) {
    auto scope = trace_scope(__LINE__, match_source, "set_fake");
    if (seat* const found = games::kit::numbered_quietly(m_seats, seat_number)) {
        found->is_fake = value;
    }
}

// The result 0 can mean a stored 0 or a seat outside the list, and the two cannot be told apart
// from the result.
std::uint32_t match::get_deck_cut_position(unsigned seat_number) const {
    auto scope = trace_scope(__LINE__, match_source, "get_deck_cut_position");
    seat const* const found = games::kit::numbered_quietly(m_seats, seat_number);
    return found != nullptr ? found->deck_cut_position : 0;
}

// The position is stored without a range check. For a seat outside the list the value is dropped,
// and the caller gets no sign of it.
void match::set_deck_cut_position(unsigned seat_number, std::uint32_t value) {
    auto scope = trace_scope(__LINE__, match_source, "set_deck_cut_position");
    if (seat* const found = games::kit::numbered_quietly(m_seats, seat_number)) {
        found->deck_cut_position = value;
    }
}

}  // namespace poker::holdem_ledger
