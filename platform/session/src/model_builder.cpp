/*
 * Answers the framework's creation events by calling the functions registered for a product and
 * giving the new object to its owner. Each handler climbs from the event's object to its product,
 * looks up that product's models and does nothing when there are none, so it can run beside
 * directors that serve other products. The owner chain therefore has to be complete before an
 * event is raised.
 */
#include "model_builder.h"

#include <utility>

#include <events/manager.h>
#include <globals/int_to_type.h>

namespace session {
namespace {

namespace db = vantorin::database;
using events::manager;
using one = manager::event_type_coordinator<quillon::generic::int_to_type<1>>;
using three = manager::event_type_coordinator<quillon::generic::int_to_type<3>>;

// The constructor joins these by position and the destructor leaves them by name, so a name added
// here needs a join there as well.
char const* const joined_events[] = {
    "e_cash_game_table_options_create",
    "e_cyclone_table_options_create",
    "e_tournament_table_options_create",
    "e_table_category_options_create",
    "e_match_create",
    "e_board_create",
};

db::object const* owner_of(db::object const* object) {
    return object != nullptr ? object->get_owner() : nullptr;
}

// As the directors build a container's options: owner and id are the options
// object's owner's.
void give_table_options(game_models const* models, db::container_options* options) {
    // An empty function leaves the options unset, which create_options in table_session.cpp
    // notices and fills with base options.
    if (models != nullptr && models->table_options) {
        db::object* const owner = options->get_owner();
        options->set_table_options(models->table_options(owner, owner->get_id()));
    }
}

}  // namespace

table_session::model_builder::model_builder() {
    using builder = table_session::model_builder;
    // The first two events carry one argument and the other four carry three, which decides the
    // coordinator each is joined through.
    manager::join(one(joined_events[0]), &builder::cash_game_table_options_create, this,
                  manager::normal);
    manager::join(one(joined_events[1]), &builder::cyclone_table_options_create, this,
                  manager::normal);
    manager::join(three(joined_events[2]), &builder::tournament_table_options_create, this,
                  manager::normal);
    manager::join(three(joined_events[3]), &builder::table_category_options_create, this,
                  manager::normal);
    manager::join(three(joined_events[4]), &builder::match_create, this, manager::normal);
    manager::join(three(joined_events[5]), &builder::board_create, this, manager::normal);
}

table_session::model_builder::~model_builder() {
    for (char const* name : joined_events) {
        manager::m_event_wrappers_map.at(name).at(manager::normal)->leave(this);
    }
}

void table_session::model_builder::set(unsigned product, game_models models) {
    // A second call for the same product replaces all its models, including functions the new set
    // leaves empty.
    m_models[product] = std::move(models);
}

game_models const* table_session::model_builder::models_for(db::object const* product) const {
    if (product == nullptr) {
        return nullptr;
    }
    auto const found = m_models.find(product->get_id());
    return found != m_models.end() ? &found->second : nullptr;
}

void table_session::model_builder::cash_game_table_options_create(db::cash_game* cash) {
    if (cash != nullptr) {
        give_table_options(models_for(owner_of(cash)), cash->get_cash_game_options());
    }
}

void table_session::model_builder::cyclone_table_options_create(db::cyclone_distributor* cyclone) {
    if (cyclone != nullptr) {
        give_table_options(models_for(owner_of(cyclone)), cyclone->get_cyclone_options());
    }
}

void table_session::model_builder::tournament_table_options_create(db::tournament* tournament,
                                                                   int index, std::string const&) {
    // A null tournament has no owner and so yields no models, which keeps the dereferences below
    // from being reached.
    game_models const* const models = models_for(owner_of(tournament));
    if (models != nullptr && models->table_options) {
        db::tournament_options* const options = tournament->get_tournament_options();
        options->add_table_options(
            models->table_options(options->get_owner(), static_cast<unsigned>(index)));
        // The new options go to the end of the list and become current: with one entry already
        // there, the size grows to 2 and the index becomes 1.
        options->set_current_index(options->get_size() - 1);
    }
}

void table_session::model_builder::table_category_options_create(db::table_category* category,
                                                                 int index, std::string const&) {
    // Two steps up, because a category hangs below a category owner, and that one below the
    // product.
    game_models const* const models = models_for(owner_of(owner_of(category)));
    if (models != nullptr && models->table_category_options) {
        category->add_table_category_options(
            models->table_category_options(category, static_cast<unsigned>(index)));
        category->set_current_index(category->get_size() - 1);
    }
}

void table_session::model_builder::match_create(db::table* table, int id, std::string const& mode) {
    // Table, container, product: the second owner is the one whose id selects the models.
    game_models const* const models = models_for(owner_of(owner_of(table)));
    if (models != nullptr && models->match) {
        table->set_match(models->match(table, static_cast<unsigned>(id), mode));
        // A match made in "load" mode does not raise the table's count of matches; the session's
        // default mode "new" does.
        if (mode != "load") {
            table->increase_number_of_matches();
        }
    }
}

void table_session::model_builder::board_create(db::table* table, int id, std::string const& mode) {
    game_models const* const models = models_for(owner_of(owner_of(table)));
    if (models != nullptr && models->board) {
        table->set_board(models->board(table, static_cast<unsigned>(id), mode));
    }
}

}  // namespace session
