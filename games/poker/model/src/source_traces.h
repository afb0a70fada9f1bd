#pragma once

#include <game_kit/trace.h>

// The call-trace marks of the model's sources, one per name they report under: kept
// here, since sources compiled in one batch cannot each define their own.
namespace poker::holdem_ledger {

inline constexpr games::kit::source_trace step_trace("step");
inline constexpr games::kit::source_trace combination_trace("games/poker/model/src/combination");
inline constexpr games::kit::source_trace combination_badugi_trace(
    "games/poker/model/src/combination_badugi");
inline constexpr games::kit::source_trace odds_calculator_trace(
    "games/poker/model/src/odds_calculator");

// The names of the sources that give them to the kit's trace functions themselves.
inline char const* const board_source = "board";
inline char const* const combination_cost_storage_source =
    "games/poker/model/src/combination_cost_storage";
inline char const* const game_source = "game";
inline char const* const match_history_source = "match_history";
inline char const* const match_source = "match";
inline char const* const odds_calculator_thread_pool_source =
    "games/poker/model/src/odds_calculator_thread_pool";
inline char const* const odds_calculator_thread_source =
    "games/poker/model/src/odds_calculator_thread";
inline char const* const odds_enumeration_source = "games/poker/model/src/odds_enumeration";
inline char const* const table_history_source = "table_history";

}  // namespace poker::holdem_ledger
