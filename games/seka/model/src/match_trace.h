#pragma once

#include <globals/stack_tracer.h>

namespace seka::trinka_ledger::detail {

// The match's call-trace entries, in its two sources, carry the file name "match".
inline void record_match_entry(int line, char const* function) {
    stack_tracer_utility::record_entry(line, "match", function);
}

}  // namespace seka::trinka_ledger::detail
