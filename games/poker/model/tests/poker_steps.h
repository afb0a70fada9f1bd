#pragma once

#include <cstdint>
#include <vector>

#include <holdem_ledger/card.h>
#include <holdem_ledger/step.h>

namespace poker::holdem_ledger::testing {

// A step as the server sends one: its type, numbers, cards and acting seat, written
// as they stand, without the typed writers.
inline step make_step(step::type type, std::vector<double> const& values = {},
                      std::vector<card> const& cards = {}, std::uint32_t current_player = 0) {
    step made;
    made.set_type(type);
    for (double value : values) {
        made.add_value(value);
    }
    for (card const& added : cards) {
        made.add_card(added);
    }
    made.set_current_player(current_player);
    return made;
}

}  // namespace poker::holdem_ledger::testing
