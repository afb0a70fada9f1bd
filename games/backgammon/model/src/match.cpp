/*
 * Builds the seat list of a backgammon match from the table that owns it, and works out who sits
 * where, how much of a score counts and who has won. Construction registers the properties, joins
 * the game creation event and copies the ready players; destruction leaves the event. Seats are
 * numbered from 1, so 0 can stand for no seat or no winner. Per-seat accessors go through seat_at,
 * which turns a number into a seat or null. Questions about the winning score read the table's
 * options at each call, so no copy of that score is kept here.
 */
#include <tavla_ledger/match.h>

#include <algorithm>

#include <database/finder.h>
#include <database/match.h>
#include <database/seat.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/seats.h>
#include <globals/logger.h>
#include <tavla_ledger/game.h>
#include <tavla_ledger/table_options.h>

#include "backgammon_events.h"
#include "source_traces.h"

namespace backgammon::tavla_ledger {

// The quoted names are the keys under which a seat's values are recorded, so renaming one changes
// the record for whoever reads it.
void match::seat_values::register_fields(protocol::serializer& record) {
    record.add_property("player", &player, false);
    record.add_property("score", &score);
    record.add_property("rake_amount", &rake_amount);
    record.add_property("bet", &bet);
    record.add_property("win", &win);
    record.add_property("reserve_time", &reserve_time);
}

// Calls made during construction reach this class's own versions, even where a derived class
// overrides them. The seats are filled last, after the collection that exposes them has been
// registered.
match::match(vantorin::database::object* owner, unsigned id, std::string const& mode)
    : vantorin::database::match(owner, id, mode) {
    auto const scope = match_trace.scope(__LINE__, "match");
    register_properties();
    join_to_events();
    fill_seats();
}

// The handler was joined with this object's address, so it has to be withdrawn before that address
// stops being a match.
match::~match() {
    auto const scope = match_trace.scope(__LINE__, "~match");
    leave_events();
}

std::string match::get_type_name() {
    return "backgammon::tavla_ledger::backgammon_match";
}

void match::register_properties() {
    auto const scope = match_trace.scope(__LINE__, "register_properties");
    set_template_file(vantorin::database::xml_path + "/" + "backgammon_match.xml");
    // Passes the functions begin and end, not iterators: the constructor fills the seats after
    // this call, and push_back would invalidate iterators taken now.
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end, &match::seat_list,
                   true);
    add_property("crawford_mode", &m_crawford_mode);
}

// The event name, the object and the priority given here are repeated in leave_events; change them
// in both places together.
void match::join_to_events() {
    auto const scope = match_trace.scope(__LINE__, "join_to_events");
    games::kit::run_logged("The match could not join \"e_game_create\"", [this] {
        events::manager::join1(
            games::kit::event_name<3>(detail::game_create_event), &match::create_game_if_needed,
            this, static_cast<vantorin::database::match*>(this), events::manager::normal);
    });
}

// Runs from the destructor and is noexcept, so an exception that got out of it would end the
// program.
void match::leave_events() noexcept {
    games::kit::run_logged("The match could not leave \"e_game_create\"", [this] {
        events::manager::leave1(detail::game_create_event, this,
                                static_cast<vantorin::database::match*>(this),
                                events::manager::normal);
    });
}

// A table seat that is not ready gives an empty match seat, whoever sits there.
void match::fill_seats() {
    auto const scope = match_trace.scope(__LINE__, "fill_seats");
    // A null owner and an owner of another kind both give null here, and the match then keeps an
    // empty seat list.
    auto const* const table = dynamic_cast<vantorin::database::table const*>(get_owner());
    if (table == nullptr) {
        match_trace.entry(__LINE__, "fill_seats");
        return;
    }
    std::vector<vantorin::database::table::seat> const& table_seats = *table->get_seats();
    for (std::size_t index = 0; index < table_seats.size(); ++index) {
        // An empty seat is stored too, because a seat's index is its number less one. With table
        // seats ready, not ready, ready, the players land in seats 1 and 3; skipping the middle
        // one would move the third player to seat 2.
        seat made;
        if (table_seats[index].is_ready) {
            // Copies the pointer as it stands at construction; the player object is shared with
            // the table.
            made.player = table_seats[index].player;
        }
        m_seats.push_back(made);
    }
}

std::vector<match::seat>& match::get_seats() {
    auto const scope = match_trace.scope(__LINE__, "get_seats");
    return m_seats;
}

std::vector<match::seat> const& match::get_seats() const {
    auto const scope = match_trace.scope(__LINE__, "get_seats");
    return m_seats;
}

// Takes the caller's name so that a trace entry points at the accessor that was asked, not at this
// helper. The result can be null, and it points into m_seats, so it does not survive a change of
// that vector's size.
match::seat* match::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, match_trace.at(__LINE__, function));
}

match::seat const* match::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, match_trace.at(__LINE__, function));
}

using games::kit::field_of;
using games::kit::set_field;

unsigned match::get_score(unsigned seat_number) const {
    auto const scope = match_trace.scope(__LINE__, "get_score");
    return field_of(seat_at(seat_number, "get_score"), &seat::score);
}

void match::set_score(unsigned seat_number, unsigned value) {
    auto const scope = match_trace.scope(__LINE__, "set_score");
    set_field(seat_at(seat_number, "set_score"), &seat::score, value);
}

double match::get_rake_amount(unsigned seat_number) const {
    auto const scope = match_trace.scope(__LINE__, "get_rake_amount");
    return field_of(seat_at(seat_number, "get_rake_amount"), &seat::rake_amount);
}

void match::set_rake_amount(unsigned seat_number, double value) {
    auto const scope = match_trace.scope(__LINE__, "set_rake_amount");
    set_field(seat_at(seat_number, "set_rake_amount"), &seat::rake_amount, value);
}

double match::get_bet(unsigned seat_number) const {
    auto const scope = match_trace.scope(__LINE__, "get_bet");
    return field_of(seat_at(seat_number, "get_bet"), &seat::bet);
}

void match::set_bet(unsigned seat_number, double value) {
    auto const scope = match_trace.scope(__LINE__, "set_bet");
    set_field(seat_at(seat_number, "set_bet"), &seat::bet, value);
}

double match::get_win(unsigned seat_number) const {
    auto const scope = match_trace.scope(__LINE__, "get_win");
    return field_of(seat_at(seat_number, "get_win"), &seat::win);
}

void match::set_win(unsigned seat_number, double value) {
    auto const scope = match_trace.scope(__LINE__, "set_win");
    set_field(seat_at(seat_number, "set_win"), &seat::win, value);
}

unsigned match::get_reserve_time(unsigned seat_number) const {
    auto const scope = match_trace.scope(__LINE__, "get_reserve_time");
    return field_of(seat_at(seat_number, "get_reserve_time"), &seat::reserve_time);
}

void match::set_reserve_time(unsigned seat_number, unsigned value) {
    auto const scope = match_trace.scope(__LINE__, "set_reserve_time");
    set_field(seat_at(seat_number, "set_reserve_time"), &seat::reserve_time, value);
}

bool match::get_crawford_mode() const {
    auto const scope = match_trace.scope(__LINE__, "get_crawford_mode");
    return m_crawford_mode;
}

void match::set_crawford_mode(bool value) {
    auto const scope = match_trace.scope(__LINE__, "set_crawford_mode");
    m_crawford_mode = value;
}

// Gives the score that wins the match through match_to and returns true. It returns false, leaving
// match_to untouched, if the owner is not a table or its options are not the backgammon ones; each
// failure is recorded under the caller's name.
bool match::read_match_to(char const* function, unsigned& match_to) const {
    auto const* const table = dynamic_cast<vantorin::database::table const*>(get_owner());
    if (table == nullptr) {
        match_trace.entry(__LINE__, function);
        return false;
    }
    auto const* const options = dynamic_cast<table_options const*>(table->get_table_options(0));
    if (options == nullptr) {
        match_trace.entry(__LINE__, function);
        return false;
    }
    match_to = options->get_match_to();
    return true;
}

// Limits a score to the winning score, so points won beyond it do not show. With a winning score
// of 7, a score of 9 gives 7 and a score of 4 stays 4.
unsigned match::get_normalized_score(unsigned seat_number) const {
    auto const scope = match_trace.scope(__LINE__, "get_normalized_score");
    unsigned match_to = 0;
    // Without table options there is no limit, and the raw score is returned below.
    bool const is_capped = read_match_to("get_normalized_score", match_to);
    seat const* const found = seat_at(seat_number, "get_normalized_score");
    if (found == nullptr) {
        return 0;
    }
    return is_capped ? std::min(found->score, match_to) : found->score;
}

// Returns the number of the seat that has reached the winning score, or 0 while there is none.
// Only seats 1 and 2 are compared. With a winning score of 7, scores 7 and 3 give 1, scores 2 and
// 8 give 2, and scores 5 and 6 give 0.
unsigned match::get_winner() const {
    auto const scope = match_trace.scope(__LINE__, "get_winner");
    unsigned match_to = 0;
    if (!read_match_to("get_winner", match_to)) {
        return 0;
    }
    bool const has_first_reached = get_score(1) >= match_to;
    bool const has_second_reached = get_score(2) >= match_to;
    // Both seats at or over the limit leave no way to choose, so the answer is the same 0 as for
    // an undecided match, told apart only by the log. A winning score of 0 always ends here, since
    // unsigned scores cannot be below it.
    if (has_first_reached && has_second_reached) {
        // The owner can be used without a null check because read_match_to has already cast it to
        // a table.
        globals::logger->critical(
            "Can't determine the winner for table: {}. Both player's scores are greater than "
            "'Match To' value.",
            get_owner()->get_id());
        return 0;
    }
    if (has_first_reached) {
        return 1;
    }
    return has_second_reached ? 2 : 0;
}

// A null candidate is recorded but still searched for, so it matches an empty seat.
bool match::is_in_match(vantorin::database::player const* candidate) const {
    auto const scope = match_trace.scope(__LINE__, "is_in_match");
    if (candidate == nullptr) {
        match_trace.entry(__LINE__, "is_in_match");
    }
    return std::any_of(m_seats.begin(), m_seats.end(),
                       [candidate](seat const& each) { return each.player == candidate; });
}

// Finds the first seat holding this player and returns its number, or 0 if there is none. A player
// at index 1 gets position 2. As in is_in_match, a null candidate finds an empty seat, here the
// first one.
unsigned match::get_position(vantorin::database::player const* candidate) const {
    auto const scope = match_trace.scope(__LINE__, "get_position");
    if (candidate == nullptr) {
        match_trace.entry(__LINE__, "get_position");
    }
    auto const found = std::find_if(m_seats.begin(), m_seats.end(), [candidate](seat const& each) {
        return each.player == candidate;
    });
    return found != m_seats.end() ? static_cast<unsigned>(found - m_seats.begin()) + 1 : 0;
}

// The search itself is left to next_seat; this method supplies the seat count and the test for an
// occupied seat. The unnamed int has no influence on the result.
unsigned match::get_next_player(unsigned position, int) const {
    auto const scope = match_trace.scope(__LINE__, "get_next_player");
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count, match_trace.at(__LINE__, "get_next_player"));
    return games::kit::next_seat(position, count, [this](unsigned candidate) {
        // Candidates are seat numbers from 1 to count, hence the step down to an index. The index
        // is not checked here.
        return m_seats[candidate - 1].player != nullptr;
    });
}

// Mirrors get_next_player in the other direction, with the same test for an occupied seat.
unsigned match::get_previous_player(unsigned position, int) const {
    auto const scope = match_trace.scope(__LINE__, "get_previous_player");
    unsigned const count = static_cast<unsigned>(m_seats.size());
    games::kit::check_position(position, count, match_trace.at(__LINE__, "get_previous_player"));
    return games::kit::previous_seat(position, count, [this](unsigned candidate) {
        return m_seats[candidate - 1].player != nullptr;
    });
}

// Handler of the game creation event. It does nothing if the match already has a game at index 0,
// so a repeated event does not add a second one.
void match::create_game_if_needed(unsigned id, std::string const& mode) {
    auto const scope = match_trace.scope(__LINE__, "create_game_if_needed");
    if (get_game(0) != nullptr) {
        return;
    }
    create_game<game>(id, mode);
}

}  // namespace backgammon::tavla_ledger
