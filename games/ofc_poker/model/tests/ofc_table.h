#pragma once

#include <memory>
#include <string>
#include <vector>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <pineapple_ledger/board.h>
#include <pineapple_ledger/game.h>
#include <pineapple_ledger/match.h>
#include <pineapple_ledger/step.h>
#include <pineapple_ledger/table_options.h>
#include <session/table_session.h>
#include <test_support/records_traces.h>

#include "steps.h"

namespace ofc_poker::pineapple_ledger::testing {

// Registers "e_ofc_poker_step" and "e_ofc_poker_individual_step" with the types the
// open-face director registers them with; a repeat keeps the first registration.
void register_step_events();

// Fires the two step events as the framework does.
void raise_step(vantorin::database::table const* table, step const& sent);
void raise_individual_step(vantorin::database::table const* table,
                           vantorin::database::player const* player, step const& sent);

// Open-face tables through the table session, which builds the open-face options,
// board and match on the creation events as the director does; the step events are
// registered as the director registers them. Records call-trace entries.
class OfcTable : public test_support::RecordsTraces {
protected:
    void SetUp() override;
    void TearDown() override;

    // A cash-game table (or a tournament table) of product 1 with one seat per setup;
    // a seat with a player id of 0 is empty.
    vantorin::database::table* open_table(std::vector<session::seat_setup> const& seats,
                                          unsigned table_id = 1, bool is_tournament = false);
    // A table of `count` seats, each with a ready player (ids 11, 12, ...).
    vantorin::database::table* open_full_table(unsigned count, unsigned table_id = 1,
                                               bool is_tournament = false);

    board* board_of(vantorin::database::table const* table) const;
    match* start_match(vantorin::database::table* table);
    game* start_game(vantorin::database::table* table, unsigned id = 1);
    table_options* options_of(vantorin::database::table const* table) const;
    vantorin::database::player* player(unsigned id);

    std::unique_ptr<session::table_session> m_session;
};

}  // namespace ofc_poker::pineapple_ledger::testing
