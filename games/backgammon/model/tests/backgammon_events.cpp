/*
 * Registers the events the model tests rely on and raises a step for a table; register_events has
 * to run before raise_step.
 */
#include "backgammon_events.h"

#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <events/registration.h>
#include <tavla_ledger/user_cash_game_create_request_options.h>

namespace tavla_tests {

void register_events() {
    // A static local is initialised once, even with several threads, so later calls register
    // nothing again.
    static bool const is_registered = [] {
        vantorin::database::register_framework_events();
        events::manager::register_event<vantorin::database::table const*,
                                        backgammon::tavla_ledger::step>("e_backgammon_step");
        events::manager::register_event<
            backgammon::tavla_ledger::user_cash_game_create_request_options,
            vantorin::database::player const*>("e_backgammon_table_create_request");
        return true;
    }();
    (void)is_registered;
}

void raise_step(vantorin::database::table const* table,
                backgammon::tavla_ledger::step const& step) {
    // The types are spelled out to match the registration exactly, the const of the table pointer
    // included.
    events::utilities::raise<vantorin::database::table const*, backgammon::tavla_ledger::step>(
        "e_backgammon_step", table, step);
}

}  // namespace tavla_tests
