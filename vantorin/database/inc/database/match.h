#pragma once

#include <string>

#include <database/model_objects.h>
#include <globals/stack_tracer.h>

namespace vantorin::database {

// A game that replaces an existing one is recorded; the match frees the old game
// (whose destructor leaves its events), so no step reaches two games. Creations
// named "load" restore a game and do not count.
template <typename G>
G* match::create_game(unsigned id, std::string const& name) {
    if (get_game(0) != nullptr) {
        stack_tracer_utility::record_entry(__LINE__, "match", "create_game");
    }
    set_game(new G(this, id, name));
    if (name != "load") {
        increase_number_of_games();
    }
    return dynamic_cast<G*>(get_game(0));
}

}  // namespace vantorin::database
