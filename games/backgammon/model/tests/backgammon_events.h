#pragma once

#include <database/kinds.h>
#include <tavla_ledger/step.h>

// What the backgammon director will register and raise, stood in for by the tests.
namespace tavla_tests {

// Registers, once per process, the framework's events, "e_backgammon_step" (table const*,
// step) and "e_backgammon_table_create_request" (request, player const*), as the director
// does before any model object is built.
void register_events();

// Raises "e_backgammon_step" for the table, as the framework does with a server's step.
void raise_step(vantorin::database::table const* table, backgammon::tavla_ledger::step const& step);

}  // namespace tavla_tests
