#pragma once

#include <vector>

#include <tavla_ledger/step.h>

namespace tavla_tests {

// A step of that acting player, type and values, built as the server's would be read.
inline backgammon::tavla_ledger::step make_step(unsigned player, int type,
                                                std::vector<int> const& values) {
    backgammon::tavla_ledger::step made;
    made.set_current_player(player);
    made.set_type(static_cast<backgammon::tavla_ledger::step::type>(type));
    for (int const value : values) {
        made.add_value(value);
    }
    return made;
}

}  // namespace tavla_tests
