#pragma once

namespace vantorin::database {

// Registers the framework's own events, with the argument types that their listeners
// in the game libraries take: the creation events of options, tables, boards,
// matches and games, "e_table_sit", "e_table_player_change_state",
// "e_board_private_update", "e_handle_command", "e_connected" and "e_connecting".
// A name already registered keeps its registration.
void register_framework_events();

}  // namespace vantorin::database
