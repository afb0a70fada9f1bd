/*
 * Keeps the state of one match at a table: its seats, steps and bets, exposed as named properties.
 * The constructor registers the properties, joins the step event of the owning table and copies
 * that table's seats; after that, each step received is added to the list. Values of a seat are
 * reached by its number through one shared lookup, seat_at, where null means no such seat. The
 * destructor leaves the event by way of the table remembered when joining. A missing owner or
 * table is traced and does not stop construction.
 */
#include <trinka_ledger/match.h>

#include <fmt/format.h>

#include <database/kinds.h>
#include <database/seat.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/seats.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>

#include "seka_events.h"
#include "source_traces.h"

namespace seka::trinka_ledger {

namespace {

using detail::step_event;

// A method property of the match over a getter and a setter.
template <typename T>
protocol::property* method_property(protocol::property::type tag, char const* name, match* owner,
                                    T (match::*getter)() const, void (match::*setter)(T)) {
    return new protocol::property_method<match, T>(tag, name, owner, getter, setter, true);
}

}  // namespace

match::match(vantorin::database::object* owner, unsigned id, std::string const& mode)
    : vantorin::database::match(owner, id, mode) {
    register_properties();
    join_to_events();
    fill_seats();
}

match::~match() {
    // An exception that escaped a destructor would end the program, so leaving goes through
    // run_logged, with the message built by a lambda.
    games::kit::run_logged(
        [this] { return fmt::format("Seka match {} could not leave its events", get_id()); },
        [this] { leave_from_events(); });
}

// The strings name the properties independently of the methods behind them: "call" is served by
// get_current_bet and set_current_bet, so renaming a method leaves the property's name as it is.
void match::register_properties() {
    using protocol::property;
    set_template_file(vantorin::database::xml_path + "/" + "seka_match.xml");
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end,
                   static_cast<std::vector<seat>* (match::*)()>(&match::get_seats), true);
    create_property("small_blind",
                    method_property(property::uinteger_type, "small_blind", this,
                                    &match::get_small_blind, &match::set_small_blind));
    create_property("big_blind", method_property(property::uinteger_type, "big_blind", this,
                                                 &match::get_big_blind, &match::set_big_blind));
    create_property("call", method_property(property::real_type, "call", this,
                                            &match::get_current_bet, &match::set_current_bet));
    create_property("raise", method_property(property::real_type, "raise", this, &match::get_raise,
                                             &match::set_raise));
    create_property("last_player",
                    method_property(property::uinteger_type, "last_player", this,
                                    &match::get_last_player, &match::set_last_player));
    create_property("raund_count",
                    method_property(property::uinteger_type, "raund_count", this,
                                    &match::get_raund_count, &match::set_raund_count));
    using step_list = std::vector<trinka_ledger::step>;
    add_collection("steps", &step_list::begin, &step_list::end,
                   static_cast<step_list* (match::*)()>(&match::get_steps), true);
}

// Gives null, after a trace entry, both when there is no owner and when the owner is of another
// class. The argument is the caller's name, so the trace shows which step needed the table.
vantorin::database::table* match::table_of_owner(char const* function) const {
    vantorin::database::object* const owner = get_owner();
    if (owner == nullptr) {
        match_trace.entry(__LINE__, function);
        return nullptr;
    }
    auto* const table = dynamic_cast<vantorin::database::table*>(owner);
    if (table == nullptr) {
        match_trace.entry(__LINE__, function);
    }
    return table;
}

void match::join_to_events() {
    vantorin::database::object* const owner = get_owner();
    if (owner != nullptr && owner->get_owner() == nullptr) {
        match_trace.entry(__LINE__, "join_to_events");
    }
    vantorin::database::table const* const table = table_of_owner("join_to_events");
    if (table == nullptr) {
        return;
    }
    games::kit::run_logged(
        [this] { return fmt::format("Seka match {} could not join \"{}\"", get_id(), step_event); },
        [&] {
            events::manager::join1(games::kit::event_name<2>(step_event), &match::step, this, table,
                                   events::manager::normal);
            // Remembered only after join1 returns, so that a join that threw is not recorded as
            // one to leave.
            m_joined_table = table;
        });
}

void match::leave_from_events() {
    vantorin::database::object* const owner = get_owner();
    if (owner != nullptr && owner->get_owner() == nullptr) {
        match_trace.entry(__LINE__, "leave_from_events");
    }
    // Called for its trace entries alone. The result is unused because the table to leave is the
    // one joined, not whatever the owner is now.
    table_of_owner("leave_from_events");
    if (m_joined_table == nullptr) {
        return;
    }
    vantorin::database::table const* const joined = m_joined_table;
    // Cleared before leave1, so that a second call, even after leave1 threw, returns above and
    // does not leave twice.
    m_joined_table = nullptr;
    events::manager::leave1(step_event, this, joined, events::manager::normal);
}

void match::fill_seats() {
    // Emptied first, so without a table the match is left with no seats and lookups by number find
    // none.
    m_seats.clear();
    vantorin::database::table* const table = table_of_owner("fill_seats");
    if (table == nullptr) {
        return;
    }
    std::vector<vantorin::database::table::seat>* const table_seats = table->get_seats();
    if (table_seats == nullptr) {
        match_trace.entry(__LINE__, "fill_seats");
        return;
    }
    // Table seat states: 4 takes no part in the hand, 5 sits out.
    for (vantorin::database::table::seat const& table_seat : *table_seats) {
        // One seat is added for each table seat, taking part or not, so that both lists keep the
        // same positions. A ready seat in state 5 gets its player and sit_out_state 1; a ready
        // seat in state 4, or one not ready, keeps the default player.
        seat filled;
        if (table_seat.is_ready && table_seat.state == 5) {
            filled.sit_out_state = 1;
        }
        if (table_seat.is_ready && table_seat.state != 4) {
            filled.player = table_seat.player;
        }
        m_seats.push_back(filled);
    }
}

// Handles the step event joined above. The cards count as shown from a show_cards step until the
// next win step; both kinds are also added to m_steps like any other.
void match::step(trinka_ledger::step const& received) {
    if (received.get_type() == trinka_ledger::step::show_cards) {
        m_cards_shown = true;
    } else if (received.get_type() == trinka_ledger::step::win) {
        m_cards_shown = false;
    }
    m_steps.push_back(received);
}

std::string match::get_type_name() {
    return "seka::trinka_ledger::seka_match";
}

void match::set_tournament_tour(std::uint32_t tour) {
    // Zero means not yet set. The first non-zero tour stays: after 3, a call with 5 changes
    // nothing.
    if (m_tournament_tour == 0) {
        m_tournament_tour = tour;
    }
}

// The line traced is the one in here whoever calls, so the function name passed in is what tells
// the callers apart.
match::seat* match::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, match_trace.at(__LINE__, function));
}

match::seat const* match::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, match_trace.at(__LINE__, function));
}

// Holder is deduced because a pointer to an inherited member carries the base class in its type,
// even when written through match_seat_values. The seat pointer goes on unchecked, leaving a
// missing seat to field_of.
template <typename T, typename Holder>
T match::read(unsigned seat_number, T Holder::*field, char const* function) const {
    return games::kit::field_of(seat_at(seat_number, function), field);
}

template <typename T, typename Holder>
void match::write(unsigned seat_number, T Holder::*field, T value, char const* function) {
    games::kit::set_field(seat_at(seat_number, function), field, value);
}

void match::add(unsigned seat_number, double match_seat_values::*field, double amount,
                char const* function) {
    games::kit::add_to_field(seat_at(seat_number, function), field, amount);
}

match::seat match::get_seat(unsigned seat_number) const {
    seat const* const found = seat_at(seat_number, "get_seat");
    // Returned by value: changes to the result do not reach the match, and an unknown number gives
    // a default seat.
    return found == nullptr ? seat() : *found;
}

// Writes the getter and setter for one seat field; #getter and #setter turn the method names into
// text for the trace. The type must be the field's own, since write<type> accepts only a pointer
// to a member of exactly that type.
#define SEKA_MATCH_SEAT_FIELD(type, getter, setter, field)                   \
    type match::getter(unsigned seat_number) const {                         \
        return read(seat_number, &match_seat_values::field, #getter);        \
    }                                                                        \
    void match::setter(unsigned seat_number, type value) {                   \
        write<type>(seat_number, &match_seat_values::field, value, #setter); \
    }

SEKA_MATCH_SEAT_FIELD(bool, get_fold_activity, set_fold_activity, fold_activity)
SEKA_MATCH_SEAT_FIELD(bool, get_check_activity, set_check_activity, check_activity)
SEKA_MATCH_SEAT_FIELD(bool, get_discard_cards_activity, set_discard_cards_activity,
                      discard_cards_activity)
SEKA_MATCH_SEAT_FIELD(double, get_call, set_call, call)
SEKA_MATCH_SEAT_FIELD(double, get_min_bet, set_min_bet, min_bet)
SEKA_MATCH_SEAT_FIELD(double, get_max_bet, set_max_bet, max_bet)
SEKA_MATCH_SEAT_FIELD(double, get_min_raise, set_min_raise, min_raise)
SEKA_MATCH_SEAT_FIELD(double, get_max_raise, set_max_raise, max_raise)
SEKA_MATCH_SEAT_FIELD(std::uint32_t, get_step_time, set_step_time, step_time)
SEKA_MATCH_SEAT_FIELD(double, get_rake_amount, set_rake_amount, rake_amount)
SEKA_MATCH_SEAT_FIELD(double, get_bet, set_bet, bet)
SEKA_MATCH_SEAT_FIELD(double, get_win, set_win, win)
SEKA_MATCH_SEAT_FIELD(bool, get_fold_check_box_visibility, set_fold_check_box_visibility,
                      fold_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(bool, get_fold_check_check_box_visibility,
                      set_fold_check_check_box_visibility, fold_check_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(bool, get_check_check_box_visibility, set_check_check_box_visibility,
                      check_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(bool, get_discard_cards_check_box_visibility,
                      set_discard_cards_check_box_visibility, discard_cards_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(bool, get_call_any_check_check_box_visibility,
                      set_call_any_check_check_box_visibility, call_any_check_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(double, get_call_bet_check_box_value, set_call_bet_check_box_value,
                      call_bet_check_box_value)
SEKA_MATCH_SEAT_FIELD(bool, get_call_any_check_box_visibility, set_call_any_check_box_visibility,
                      call_any_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(bool, get_wait_for_big_blind_check_box_visibility,
                      set_wait_for_big_blind_check_box_visibility,
                      wait_for_big_blind_check_box_visibility)
SEKA_MATCH_SEAT_FIELD(std::uint32_t, get_sit_out_state, set_sit_out_state, sit_out_state)

#undef SEKA_MATCH_SEAT_FIELD

globals::date_time const& match::get_start_time(unsigned seat_number) const {
    // The result is a reference, so an unknown seat needs an object that outlives the call. A
    // reference to a real seat's time must not be kept across fill_seats, which rebuilds the list.
    static globals::date_time const no_time;
    seat const* const found = seat_at(seat_number, "get_start_time");
    return found == nullptr ? no_time : found->start_time;
}

void match::set_start_time(unsigned seat_number, globals::date_time const& time) {
    write(seat_number, &match_seat_values::start_time, time, "set_start_time");
}

void match::add_rake_amount(unsigned seat_number, double amount) {
    add(seat_number, &match_seat_values::rake_amount, amount, "add_rake_amount");
}

// Adds to the running amount, where set_bet replaces it: a bet of 10 is 15 after add_bet with 5.
void match::add_bet(unsigned seat_number, double amount) {
    add(seat_number, &match_seat_values::bet, amount, "add_bet");
}

void match::add_win(unsigned seat_number, double amount) {
    add(seat_number, &match_seat_values::win, amount, "add_win");
}

bool match::is_folded(unsigned seat_number) const {
    return read(seat_number, &match_seat_values::is_folded, "is_folded");
}

void match::set_folded(unsigned seat_number, bool folded) {
    write(seat_number, &match_seat_values::is_folded, folded, "set_folded");
}

void match::hide_check_boxes(unsigned seat_number) {
    seat* const found = seat_at(seat_number, "hide_check_boxes");
    if (found == nullptr) {
        return;
    }
    found->hide_check_boxes();
}

// Clears what belongs to a seat's turn: the allowed actions, the limits, the start time and the
// check boxes. The folded flag, bet, win and rake have no line here and are changed through their
// own setters.
void match::reset_seat_state(unsigned seat_number) {
    seat* const found = seat_at(seat_number, "reset_seat_state");
    if (found == nullptr) {
        return;
    }
    found->fold_activity = false;
    found->check_activity = false;
    found->discard_cards_activity = false;
    found->clear_limits();
    found->start_time.reset();
    hide_check_boxes(seat_number);
}

// Fields are registered by address, so the object must stay in place while the record refers to
// them. The bet limits and check boxes are registered by games::kit helpers, which is where to
// look for their names.
void match_seat_values::register_fields(protocol::serializer& record) {
    record.add_property("player", &player, false);
    record.add_property("fold_activity", &fold_activity);
    record.add_property("check_activity", &check_activity);
    record.add_property("discard_cards_activity", &discard_cards_activity);
    games::kit::register_bet_limits(record, *this);
    record.add_property("step_time", &step_time);
    record.add_property("start_time", &start_time);
    record.add_property("is_folded", &is_folded);
    record.add_property("sit_out_state", &sit_out_state);
    games::kit::register_check_boxes(record, *this);
    record.add_property("rake_amount", &rake_amount);
    record.add_property("bet", &bet);
    record.add_property("win", &win);
}

}  // namespace seka::trinka_ledger
