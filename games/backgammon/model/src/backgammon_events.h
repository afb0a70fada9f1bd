#pragma once

namespace backgammon::tavla_ledger::detail {

// The names of the events the backgammon model joins or raises.
inline char const* const step_event = "e_backgammon_step";
inline char const* const private_update_event = "e_board_private_update";
inline char const* const game_create_event = "e_game_create";
inline char const* const game_delete_event = "e_game_delete";
inline char const* const match_delete_event = "e_match_delete";

}  // namespace backgammon::tavla_ledger::detail
