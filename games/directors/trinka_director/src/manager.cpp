/*
 * Ties the seka ledger types to the shared director templates. The game struct supplies the types
 * and the product, one table lists the step events with their argument types, and another lists
 * the events the manager joins. A joined event reaches a manager handler, which passes it on with
 * game as the template argument, so the handlers written out here hold no logic or state.
 */
#include <trinka_director/manager.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <director_design/creation.h>
#include <director_design/event_tables.h>
#include <director_design/manager_life.h>
#include <director_design/products.h>
#include <director_design/table_actions.h>
#include <trinka_ledger/board.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/step.h>
#include <trinka_ledger/table_category_options.h>
#include <trinka_ledger/table_options.h>

namespace seka::trinka_director {
namespace {

namespace db = vantorin::database;
namespace design = director_design;
using design::register_as;

struct game {
    static constexpr unsigned product = design::seka_product;
    static constexpr bool holds_scopes = false;
    using match = trinka_ledger::match;
    using board = trinka_ledger::board;
    using table_options = trinka_ledger::table_options;
    using table_category_options = trinka_ledger::table_category_options;

    // Seka tables only: the poker director applies the state changes of the others.
    static bool changes_state_at(unsigned table_product) {
        // For product 4 this gives true and for any other false, so no table's state change is
        // applied by two directors.
        return table_product == design::seka_product;
    }
};

using table_ref = db::table const*;
using player_ref = db::player const*;
using step = trinka_ledger::step;

// The argument types fix each event's arity: e_seka_step carries two arguments, the other two
// carry three. A join with another number is refused.
design::registration_row const registrations[] = {
    {"e_seka_step_request", &register_as<table_ref, player_ref, step>},
    {"e_seka_step", &register_as<table_ref, step>},
    {"e_seka_individual_step", &register_as<table_ref, player_ref, step>},
};

using creation = design::creation_joins<manager>;
using actions = design::table_action_joins<manager>;
design::join_row<manager> const joins[] = {
    creation::table_category_options,
    creation::cash_game_table_options,
    creation::tournament_table_options,
    creation::board,
    creation::match,
    actions::player_change_state,
    actions::sit,
};

}  // namespace

DIRECTOR_DESIGN_DEFINE_MANAGER_LIFE(game, registrations, joins);

manager::manager() noexcept {
    design::construct(*this, game::holds_scopes);
}

DIRECTOR_DESIGN_DEFINE_CREATION_HANDLERS(game);

// Unlike table_sit this is not noexcept: the exception for a player without a seat has to reach
// the caller, and noexcept would end the process instead.
void manager::table_player_change_state(db::table* table, db::player const* player,
                                        unsigned state) {
    design::table_player_change_state<game>(table, player, state);
}

void manager::table_sit(db::table* table, db::player const* player, unsigned unused) noexcept {
    design::table_sit<game>(table, player, unused);
}

}  // namespace seka::trinka_director
