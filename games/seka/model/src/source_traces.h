#pragma once

#include <game_kit/trace.h>

// The call-trace marks of the model's sources, one per name they report under: kept
// here, since sources compiled in one batch cannot each define their own.
namespace seka::trinka_ledger {

inline constexpr games::kit::source_trace board_trace("board");
inline constexpr games::kit::source_trace match_trace("match");
inline constexpr games::kit::source_trace match_history_trace("match_history");
inline constexpr games::kit::source_trace step_trace("step");
inline constexpr games::kit::source_trace table_history_trace("table_history");

// The names of the sources that give them to the kit's trace functions themselves.
inline char const* const combination_source = "combination";
inline char const* const odds_calculator_source = "odds_calculator";

}  // namespace seka::trinka_ledger
