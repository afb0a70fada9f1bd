#pragma once

#include <vector>

#include <database/kinds.h>
#include <database/seat.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/table_options.h>
#include <session/table_session.h>

#include "poker_events.h"

namespace poker::holdem_ledger::testing {

// A table session in which poker's match, board and options are built on the creation
// events as the director builds them, with the poker step events registered as the
// director registers them. Tables open with their seats: seat_setup{player id, is ready,
// state, balance}.
class poker_session {
public:
    poker_session() {
        register_poker_events();
        tables.use_models(
            3, session::models_of<match, board, table_options, table_category_options>());
    }

    vantorin::database::table* open(
        std::vector<session::seat_setup> const& seats,
        session::container_kind container = session::container_kind::cash_game,
        session::game_type_setup const& type = {}) {
        session::table_setup setup;
        setup.container = container;
        setup.container_id = ++m_containers;
        setup.table_id = ++m_tables;
        setup.seats = seats;
        setup.game_type = type;
        return tables.open_table(setup);
    }

    // The table's new poker match.
    match* start(vantorin::database::table* table, int id = 1, char const* mode = "new") {
        return dynamic_cast<match*>(tables.start_match(table, id, mode));
    }

    vantorin::database::player* player(unsigned id) { return tables.get_player(id); }

    static board* board_of(vantorin::database::table const* table) {
        return dynamic_cast<board*>(table->get_board(0));
    }

    session::table_session tables;

private:
    unsigned m_containers = 0;
    unsigned m_tables = 0;
};

// Six seats with players 1 to 6, ready and playing, balances 100 to 600.
inline std::vector<session::seat_setup> six_players() {
    std::vector<session::seat_setup> seats;
    for (unsigned id = 1; id <= 6; ++id) {
        seats.push_back({id, true, 0, 100.0 * id});
    }
    return seats;
}

}  // namespace poker::holdem_ledger::testing
