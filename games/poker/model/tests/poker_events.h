#pragma once

#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <events/registration.h>
#include <holdem_ledger/step.h>

// The poker director's step events, registered as the director will register them
// (the table filters, a const pointer; the player a const pointer), and raised as the
// framework raises them. The registry never forgets a name: once registered here, an
// event stays registered for the whole test program.
namespace poker::holdem_ledger::testing {

inline void register_poker_step_event() {
    events::manager::register_event<vantorin::database::table const*, step>("e_poker_step");
}

inline void register_poker_individual_step_event() {
    events::manager::register_event<vantorin::database::table const*,
                                    vantorin::database::player const*, step>(
        "e_poker_individual_step");
}

inline void register_poker_run_it_twice_event() {
    events::manager::register_event<vantorin::database::table const*,
                                    vantorin::database::player const*, bool>(
        "e_poker_run_it_twice");
}

inline void register_poker_events() {
    register_poker_step_event();
    register_poker_individual_step_event();
    register_poker_run_it_twice_event();
}

inline void raise_step(vantorin::database::table const* table, step const& raised) {
    events::utilities::raise<vantorin::database::table const*, step>("e_poker_step", table, raised);
}

inline void raise_individual_step(vantorin::database::table const* table,
                                  vantorin::database::player const* player, step const& raised) {
    events::utilities::raise<vantorin::database::table const*, vantorin::database::player const*,
                             step>("e_poker_individual_step", table, player, raised);
}

inline void raise_run_it_twice(vantorin::database::table const* table,
                               vantorin::database::player const* player, bool value) {
    events::utilities::raise<vantorin::database::table const*, vantorin::database::player const*,
                             bool>("e_poker_run_it_twice", table, player, value);
}

}  // namespace poker::holdem_ledger::testing
