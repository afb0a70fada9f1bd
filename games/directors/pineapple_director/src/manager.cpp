/*
 * Fits the open-face models to the shared director code. The game struct names the product and its
 * model classes, and the macros turn it, with the two tables of events, into the manager's life
 * and its creation handlers. A new event or handler therefore starts with a row here.
 */
#include <pineapple_director/manager.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <director_design/creation.h>
#include <director_design/event_tables.h>
#include <director_design/manager_life.h>
#include <director_design/products.h>
#include <pineapple_ledger/board.h>
#include <pineapple_ledger/match.h>
#include <pineapple_ledger/step.h>
#include <pineapple_ledger/table_options.h>

namespace ofc_poker::pineapple_director {
namespace {

namespace db = vantorin::database;
namespace design = director_design;
using design::register_as;

struct game {
    static constexpr unsigned product = design::open_face_product;
    static constexpr bool holds_scopes = false;
    using match = pineapple_ledger::match;
    using board = pineapple_ledger::board;
    using table_options = pineapple_ledger::table_options;
    using table_category_options = pineapple_ledger::table_category_options;
};

using table_ref = db::table const*;
using player_ref = db::player const*;
using step = pineapple_ledger::step;

// The request and the individual step name a player beside the table, while the plain step goes
// without one. Binding allows the two names without "request" as commands.
design::registration_row const registrations[] = {
    {"e_ofc_poker_step_request", &register_as<table_ref, player_ref, step>},
    {"e_ofc_poker_step", &register_as<table_ref, step>},
    {"e_ofc_poker_individual_step", &register_as<table_ref, player_ref, step>},
};

using creation = design::creation_joins<manager>;
// Cyclone options have no row, so a cyclone table of this product keeps the base options it was
// opened with.
design::join_row<manager> const joins[] = {
    creation::cash_game_table_options,
    creation::tournament_table_options,
    creation::table_category_options,
    creation::board,
    creation::match,
};

}  // namespace

DIRECTOR_DESIGN_DEFINE_MANAGER_LIFE(game, registrations, joins);

manager::manager() noexcept {
    design::construct(*this, game::holds_scopes);
}

DIRECTOR_DESIGN_DEFINE_CREATION_HANDLERS(game);

}  // namespace ofc_poker::pineapple_director
