/*
 * Sets up the game object that belongs to a match: the constructor names its XML template, makes
 * as many seats as the match has and checks that a table stands above the match. A broken chain of
 * owners is only recorded in the trace, and construction goes on. Later calls reach a seat by its
 * number to clear its turn state.
 */
#include <holdem_ledger/game.h>

#include <database/kinds.h>
#include <database/settings.h>
#include <game_kit/seats.h>
#include <game_kit/trace.h>
#include <holdem_ledger/match.h>

#include "source_traces.h"

namespace poker::holdem_ledger {

namespace {

namespace db = vantorin::database;
using games::kit::trace_entry;
using games::kit::trace_scope;

}  // namespace

game::seat::seat() : protocol::serializer(db::xml_path + "/poker_game_seat.xml") {}

game::seat::~seat() = default;

game::game(db::object* owner, unsigned id, std::string const& name) : db::game(owner, id, name) {
    auto scope = trace_scope(__LINE__, game_source, "game");
    register_properties();
    fill_seats();
    join_to_events();
}

game::~game() {
    auto scope = trace_scope(__LINE__, game_source, "~game");
    check_owner_chain("~game");
}

std::string game::get_type_name() {
    return "poker::holdem_ledger::poker_game";
}

void game::register_properties() {
    auto scope = trace_scope(__LINE__, game_source, "register_properties");
    set_template_file(db::xml_path + "/" + "poker_game.xml");
}

void game::fill_seats() {
    auto scope = trace_scope(__LINE__, game_source, "fill_seats");
    // Needs the owner that the base constructor was given, so it cannot run earlier. Under an
    // owner that is not a match the game is left without seats.
    auto const* const owner = dynamic_cast<match const*>(get_owner());
    if (owner == nullptr) {
        trace_entry(__LINE__, game_source, "fill_seats");
        return;
    }
    m_seats.resize(owner->get_seats().size());
}

void game::join_to_events() {
    auto scope = trace_scope(__LINE__, game_source, "join_to_events");
    check_owner_chain("join_to_events");
}

// Each test on its own: a missing link also fails the tests after it.
void game::check_owner_chain(char const* function) const {
    // Reports but stops nothing. No owner gives three entries, an owner with nothing above it two,
    // and an object of another kind in the table's place one.
    db::object const* const owner = get_owner();
    if (owner == nullptr) {
        trace_entry(__LINE__, game_source, function);
    }
    db::object const* const table = owner != nullptr ? owner->get_owner() : nullptr;
    if (table == nullptr) {
        trace_entry(__LINE__, game_source, function);
    }
    if (dynamic_cast<db::table const*>(table) == nullptr) {
        trace_entry(__LINE__, game_source, function);
    }
}

void game::step(holdem_ledger::step const&) {
    auto scope = trace_scope(__LINE__, game_source, "step");
}

void game::reset_seat_state(unsigned seat_number) {
    auto scope = trace_scope(__LINE__, game_source, "reset_seat_state");
    seat* const found =
        games::kit::numbered(m_seats, seat_number, {__LINE__, game_source, "reset_seat_state"});
    // A number without a seat changes nothing.
    if (found == nullptr) {
        return;
    }
    found->clear_turn();
}

}  // namespace poker::holdem_ledger
