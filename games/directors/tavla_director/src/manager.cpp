/*
 * Fits the backgammon models to the shared director code and adds two handlers of its own. The
 * game struct and the two event tables feed the macros that define the manager's life and creation
 * handlers. The two handlers written out below climb from their object through its owners to the
 * product, leave quietly when it is another game's, and record an entry when a link of that chain
 * is absent.
 */
#include <tavla_director/manager.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <director_design/creation.h>
#include <director_design/event_tables.h>
#include <director_design/manager_life.h>
#include <director_design/products.h>
#include <director_design/traces.h>
#include <globals/logger.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/step.h>
#include <tavla_ledger/table_category_options.h>
#include <tavla_ledger/table_options.h>
#include <tavla_ledger/user_cash_game_create_request_options.h>

namespace backgammon::tavla_director {
namespace {

namespace db = vantorin::database;
namespace design = director_design;
using design::register_as;
using design::registration_row;

struct game {
    static constexpr unsigned product = design::backgammon_product;
    // The constructor and the handlers pass this flag to the shared code. With true, the creation
    // tests expect one manager entry more per call than for a director without scopes.
    static constexpr bool holds_scopes = true;
    using match = tavla_ledger::match;
    using board = tavla_ledger::board;
    using table_options = tavla_ledger::table_options;
    using table_category_options = tavla_ledger::table_category_options;
};

using table_ref = db::table const*;
using player_ref = db::player const*;
using step = tavla_ledger::step;

// A row gives the argument types of one event, in order. The free-table answer, for example,
// repeats the product and player of its request and adds an object.
registration_row const registrations[] = {
    {"e_opponent_confirmation", &register_as<table_ref, player_ref, bool>},
    {"e_backgammon_step_request", &register_as<table_ref, player_ref, step>},
    {"e_backgammon_step", &register_as<table_ref, step>},
    {"e_backgammon_step_canceled", &register_as<table_ref, player_ref, step>},
    {"e_backgammon_table_create_request",
     &register_as<tavla_ledger::user_cash_game_create_request_options, player_ref>},
    {"e_free_table_request", &register_as<db::product const*, player_ref>},
    {"e_free_table", &register_as<db::product const*, player_ref, db::object>},
    {"e_backgammon_table_create_request_expected_cash_game_id", &register_as<player_ref, unsigned>},
};

using design::join_handler;
using creation = design::creation_joins<manager>;
// Priorities matter in the two rows written out. High lets listeners at normal priority read
// balances that are already settled when a match ends; low lets those listeners see a new cash
// game table before rearrangement is switched on.
design::join_row<manager> const joins[] = {
    creation::cash_game_table_options,
    creation::tournament_table_options,
    creation::table_category_options,
    creation::board,
    {"e_cash_game_table_create", events::manager::low,
     &join_handler<&manager::cash_game_table_create>},
    creation::match,
    {"e_match_delete", events::manager::high, &join_handler<&manager::match_delete>},
};

}  // namespace

DIRECTOR_DESIGN_DEFINE_MANAGER_LIFE(game, registrations, joins);

manager::manager() noexcept {
    // The constructor is noexcept, so an exception leaving it would end the process; the log call
    // therefore runs inside a guard.
    design::construct(*this, game::holds_scopes, [] {
        design::runs_without_throwing(
            "logging", [] { globals::logger->info("{} tavla_director ...", "manager"); });
    });
}

DIRECTOR_DESIGN_DEFINE_CREATION_HANDLERS(game);

void manager::cash_game_table_create(db::cash_game* cash, int id, std::string const&) noexcept {
    design::scope const running(game::holds_scopes, __LINE__, "cash_game_table_create");
    if (cash == nullptr) {
        design::record(__LINE__, "cash_game_table_create");
        return;
    }
    // A cash game is owned directly by its product, so one step up is enough here; a tournament
    // table needs two.
    db::object const* const product = cash->get_owner();
    if (product == nullptr) {
        design::record(__LINE__, "cash_game_table_create");
        return;
    }
    // Cash games of other products raise the same event, so this is an ordinary case and leaves no
    // entry.
    if (product->get_id() != game::product) {
        return;
    }
    // The event carries a signed id and the lookup takes an unsigned one, so a negative id would
    // turn into a very large number. A lookup that gives null is recorded and changes nothing.
    db::table* const created = cash->get_table(static_cast<unsigned>(id));
    if (created == nullptr) {
        design::record(__LINE__, "cash_game_table_create");
        return;
    }
    created->set_rearrangement(true);
}

// Each step holds a scope of its own until the handler returns, so a crash report
// taken inside shows how far it got.
void manager::match_delete(db::table* table, int) noexcept {
    design::scope const running(game::holds_scopes, __LINE__, "match_delete");
    if (table == nullptr) {
        design::record(__LINE__, "match_delete");
        return;
    }
    design::scope const kind_tested(game::holds_scopes, __LINE__, "match_delete");
    // Cash game tables leave here without an entry, and their balances stay as they were.
    if (!table->is_tournament_table()) {
        return;
    }
    design::scope const owners_found(game::holds_scopes, __LINE__, "match_delete");
    // The way up is table, tournament, product. Each link is tested before the next is read,
    // because either owner can be null.
    db::object const* const tournament = table->get_owner();
    if (tournament == nullptr) {
        design::record(__LINE__, "match_delete");
        return;
    }
    db::object const* const product = tournament->get_owner();
    if (product == nullptr) {
        design::record(__LINE__, "match_delete");
        return;
    }
    design::scope const product_read(game::holds_scopes, __LINE__, "match_delete");
    // An id of 0 is recorded but does not return here; the next test then leaves, as 0 is not the
    // backgammon product.
    if (product->get_id() == 0) {
        design::record(__LINE__, "match_delete");
    }
    design::scope const product_tested(game::holds_scopes, __LINE__, "match_delete");
    if (product->get_id() != game::product) {
        return;
    }
    design::scope const match_found(game::holds_scopes, __LINE__, "match_delete");
    // The cast gives null both when the table holds no match and when the match is of another
    // class, so one test covers both.
    auto const* const finished = dynamic_cast<tavla_ledger::match const*>(table->get_match(0));
    if (finished == nullptr) {
        design::record(__LINE__, "match_delete");
        return;
    }
    design::scope const balances_set(game::holds_scopes, __LINE__, "match_delete");
    unsigned const winner = finished->get_winner();
    // Seats are 1 and 2, so 3 - winner is the other seat: winner 2 gives seat 2 2.0 and seat 1
    // 0.0. With any other value both balances are left alone.
    if (winner == 1 || winner == 2) {
        table->set_balance(winner, 2.0);
        table->set_balance(3 - winner, 0.0);
    }
}

}  // namespace backgammon::tavla_director
