#pragma once

#include <string>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/options.h>
#include <director_design/logging.h>
#include <director_design/traces.h>
#include <globals/stack_tracer.h>

// The creation handlers every director shares: on the common object model's
// creation events they build the game's match, board or options for objects of the
// director's own product, and hand them to their owner, which owns and frees them
// (a replaced match, board or options object is freed by the owner's setter).
//
// `Game` names what differs: `product` (its id), `holds_scopes` (each handler holds
// a scope entry while it runs) and the model classes `match`, `board`,
// `table_options` and `table_category_options`.
//
// No handler throws: a model constructor that throws is logged at critical level
// and the owner stays as it was. A missing argument or owner records its entry and
// the handler returns.
namespace director_design {

namespace db = vantorin::database;

namespace detail {

// The new object, or null after the critical line when its constructor threw.
template <typename Made, typename Build>
Made* build(char const* what, Build const& construct) noexcept {
    Made* made = nullptr;
    runs_without_throwing(what, [&] { made = construct(); });
    return made;
}

// The object's owner, or null after its entry.
inline db::object const* owner_of(db::object const* object, int line, char const* function) {
    db::object const* const owner = object->get_owner();
    if (owner == nullptr) {
        record(line, function);
    }
    return owner;
}

}  // namespace detail

template <typename Game>
void match_create(db::table* table, int id, std::string const& mode) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "match_create");
    if (table == nullptr) {
        record(__LINE__, "match_create");
        return;
    }
    if (table->get_product_id() != Game::product) {
        return;
    }
    if (table->get_match(0) != nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "vantorin/inc/database/table", "create_match");
    }
    auto* const made = detail::build<typename Game::match>("creating a match", [&] {
        return new typename Game::match(table, static_cast<unsigned>(id), mode);
    });
    if (made == nullptr) {
        return;
    }
    table->set_match(made);
    if (mode != "load") {
        table->increase_number_of_matches();
    }
}

template <typename Game>
void board_create(db::table* table, int id, std::string const& mode) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "board_create");
    if (table == nullptr) {
        record(__LINE__, "board_create");
        return;
    }
    if (table->get_product_id() != Game::product) {
        return;
    }
    if (table->get_board(0) != nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "vantorin/inc/database/table", "create_board");
    }
    auto* const made = detail::build<typename Game::board>("creating a board", [&] {
        return new typename Game::board(table, static_cast<unsigned>(id), mode);
    });
    if (made != nullptr) {
        table->set_board(made);
    }
}

namespace detail {

// The options of a cash game or a cyclone distributor: owner and id are the options
// object's owner's; options set before are replaced.
template <typename Game>
void give_table_options(db::container_options* options) {
    db::object* const owner = options->get_owner();
    if (owner == nullptr) {
        return;
    }
    auto* const made = build<typename Game::table_options>("creating table options", [&] {
        return new typename Game::table_options(owner, owner->get_id());
    });
    if (made != nullptr) {
        options->set_table_options(made);
    }
}

}  // namespace detail

template <typename Game>
void cash_game_table_options_create(db::cash_game* cash) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "cash_game_table_options_create");
    if (cash == nullptr) {
        record(__LINE__, "cash_game_table_options_create");
        return;
    }
    db::object const* const product =
        detail::owner_of(cash, __LINE__, "cash_game_table_options_create");
    if (product == nullptr || product->get_id() != Game::product) {
        return;
    }
    detail::give_table_options<Game>(cash->get_cash_game_options());
}

template <typename Game>
void cyclone_table_options_create(db::cyclone_distributor* cyclone) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "cyclone_table_options_create");
    if (cyclone == nullptr) {
        record(__LINE__, "cyclone_table_options_create");
        return;
    }
    db::object const* const product =
        detail::owner_of(cyclone, __LINE__, "cyclone_table_options_create");
    if (product == nullptr) {
        return;
    }
    if (product->get_id() == 0) {
        record(__LINE__, "cyclone_table_options_create");
        return;
    }
    if (product->get_id() != Game::product) {
        return;
    }
    detail::give_table_options<Game>(cyclone->get_cyclone_options());
}

// The new options go at the end of the tournament's list whatever the index, and
// become its current options.
template <typename Game>
void tournament_table_options_create(db::tournament* tournament, int index,
                                     std::string const&) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "tournament_table_options_create");
    if (tournament == nullptr) {
        record(__LINE__, "tournament_table_options_create");
        return;
    }
    db::object const* const product =
        detail::owner_of(tournament, __LINE__, "tournament_table_options_create");
    if (product == nullptr) {
        return;
    }
    if (product->get_id() == 0) {
        record(__LINE__, "tournament_table_options_create");
        return;
    }
    if (product->get_id() != Game::product) {
        return;
    }
    db::tournament_options* const options = tournament->get_tournament_options();
    if (options->get_table_options(index) != nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "vantorin/inc/database/tournament_options",
                                           "create_table_options");
    }
    auto* const made = detail::build<typename Game::table_options>("creating table options", [&] {
        return new typename Game::table_options(options->get_owner(), static_cast<unsigned>(index));
    });
    if (made != nullptr) {
        options->add_table_options(made);
        options->set_current_index(options->get_size() - 1);
    }
}

template <typename Game>
void table_category_options_create(db::table_category* category, int index,
                                   std::string const&) noexcept {
    scope const running(Game::holds_scopes, __LINE__, "table_category_options_create");
    if (category == nullptr) {
        record(__LINE__, "table_category_options_create");
        return;
    }
    db::object const* const owner =
        detail::owner_of(category, __LINE__, "table_category_options_create");
    if (owner == nullptr) {
        return;
    }
    db::object const* const product =
        detail::owner_of(owner, __LINE__, "table_category_options_create");
    if (product == nullptr || product->get_id() != Game::product) {
        return;
    }
    if (category->get_table_category_options(index) != nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "vantorin/inc/database/table_category",
                                           "create_table_category_options");
    }
    auto* const made =
        detail::build<typename Game::table_category_options>("creating category options", [&] {
            return new
                typename Game::table_category_options(category, static_cast<unsigned>(index));
        });
    if (made != nullptr) {
        category->add_table_category_options(made);
        category->set_current_index(category->get_size() - 1);
    }
}

}  // namespace director_design

// Defines, in a director's manager.cpp inside its namespace, the handlers of
// DIRECTOR_DESIGN_CREATION_HANDLERS over the director's `Game`.
#define DIRECTOR_DESIGN_DEFINE_CREATION_HANDLERS(Game)                                           \
    void manager::cash_game_table_options_create(vantorin::database::cash_game* cash) noexcept { \
        director_design::cash_game_table_options_create<Game>(cash);                             \
    }                                                                                            \
    void manager::tournament_table_options_create(vantorin::database::tournament* tournament,    \
                                                  int index, std::string const& mode) noexcept { \
        director_design::tournament_table_options_create<Game>(tournament, index, mode);         \
    }                                                                                            \
    void manager::table_category_options_create(vantorin::database::table_category* category,    \
                                                int index, std::string const& mode) noexcept {   \
        director_design::table_category_options_create<Game>(category, index, mode);             \
    }                                                                                            \
    void manager::board_create(vantorin::database::table* table, int id,                         \
                               std::string const& mode) noexcept {                               \
        director_design::board_create<Game>(table, id, mode);                                    \
    }                                                                                            \
    void manager::match_create(vantorin::database::table* table, int id,                         \
                               std::string const& mode) noexcept {                               \
        director_design::match_create<Game>(table, id, mode);                                    \
    }
