/*
 * Keeps the live state of one match in line with the table that owns it. The constructor publishes
 * the match's values as named properties, joins four events and then copies the table's seats.
 * From there the event handlers carry the changes: they create the game, append received steps to
 * m_steps and mark run-it-twice choices and folds by seat number. Handlers that need the table
 * look it up at the time of the call; if there is none, they leave a trace and change nothing. The
 * destructor leaves the events, because the joins are bound to this object.
 */
#include <holdem_ledger/match.h>

#include <fmt/format.h>

#include <database/match.h>
#include <database/seat.h>
#include <database/settings.h>
#include <game_kit/event_joining.h>
#include <game_kit/trace.h>
#include <globals/exception.h>
#include <holdem_ledger/game.h>
#include <protocol/property_method.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

// A match-wide value as a property over the match's getter and setter.
template <typename T, typename Getter, typename Setter>
void add_method_property(match* owner, protocol::property::type tag, char const* name,
                         Getter getter, Setter setter) {
    // The tag and T are passed separately and nothing here ties them together, so each call has to
    // pair them by hand: uinteger_type with std::uint32_t, boolean_type with bool, real_type with
    // double.
    owner->create_property(
        name, new protocol::property_method<match, T>(tag, name, owner, getter, setter, true));
}

}  // namespace

match::match(db::object* owner, unsigned int id, std::string const& mode)
    : db::match(owner, id, mode) {
    auto scope = trace_scope(__LINE__, match_source, "match");
    register_properties();
    join_to_events();
    fill_seats();
}

match::~match() {
    auto scope = trace_scope(__LINE__, match_source, "~match");
    // Has to happen in the destructor body, while m_joins and the other members still exist. A
    // join that outlived them would let an event call a handler on a destroyed match.
    leave_from_events();
}

std::string match::get_type_name() {
    return "poker::holdem_ledger::poker_match";
}

void match::register_properties() {
    auto scope = trace_scope(__LINE__, match_source, "register_properties");
    using protocol::property;
    // match_history sets the same template, so a change to this XML file has to suit both classes.
    set_template_file(db::xml_path + "/" + "poker_match.xml");
    using seat_list = std::vector<seat>;
    add_collection("seats", &seat_list::begin, &seat_list::end, &match::get_seats_pointer, true);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "small_blind",
                                       &match::get_small_blind, &match::set_small_blind);
    add_method_property<bool>(this, property::boolean_type, "trn_knockout_sp_call_done",
                              &match::get_trn_knokout_sp_call_done,
                              &match::set_trn_knokout_sp_call_done);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "big_blind",
                                       &match::get_big_blind, &match::set_big_blind);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "current_player",
                                       &match::get_current_player, &match::set_current_player);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "run_it_twice_approval",
                                       &match::get_run_it_twice_approval,
                                       &match::set_run_it_twice_approval);
    // The published name differs from the member's: "call" reads and writes the current bet.
    add_method_property<double>(this, property::real_type, "call", &match::get_current_bet,
                                &match::set_current_bet);
    add_method_property<double>(this, property::real_type, "raise", &match::get_raise,
                                &match::set_raise);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "last_player",
                                       &match::get_last_player, &match::set_last_player);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "raund_count",
                                       &match::get_raund_count, &match::set_raund_count);
    add_property("poker_insurance", &m_insurance);
    using step_list = std::vector<holdem_ledger::step>;
    add_collection("steps", &step_list::begin, &step_list::end, &match::get_steps_pointer, true);
    add_method_property<std::uint32_t>(this, property::uinteger_type, "tournament_tour",
                                       &match::get_tournament_tour, &match::set_tournament_tour);
}

// Returns null both when there is no owner and when the owner is something other than a table. The
// trace carries the place passed in, so it points at the caller that needed the table rather than
// at this helper.
db::table* match::owning_table(int line, char const* function) const {
    auto* const table = dynamic_cast<db::table*>(get_owner());
    if (table == nullptr) {
        trace_entry(line, match_source, function);
    }
    return table;
}

// Only leaves traces: joining and leaving go on whatever it finds. An owner that has no owner
// itself and is not a table either gives two entries.
void match::check_owner_chain(char const* function) const {
    if (get_owner() == nullptr) {
        trace_entry(__LINE__, match_source, function);
        // The next check calls get_owner() on the owner, so a null owner has to end here.
        return;
    }
    if (get_owner()->get_owner() == nullptr) {
        trace_entry(__LINE__, match_source, function);
    }
    if (dynamic_cast<db::table*>(get_owner()) == nullptr) {
        trace_entry(__LINE__, match_source, function);
    }
}

void match::join_to_events() {
    auto scope = trace_scope(__LINE__, match_source, "join_to_events");
    check_owner_chain("join_to_events");
    // Without a table the step events are joined with no table as their filter, and so
    // hear only what is raised for no table.
    db::table const* const table = dynamic_cast<db::table const*>(get_owner());
    auto const at = events::manager::normal;
    // The number is the handler's parameter count plus one for the filter: this handler takes an
    // id and a name, hence 3, while step takes one argument, hence 2. The filter here is the match
    // itself, cast to its base type; the three joins below filter by table.
    games::kit::join_remembered<3>(m_joins, "e_game_create", &match::create_game_if_needed, this,
                                   static_cast<db::match*>(this), at,
                                   {__LINE__, match_source, "join_to_events"});
    games::kit::join_remembered<2>(m_joins, "e_poker_step", &match::step, this, table, at,
                                   {__LINE__, match_source, "join_to_events"});
    games::kit::join_remembered<3>(m_joins, "e_poker_run_it_twice", &match::run_it_twice, this,
                                   table, at, {__LINE__, match_source, "join_to_events"});
    games::kit::join_remembered<3>(m_joins, "e_poker_individual_step", &match::individual_step,
                                   this, table, at, {__LINE__, match_source, "join_to_events"});
}

void match::leave_from_events() {
    auto scope = trace_scope(__LINE__, match_source, "leave_from_events");
    check_owner_chain("leave_from_events");
    // Covers whatever was joined through m_joins, so an event added in join_to_events with
    // join_remembered needs no matching call here.
    m_joins.leave_all({__LINE__, match_source, "leave_from_events"});
}

// Copies the table's seats into m_seats by position. Without a table or a seat list it returns
// early and leaves m_seats as it was.
void match::fill_seats() {
    auto scope = trace_scope(__LINE__, match_source, "fill_seats");
    db::table* const table = owning_table(__LINE__, "fill_seats");
    if (table == nullptr) {
        return;
    }
    std::vector<db::table::seat> const* const table_seats = table->get_seats();
    if (table_seats == nullptr) {
        trace_entry(__LINE__, match_source, "fill_seats");
        return;
    }
    // Sized to the whole table, including seats that stay out of the match, so that one index
    // means the same seat in both lists.
    m_seats.resize(table_seats->size());
    bool const is_tournament = table->is_tournament_table();
    for (std::size_t index = 0; index < table_seats->size(); ++index) {
        db::table::seat const& source = (*table_seats)[index];
        if (!source.seat_to_be_in_match) {
            continue;
        }
        seat& target = m_seats[index];
        target = seat();
        // Sitting out and playing are decided separately. A ready seat in state 5 gets
        // sit_out_state 1 at any table, but its player and balance are copied only at a tournament
        // table.
        if (source.is_ready && source.state == 5) {
            target.sit_out_state = 1;
        }
        // At a cash table only states 0 and 2 play; in a tournament every state but 4 does. A
        // ready seat in state 3, for example, is filled in a tournament and stays empty in a cash
        // game.
        bool const plays =
            source.state == 0 || source.state == 2 || (is_tournament && source.state != 4);
        if (source.is_ready && plays) {
            target.player = source.player;
            target.balance = source.balance;
            target.reserve_time = source.reserve_time;
        }
    }
}

void match::create_game_if_needed(unsigned int id, std::string const& name) {
    auto scope = trace_scope(__LINE__, match_source, "create_game_if_needed");
    // A repeated creation event is ignored once the match has a game, so this path never adds a
    // second one.
    if (get_game(0) != nullptr) {
        return;
    }
    create_game<game>(id, name);
}

// Inside the class the plain name step means this method, which is why the type is written with
// its namespace.
void match::step(holdem_ledger::step const& received) {
    auto scope = trace_scope(__LINE__, match_source, "step");
    // m_cards_shown works as a latch: show_cards sets it, win clears it and other steps leave it
    // alone. For show_cards, collect_pot, win it reads true, true, false.
    if (received.get_type() == holdem_ledger::step::show_cards) {
        m_cards_shown = true;
    } else if (received.get_type() == holdem_ledger::step::win) {
        m_cards_shown = false;
    }
    m_steps.push_back(received);
}

void match::run_it_twice(db::player const* player, bool value) {
    auto scope = trace_scope(__LINE__, match_source, "run_it_twice");
    db::table* const table = owning_table(__LINE__, "run_it_twice");
    // Checked before the common return, so that when both the table and the player are missing,
    // both leave a trace.
    if (player == nullptr) {
        trace_entry(__LINE__, match_source, "run_it_twice");
    }
    if (table == nullptr || player == nullptr) {
        return;
    }
    unsigned const seat_number = table->get_position(player);
    // Position 0 means the player has no seat at this table. That is treated as an error of the
    // caller and thrown, unlike a null player, which is only traced.
    if (seat_number == 0) {
        throw globals::exception(fmt::format(
            "Can't do run it twice for not sitting player. Table id - {}, Player id - {}, "
            "Run It Twice value - {}",
            table->get_id(), player->get_id(), value ? 1 : 0));
    }
    set_run_it_twice(seat_number, value);
}

void match::individual_step(db::player const* player, holdem_ledger::step const& received) {
    auto scope = trace_scope(__LINE__, match_source, "individual_step");
    // Other step types are dropped before the table is looked up, so they leave no trace even when
    // the match has no table. The fold itself is not added to m_steps; only the step handler does
    // that.
    if (received.get_type() != holdem_ledger::step::fold) {
        return;
    }
    db::table* const table = owning_table(__LINE__, "individual_step");
    if (player == nullptr) {
        trace_entry(__LINE__, match_source, "individual_step");
    }
    if (table == nullptr || player == nullptr) {
        return;
    }
    set_is_individual_folded(table->get_position(player), true);
}

}  // namespace poker::holdem_ledger
