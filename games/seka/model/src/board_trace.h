#pragma once

#include <globals/stack_tracer.h>

namespace seka::trinka_ledger::detail {

// The board's call-trace entries, in its two sources, carry the file name "board".
inline void record_board_entry(int line, char const* function) {
    stack_tracer_utility::record_entry(line, "board", function);
}

}  // namespace seka::trinka_ledger::detail
