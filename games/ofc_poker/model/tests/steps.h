#pragma once

#include <vector>

#include <pineapple_ledger/step.h>

namespace ofc_poker::pineapple_ledger::testing {

// A step of that type for the acting seat, with those values.
inline step step_of(step::type type, unsigned player, std::vector<int> const& values = {}) {
    step made;
    made.set_type(type);
    made.set_current_player(player);
    *made.get_values() = values;
    return made;
}

}  // namespace ofc_poker::pineapple_ledger::testing
