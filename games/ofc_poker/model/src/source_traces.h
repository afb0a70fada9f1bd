#pragma once

#include <game_kit/trace.h>

// The call-trace marks of the model's sources, one per name they report under: kept
// here, since sources compiled in one batch cannot each define their own.
namespace ofc_poker::pineapple_ledger {

inline constexpr games::kit::source_trace board_trace("board");
inline constexpr games::kit::source_trace game_trace("game");
inline constexpr games::kit::source_trace match_trace("match");
inline constexpr games::kit::source_trace step_trace("step");

}  // namespace ofc_poker::pineapple_ledger
