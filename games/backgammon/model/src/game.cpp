/*
 * Holds the state of one game within a match: the values of its seats and the list of steps
 * received. The constructor sizes the seats from the owning match and joins the step event of the
 * table that owns the match; the destructor leaves that event. An arriving step is stored, and its
 * times are spread over the seats and the table. Seat values are reached by seat number through
 * seat_at, which may find no seat, so the accessors pass the pointer on or test it. The owner
 * chain of game, match and table has to be in place before construction.
 */
#include <tavla_ledger/game.h>

#include <algorithm>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/settings.h>
#include <events/manager.h>
#include <game_kit/event_joining.h>
#include <game_kit/seats.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/table_options.h>

#include "backgammon_events.h"
#include "source_traces.h"

namespace backgammon::tavla_ledger {

// These strings are the field names of the serialised seat, so renaming one changes the record's
// format. Each is bound to the address of this object's own member.
void game::seat_values::register_fields(protocol::serializer& record) {
    record.add_property("step_time", &step_time);
    record.add_property("reserve_time", &reserve_time);
    record.add_property("start_time", &start_time);
    record.add_property("score", &score);
    record.add_property("checkers1_activity", &checkers1_activity);
    record.add_property("checkers2_activity", &checkers2_activity);
    record.add_property("roll_activity", &roll_activity);
    record.add_property("accept_activity", &accept_activity);
    record.add_property("back_step_activity", &back_step_activity);
    record.add_property("double_cube_activity", &double_cube_activity);
    record.add_property("double_confirmation_activity", &double_confirmation_activity);
    record.add_property("surrender_activity", &surrender_activity);
    record.add_property("surrender_confirmation_activity", &surrender_confirmation_activity);
    record.add_property("number_of_surrenders", &number_of_surrenders);
}

// Kept as a plain number; the getter and setter add nothing but a trace scope.
unsigned game::double_cube_activity::get_doubling_initiator() const {
    auto const scope = game_trace.scope(__LINE__, "get_doubling_initiator");
    return m_doubling_initiator;
}

void game::double_cube_activity::set_doubling_initiator(unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_doubling_initiator");
    m_doubling_initiator = value;
}

unsigned game::double_cube_activity::get_beaver_activity() const {
    auto const scope = game_trace.scope(__LINE__, "get_beaver_activity");
    return m_beaver_activity;
}

void game::double_cube_activity::set_beaver_activity(unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_beaver_activity");
    m_beaver_activity = value;
}

// The event is joined last, because step writes to the seats as soon as an event is delivered.
game::game(vantorin::database::object* owner, unsigned id, std::string const& name)
    : vantorin::database::game(owner, id, name) {
    auto const scope = game_trace.scope(__LINE__, "game");
    register_properties();
    fill_seats();
    join_to_events();
}

game::~game() {
    auto const scope = game_trace.scope(__LINE__, "~game");
    // Called only for the trace entries it makes when the owner chain is broken; the result is not
    // used, as leave_events works with the table saved at joining.
    find_table("~game");
    leave_events();
}

void game::register_properties() {
    auto const scope = game_trace.scope(__LINE__, "register_properties");
    // The path is built from the shared XML folder and this game's own template name.
    set_template_file(vantorin::database::xml_path + "/" + "backgammon_game.xml");
    add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end, &game::seat_list,
                   true);
    // The type needs its namespace here, since inside the class the plain name step means the
    // event handler.
    add_collection("steps", &std::vector<tavla_ledger::step>::begin,
                   &std::vector<tavla_ledger::step>::end, &game::step_list, true);
    // The two counters are bound by address, so serialising reads and writes the members directly
    // without a setter.
    add_property("number_of_played_from_starting_point", &m_number_of_played_from_start);
    add_property("number_of_rolls", &m_number_of_rolls);
}

// Sized once, to the match's seats; the seats that stay keep their values.
void game::fill_seats() {
    auto const scope = game_trace.scope(__LINE__, "fill_seats");
    // The cast asks for this namespace's own match, which is stricter than the general database
    // match that step accepts. With another owner, or none, the seat list is left as it is.
    auto const* const owner = dynamic_cast<match const*>(get_owner());
    if (owner == nullptr) {
        game_trace.entry(__LINE__, "fill_seats");
        return;
    }
    m_seats.resize(owner->get_seats().size());
}

// Climbs two owners, from game to match to table, and returns null if a link is missing or the top
// object is no table. The entries carry the caller's name.
vantorin::database::table* game::find_table(char const* function) const {
    vantorin::database::object* const owner = get_owner();
    vantorin::database::object* const owner_of_owner =
        owner != nullptr ? owner->get_owner() : nullptr;
    // There is no return here: a missing owner also makes the cast below null, so this case leaves
    // two entries, while a wrong type leaves one.
    if (owner_of_owner == nullptr) {
        game_trace.entry(__LINE__, function);
    }
    auto* const table = dynamic_cast<vantorin::database::table*>(owner_of_owner);
    if (table == nullptr) {
        game_trace.entry(__LINE__, function);
    }
    return table;
}

void game::join_to_events() {
    auto const scope = game_trace.scope(__LINE__, "join_to_events");
    // Saved before joining, because both the join and the later leave must name the same table,
    // even if the owners have changed by then. It may be null and is passed on as it is.
    m_joined_table = find_table("join_to_events");
    games::kit::run_logged("The game could not join \"e_backgammon_step\"", [this] {
        events::manager::join1(games::kit::event_name<2>(detail::step_event), &game::step, this,
                               m_joined_table, events::manager::normal);
    });
}

// Runs from the destructor and is noexcept, so an exception escaping from here would end the
// program.
void game::leave_events() noexcept {
    games::kit::run_logged("The game could not leave \"e_backgammon_step\"", [this] {
        events::manager::leave1(detail::step_event, this, m_joined_table, events::manager::normal);
    });
}

// A fixed string that does not follow the C++ class name, which is game; renaming the class leaves
// it alone.
std::string game::get_type_name() {
    return "backgammon::tavla_ledger::backgammon_game";
}

// Hands out the live list, not a copy. Resizing it makes pointers obtained from seat_at invalid.
std::vector<game::seat>& game::get_seats() {
    auto const scope = game_trace.scope(__LINE__, "get_seats");
    return m_seats;
}

std::vector<game::seat> const& game::get_seats() const {
    auto const scope = game_trace.scope(__LINE__, "get_seats");
    return m_seats;
}

// The live list again. step appends to it, so a reference to one of its elements may dangle after
// the next event.
std::vector<step>& game::get_steps() {
    auto const scope = game_trace.scope(__LINE__, "get_steps");
    return m_steps;
}

std::vector<step> const& game::get_steps() const {
    auto const scope = game_trace.scope(__LINE__, "get_steps");
    return m_steps;
}

// The trace position combines this line with the caller's function name, so an entry shows which
// accessor asked for the seat. Callers have to allow for a null result.
game::seat* game::seat_at(unsigned seat_number, char const* function) {
    return games::kit::numbered(m_seats, seat_number, game_trace.at(__LINE__, function));
}

game::seat const* game::seat_at(unsigned seat_number, char const* function) const {
    return games::kit::numbered(m_seats, seat_number, game_trace.at(__LINE__, function));
}

namespace {

// Lives as long as the program, so get_start_time can return a reference to it when there is no
// seat.
globals::date_time const no_time;

}  // namespace

using games::kit::field_of;
using games::kit::set_field;

// The pattern of the simple getters: find the seat, then let field_of read the member named by the
// pointer to member.
unsigned game::get_step_time(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_step_time");
    return field_of(seat_at(seat_number, "get_step_time"), &seat::step_time);
}

// The setter counterpart: set_field receives the seat pointer untested, together with the member
// and the new value. step calls this for the times the server sends.
void game::set_step_time(unsigned seat_number, unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_step_time");
    set_field(seat_at(seat_number, "set_step_time"), &seat::step_time, value);
}

// This is the seat's own reserve time in the game. step does not update it; it sends the server's
// reserve time to the table.
unsigned game::get_reserve_time(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_reserve_time");
    return field_of(seat_at(seat_number, "get_reserve_time"), &seat::reserve_time);
}

void game::set_reserve_time(unsigned seat_number, unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_reserve_time");
    set_field(seat_at(seat_number, "set_reserve_time"), &seat::reserve_time, value);
}

globals::date_time const& game::get_start_time(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_start_time");
    seat const* const found = seat_at(seat_number, "get_start_time");
    // Tested here by hand because the result is a reference: either into the seat, valid while the
    // seat list is not resized, or to no_time.
    return found != nullptr ? found->start_time : no_time;
}

void game::set_start_time(unsigned seat_number, globals::date_time const& value) {
    auto const scope = game_trace.scope(__LINE__, "set_start_time");
    set_field(seat_at(seat_number, "set_start_time"), &seat::start_time, value);
}

// The raw score, without a limit; get_normalized_score caps it at the match length.
unsigned game::get_score(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_score");
    return field_of(seat_at(seat_number, "get_score"), &seat::score);
}

void game::set_score(unsigned seat_number, unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_score");
    set_field(seat_at(seat_number, "set_score"), &seat::score, value);
}

// Seat 1 plays its first checker flag, every other seat its second.
bool game::get_checkers_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_checkers_activity");
    return field_of(seat_at(seat_number, "get_checkers_activity"),
                    seat_number == 1 ? &seat::checkers1_activity : &seat::checkers2_activity);
}

// Chooses the member by the same rule as the getter, so a value set for a seat is read back from
// the same flag. The seat's other flag is not touched; reset_seat_state clears both.
void game::set_checkers_activity(unsigned seat_number, bool value) {
    auto const scope = game_trace.scope(__LINE__, "set_checkers_activity");
    set_field(seat_at(seat_number, "set_checkers_activity"),
              seat_number == 1 ? &seat::checkers1_activity : &seat::checkers2_activity, value);
}

bool game::get_roll_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_roll_activity");
    return field_of(seat_at(seat_number, "get_roll_activity"), &seat::roll_activity);
}

void game::set_roll_activity(unsigned seat_number, bool value) {
    auto const scope = game_trace.scope(__LINE__, "set_roll_activity");
    set_field(seat_at(seat_number, "set_roll_activity"), &seat::roll_activity, value);
}

// Counts in get_activity, as the checkers and roll flags do.
bool game::get_accept_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_accept_activity");
    return field_of(seat_at(seat_number, "get_accept_activity"), &seat::accept_activity);
}

void game::set_accept_activity(unsigned seat_number, bool value) {
    auto const scope = game_trace.scope(__LINE__, "set_accept_activity");
    set_field(seat_at(seat_number, "set_accept_activity"), &seat::accept_activity, value);
}

bool game::get_back_step_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_back_step_activity");
    return field_of(seat_at(seat_number, "get_back_step_activity"), &seat::back_step_activity);
}

void game::set_back_step_activity(unsigned seat_number, bool value) {
    auto const scope = game_trace.scope(__LINE__, "set_back_step_activity");
    set_field(seat_at(seat_number, "set_back_step_activity"), &seat::back_step_activity, value);
}

bool game::get_double_cube_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_double_cube_activity");
    return field_of(seat_at(seat_number, "get_double_cube_activity"), &seat::double_cube_activity);
}

void game::set_double_cube_activity(unsigned seat_number, bool value) {
    auto const scope = game_trace.scope(__LINE__, "set_double_cube_activity");
    set_field(seat_at(seat_number, "set_double_cube_activity"), &seat::double_cube_activity, value);
}

// A number rather than a flag; get_activity takes any value other than 0 as active.
unsigned game::get_double_confirmation_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_double_confirmation_activity");
    return field_of(seat_at(seat_number, "get_double_confirmation_activity"),
                    &seat::double_confirmation_activity);
}

void game::set_double_confirmation_activity(unsigned seat_number, unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_double_confirmation_activity");
    set_field(seat_at(seat_number, "set_double_confirmation_activity"),
              &seat::double_confirmation_activity, value);
}

bool game::get_surrender_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_surrender_activity");
    return field_of(seat_at(seat_number, "get_surrender_activity"), &seat::surrender_activity);
}

void game::set_surrender_activity(unsigned seat_number, bool value) {
    auto const scope = game_trace.scope(__LINE__, "set_surrender_activity");
    set_field(seat_at(seat_number, "set_surrender_activity"), &seat::surrender_activity, value);
}

// Also a number with 0 for inactive. It counts in get_activity, although the plain surrender flag
// does not.
unsigned game::get_surrender_confirmation_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_surrender_confirmation_activity");
    return field_of(seat_at(seat_number, "get_surrender_confirmation_activity"),
                    &seat::surrender_confirmation_activity);
}

void game::set_surrender_confirmation_activity(unsigned seat_number, unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_surrender_confirmation_activity");
    set_field(seat_at(seat_number, "set_surrender_confirmation_activity"),
              &seat::surrender_confirmation_activity, value);
}

// A tally that reset_seat_state leaves alone, so it carries on across resets.
unsigned game::get_number_of_surrenders(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_number_of_surrenders");
    return field_of(seat_at(seat_number, "get_number_of_surrenders"), &seat::number_of_surrenders);
}

void game::set_number_of_surrenders(unsigned seat_number, unsigned value) {
    auto const scope = game_trace.scope(__LINE__, "set_number_of_surrenders");
    set_field(seat_at(seat_number, "set_number_of_surrenders"), &seat::number_of_surrenders, value);
}

// Switches off what the seat may currently do: the seven flags and the two confirmation numbers.
// Times, score and the number of surrenders are kept. An unknown seat changes nothing.
void game::reset_seat_state(unsigned seat_number) {
    auto const scope = game_trace.scope(__LINE__, "reset_seat_state");
    seat* const found = seat_at(seat_number, "reset_seat_state");
    if (found == nullptr) {
        return;
    }
    found->checkers1_activity = false;
    found->checkers2_activity = false;
    found->roll_activity = false;
    found->accept_activity = false;
    found->back_step_activity = false;
    found->double_cube_activity = false;
    found->surrender_activity = false;
    found->double_confirmation_activity = 0;
    found->surrender_confirmation_activity = 0;
}

// The back-step, double-cube and surrender activities do not count.
bool game::get_activity(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_activity");
    // Stops at the first active value, and each getter looks the seat up anew. A seat whose
    // surrender flag alone is set gives false; one with a surrender confirmation of 1 gives true.
    return get_checkers_activity(seat_number) || get_roll_activity(seat_number) ||
           get_accept_activity(seat_number) || get_double_confirmation_activity(seat_number) != 0 ||
           get_surrender_confirmation_activity(seat_number) != 0;
}

// Compares seats 1 and 2 by raw score: 5 to 3 gives 1, 3 to 5 gives 2. A result of 0 means a tie,
// which includes a game with no points yet.
unsigned game::get_winner() const {
    auto const scope = game_trace.scope(__LINE__, "get_winner");
    unsigned const first = get_score(1);
    unsigned const second = get_score(2);
    if (first == second) {
        return 0;
    }
    return first > second ? 1 : 2;
}

// Limits the score to the points the match is played to: with a match to 7, a score of 9 gives 7
// and a score of 5 stays 5.
unsigned game::get_normalized_score(unsigned seat_number) const {
    auto const scope = game_trace.scope(__LINE__, "get_normalized_score");
    seat const* const found = seat_at(seat_number, "get_normalized_score");
    vantorin::database::object* const owner = get_owner();
    auto const* const table = dynamic_cast<vantorin::database::table const*>(
        owner != nullptr ? owner->get_owner() : nullptr);
    if (table == nullptr) {
        game_trace.entry(__LINE__, "get_normalized_score");
    }
    // get_match_to is reached through this namespace's own table options, hence the cast. A table
    // with options of another type gives null here.
    auto const* const options = dynamic_cast<table_options const*>(
        table != nullptr ? table->get_table_options(0) : nullptr);
    // Without a table there are no options either, so that case is logged twice.
    if (options == nullptr) {
        game_trace.entry(__LINE__, "get_normalized_score");
    }
    // Tested only now, so that faults in the table or its options are logged even for an unknown
    // seat.
    if (found == nullptr) {
        return 0;
    }
    // Without options there is no known limit, and the raw score is returned.
    return options != nullptr ? std::min(found->score, options->get_match_to()) : found->score;
}

// The step is kept whatever follows. Without an acting seat the step's times of indexes 1
// and 2 go to seats 1 and 2; else its index 0 goes to the acting seat.
void game::step(tavla_ledger::step const& server_step) {
    auto const scope = game_trace.scope(__LINE__, "step");
    // Stored first, before the owners are looked up, so a broken owner chain cannot lose the step.
    m_steps.push_back(server_step);
    unsigned const acting = server_step.get_current_player();
    auto* const owner = dynamic_cast<vantorin::database::match*>(get_owner());
    // A missing match is only logged. The step times can still be set, since they live in this
    // game.
    if (owner == nullptr) {
        game_trace.entry(__LINE__, "step");
    }
    auto* const table =
        dynamic_cast<vantorin::database::table*>(owner != nullptr ? owner->get_owner() : nullptr);
    // Checking the owner as well keeps a missing match from being logged a second time as a
    // missing table.
    if (owner != nullptr && table == nullptr) {
        game_trace.entry(__LINE__, "step");
    }
    // Splits one index of the step between two places: the step time goes to this game's seat, the
    // reserve time to the table, which is skipped when there is none.
    auto const take_times = [&](unsigned seat_number, unsigned index) {
        set_step_time(seat_number, server_step.get_step_time(index));
        if (table != nullptr) {
            table->set_reserve_time(seat_number, server_step.get_reserve_time(index));
        }
    };
    // With acting seat 2, seat 2 takes the times of index 0 and seat 1 keeps its old ones. With 0,
    // both seats are updated from their own indexes.
    if (acting == 0) {
        take_times(1, 1);
        take_times(2, 2);
    } else {
        take_times(acting, 0);
    }
}

}  // namespace backgammon::tavla_ledger
