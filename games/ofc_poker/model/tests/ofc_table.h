#pragma once

#include <memory>
#include <string>
#include <vector>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <pineapple_ledger/table_options.h>
#include <session/table_session.h>
#include <test_support/records_traces.h>

namespace ofc_poker::pineapple_ledger::testing {

// Open-face tables through the table session, which builds the open-face options on
// the creation events as the director does. Records call-trace entries.
class OfcTable : public test_support::RecordsTraces {
protected:
    void SetUp() override;
    void TearDown() override;

    // A cash-game table (or a tournament table) of product 1 with one seat per spec;
    // a seat with a player id of 0 is empty.
    vantorin::database::table* open_table(std::vector<session::seat_spec> const& seats,
                                          unsigned table_id = 1, bool is_tournament = false);
    // A table of `count` seats, each with a ready player (ids 11, 12, ...).
    vantorin::database::table* open_full_table(unsigned count, unsigned table_id = 1,
                                               bool is_tournament = false);

    table_options* options_of(vantorin::database::table const* table) const;
    vantorin::database::player* player(unsigned id);

    std::unique_ptr<session::table_session> m_session;
};

}  // namespace ofc_poker::pineapple_ledger::testing
