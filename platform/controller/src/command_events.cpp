/*
 * Holds the list of event names a command may raise, each with the set of products it is allowed
 * for. One static map is shared by registration, both lookups and the clearing call, so a name has
 * to be registered before a lookup can accept it.
 */
#include <controller/command_events.h>

#include <map>
#include <set>

#include <globals/stack_tracer.h>

namespace vantorin::controller {
namespace {

// Each allowed name with the products it is allowed for (every_product for all).
std::map<std::string, std::set<unsigned>>& allowed() {
    static std::map<std::string, std::set<unsigned>> names;
    return names;
}

// What the framework raises itself as objects and connections come and go.
bool is_framework_event(std::string const& name) {
    static std::set<std::string> const framework = {
        "e_cash_game_table_options_create",
        "e_cyclone_table_options_create",
        "e_tournament_table_options_create",
        "e_table_category_options_create",
        "e_cash_game_table_create",
        "e_board_create",
        "e_match_create",
        "e_match_delete",
        "e_game_create",
        "e_game_delete",
        "e_board_private_update",
        "e_handle_command",
        "e_connected",
        "e_connecting",
    };
    return framework.count(name) != 0;
}

}  // namespace

void allow_command_event(std::string const& name, unsigned product) {
    // An empty or framework name is recorded and dropped without a throw, so the caller learns of
    // it only through later lookups.
    if (name.empty() || is_framework_event(name)) {
        stack_tracer_utility::record_entry(__LINE__, "controller/src/command_events",
                                           "allow_command_event");
        return;
    }
    // Calls add up: product 3, then 5, leaves {3, 5}, and a repeat changes nothing.
    allowed()[name].insert(product);
}

bool is_command_event(std::string const& name, unsigned product) {
    // find() adds no entry; operator[] would, and the lookup by name alone would then accept the
    // name.
    auto const found = allowed().find(name);
    return found != allowed().end() &&
           (found->second.count(every_product) != 0 || found->second.count(product) != 0);
}

bool is_command_event(std::string const& name) {
    return allowed().count(name) != 0;
}

void forget_command_events() {
    allowed().clear();
}

}  // namespace vantorin::controller
