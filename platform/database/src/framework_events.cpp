/*
 * Registers the library's events with the events manager, tying each event name to the argument
 * types it carries. One-argument events go through register_unary_event and the others through
 * manager::register_event. Events with the same types share one shape: e_board_create and
 * e_match_create both carry a table*, an int and a string, so the name alone tells them apart.
 */
#include <database/framework_events.h>

#include <string>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <events/registration.h>
#include <globals/byte_array.h>

namespace vantorin::database {

// Argument types must match an instantiated shape exactly, const included: table*, player const*,
// unsigned is a different shape from one with player*.
void register_framework_events() {
    using events::manager;
    using events::utilities::register_unary_event;

    register_unary_event<cash_game*>("e_cash_game_table_options_create");
    register_unary_event<cyclone_distributor*>("e_cyclone_table_options_create");
    manager::register_event<tournament*, int, std::string>("e_tournament_table_options_create");
    manager::register_event<table_category*, int, std::string>("e_table_category_options_create");
    manager::register_event<cash_game*, int, std::string>("e_cash_game_table_create");
    manager::register_event<table*, int, std::string>("e_board_create");
    manager::register_event<table*, int, std::string>("e_match_create");
    manager::register_event<table*, int>("e_match_delete");
    manager::register_event<match*, unsigned, std::string>("e_game_create");
    manager::register_event<match*, unsigned>("e_game_delete");
    manager::register_event<table*, player const*, unsigned>("e_table_sit");
    manager::register_event<table*, player const*, unsigned>("e_table_player_change_state");
    register_unary_event<board const*>("e_board_private_update");
    manager::register_event<std::string, globals::byte_array>("e_handle_command");
    manager::register_event<void*, std::string>("e_connected");
    manager::register_event<void*, std::string>("e_connecting");
}

}  // namespace vantorin::database
