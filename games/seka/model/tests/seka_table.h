#pragma once

#include <memory>
#include <string>
#include <vector>

#include <database/kinds.h>
#include <session/table_session.h>
#include <test_support/records_traces.h>
#include <trinka_ledger/board.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/step.h>

namespace seka::trinka_ledger::testing {

// Registers "e_seka_step_request", "e_seka_step" and "e_seka_individual_step" with the
// argument types the seka director registers; a name registered already stays as it is.
void register_seka_step_events();

void raise_step(vantorin::database::table const* table, step const& raised);
void raise_individual_step(vantorin::database::table const* table,
                           vantorin::database::player const* player, step const& raised);

// A step of that type, acting seat and values.
step step_of(step::type type, std::vector<double> const& values = {}, unsigned acting = 0);
// The step's text form, as the hand history keeps it.
std::string text_of(step const& written);

// A table session standing in for the seka director: it registers the seka step events
// and builds the seka board, match and options on the creation events. Call-trace
// entries are recorded.
class SekaTable : public test_support::RecordsTraces {
protected:
    void SetUp() override;
    void TearDown() override;

    // A seka cash-game table (or one of another container) with those seats, three
    // cards in play, the full deck.
    vantorin::database::table* open_table(
        std::vector<session::seat_setup> const& seats, unsigned table_id = 1,
        session::container_kind container = session::container_kind::cash_game,
        session::game_type_setup game_type = {4, 0, 3, false});
    // "e_match_create" for the table: its new seka match.
    match* start_match(vantorin::database::table* table, int id = 1);

    static board* board_of(vantorin::database::table const* table);
    static match* match_of(vantorin::database::table const* table);

    std::unique_ptr<session::table_session> m_session;
};

}  // namespace seka::trinka_ledger::testing
