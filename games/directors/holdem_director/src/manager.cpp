/*
 * Turns poker events into changes of tables and matches. One static table gives each event name
 * its argument types, and a second ties events to the manager's methods; the life macro receives
 * both. Creation, seat-state and sit handlers pass their work to shared templates that take the
 * game struct as parameter. Fold and watch, straddle and deck cut are written out here: each opens
 * a trace scope, checks its arguments, looks up the player's seat and then writes to the table or
 * match.
 */
#include <holdem_director/manager.h>

#include <string>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <director_design/creation.h>
#include <director_design/event_tables.h>
#include <director_design/manager_life.h>
#include <director_design/products.h>
#include <director_design/table_actions.h>
#include <director_design/traces.h>
#include <globals/exception.h>
#include <globals/number_to_string.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/step.h>
#include <holdem_ledger/table_options.h>

namespace poker::holdem_director {
namespace {

namespace db = vantorin::database;
namespace design = director_design;
using design::join_handler;
using design::record;
using design::register_as;
using globals::number_to_string;

// Template argument of the shared handlers and of the two macros below, so what sets poker apart
// is chosen at compile time. The handlers written out here use holds_scopes from it too, so one
// constant governs their trace scopes.
struct game {
    static constexpr unsigned product = design::poker_product;
    static constexpr bool holds_scopes = true;
    using match = holdem_ledger::match;
    using board = holdem_ledger::board;
    using table_options = holdem_ledger::table_options;
    using table_category_options = holdem_ledger::table_category_options;

    // Every table but a seka one, whose director applies its state changes.
    static bool changes_state_at(unsigned table_product) {
        return table_product != design::seka_product;
    }
};

using table_ref = db::table const*;
using changed_table = db::table*;
using player_ref = db::player const*;
using step = holdem_ledger::step;

// The four actions the director's own handlers take get the table they change.
design::registration_row const registrations[] = {
    {"e_poker_step_request", &register_as<table_ref, player_ref, step>},
    {"e_poker_straddle_request", &register_as<table_ref, player_ref, unsigned>},
    {"e_poker_straddle", &register_as<changed_table, player_ref, unsigned>},
    {"e_poker_deck_cut_position_request", &register_as<table_ref, player_ref, int>},
    {"e_poker_deck_cut_position", &register_as<changed_table, player_ref, int>},
    {"e_poker_run_it_twice_request", &register_as<table_ref, player_ref, bool>},
    {"e_poker_run_it_twice", &register_as<table_ref, player_ref, bool>},
    {"e_poker_step", &register_as<table_ref, step>},
    {"e_poker_individual_step", &register_as<table_ref, player_ref, step>},
    {"e_table_player_change_state_request", &register_as<table_ref, player_ref, unsigned>},
    {"e_table_player_change_state", &register_as<changed_table, player_ref, unsigned>},
    {"e_fold_and_watch_request", &register_as<table_ref, player_ref, unsigned>},
    {"e_fold_and_watch", &register_as<changed_table, player_ref, unsigned>},
};

constexpr auto normal = events::manager::normal;
using creation = design::creation_joins<manager>;
using actions = design::table_action_joins<manager>;
// A handler's parameters have to agree with the types its event is registered with:
// e_poker_straddle carries changed_table, player_ref and unsigned, just what straddle takes.
// Events such as e_poker_step_request are registered above without a row of their own here.
design::join_row<manager> const joins[] = {
    creation::table_category_options,
    creation::cash_game_table_options,
    creation::tournament_table_options,
    {"e_cyclone_table_options_create", normal,
     &join_handler<&manager::cyclone_table_options_create>},
    creation::board,
    creation::match,
    actions::player_change_state,
    {"e_fold_and_watch", normal, &join_handler<&manager::fold_and_watch>},
    {"e_poker_straddle", normal, &join_handler<&manager::straddle>},
    {"e_poker_deck_cut_position", normal, &join_handler<&manager::deck_cut_position>},
    actions::sit,
};

// Being noreturn, it lets fold_and_watch use the match and the seat after a failed check without
// an else branch. The state closes the message: state 2 ends it with ", State - 2".
[[noreturn]] void refuse_fold_and_watch(char const* reason, db::table const& table,
                                        db::player const& player, unsigned state) {
    throw globals::exception(design::refusal(reason, table, player) + ", State - " +
                             number_to_string(state));
}

}  // namespace

DIRECTOR_DESIGN_DEFINE_MANAGER_LIFE(game, registrations, joins);

manager::manager() noexcept {
    // The constructor is noexcept, so an exception leaving construct would end the process.
    design::construct(*this, game::holds_scopes);
}

DIRECTOR_DESIGN_DEFINE_CREATION_HANDLERS(game);

void manager::cyclone_table_options_create(db::cyclone_distributor* cyclone) noexcept {
    design::cyclone_table_options_create<game>(cyclone);
}

void manager::table_player_change_state(db::table* table, db::player const* player,
                                        unsigned state) {
    design::table_player_change_state<game>(table, player, state);
}

// The checks go from the table down to the seat, and the match is written only once all have
// passed, so a refusal leaves it as it was. A null table or player is recorded and dropped instead
// of refused, because the refusal text needs references to both.
void manager::fold_and_watch(db::table* table, db::player const* player, unsigned state) {
    design::scope const running(game::holds_scopes, __LINE__, "fold_and_watch");
    if (table == nullptr) {
        record(__LINE__, "fold_and_watch");
        return;
    }
    if (player == nullptr) {
        record(__LINE__, "fold_and_watch");
        return;
    }
    if (!table->is_cyclone_table()) {
        refuse_fold_and_watch("Can't change match seat state for not cyclone table", *table,
                              *player, state);
    }
    // The cast gives null for a null pointer and for a match of another type alike, so both end in
    // the same refusal.
    auto* const match = dynamic_cast<holdem_ledger::match*>(table->get_match(0));
    if (match == nullptr) {
        refuse_fold_and_watch("Can't change match seat state for undefined match", *table, *player,
                              state);
    }
    // The seat is asked of the match, not of the table as in the two handlers below; 0 means that
    // the player has no place in it.
    unsigned const seat = match->get_position(player);
    if (seat == 0) {
        refuse_fold_and_watch("Can't change match seat state for for not sitting player", *table,
                              *player, state);
    }
    match->set_is_fold_and_watch(seat, state);
}

void manager::straddle(db::table* table, db::player const* player, unsigned value) {
    design::scope const running(game::holds_scopes, __LINE__, "straddle");
    if (table == nullptr) {
        record(__LINE__, "straddle");
        return;
    }
    if (player == nullptr) {
        record(__LINE__, "straddle");
        return;
    }
    // There is no return here: a value of 3 leaves a record and still goes on to the seat lookup,
    // while 0 to 2 pass without one.
    if (value > 2) {
        record(__LINE__, "straddle");
    }
    unsigned const seat = table->get_position(player);
    // Throws before set_straddle is reached, so a player without a seat changes nothing on the
    // table.
    if (seat == 0) {
        throw globals::exception(
            design::refusal("Can't do straddle for not sitting player", *table, *player) +
            ", Straddle value - " + number_to_string(value));
    }
    table->set_straddle(seat, value);
}

// Positions 4 to 48: tested as position - 4 above 44 in unsigned arithmetic, where
// every negative position is far out and nothing overflows.
void manager::deck_cut_position(db::table* table, db::player const* player, int position) {
    design::scope const running(game::holds_scopes, __LINE__, "deck_cut_position");
    if (table == nullptr) {
        record(__LINE__, "deck_cut_position");
        return;
    }
    // Unlike in straddle, a null player throws here. The message is built by hand from the table's
    // id, as there is no player to name.
    if (player == nullptr) {
        throw globals::exception("Can't do cut for not sitting player. Table id - " +
                                 number_to_string(table->get_id()));
    }
    // Position 4 gives 0 and 48 gives 44, so both pass; 49 gives 45 and is refused. Position 3
    // wraps round to the largest unsigned value and is refused by the same single test.
    if (static_cast<unsigned>(position) - 4U > 44U) {
        throw globals::exception(
            design::refusal("Can't do cut in out of range position", *table, *player) +
            ", position - " + std::to_string(position));
    }
    unsigned const seat = table->get_position(player);
    if (seat == 0) {
        record(__LINE__, "deck_cut_position");
    }
    table->set_deck_cut_position(seat, position);
}

// The third argument only completes the event's signature and is handed on as it came. An
// exception leaving the template would end the process, since this handler is noexcept.
void manager::table_sit(db::table* table, db::player const* player, unsigned unused) noexcept {
    design::table_sit<game>(table, player, unused);
}

}  // namespace poker::holdem_director
