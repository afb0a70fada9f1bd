/*
 * Builds the common ground for these tests: a session with the game's models, helpers that open
 * tables and start matches and games, and functions that raise step events. A test goes from
 * open_table or open_full_table to start_match and then start_game. These helpers discard the
 * trace entries made on the way, so a test sees just those of its own calls.
 */
#include "ofc_table.h"

#include <events/registration.h>

namespace ofc_poker::pineapple_ledger::testing {

namespace db = vantorin::database;

void register_step_events() {
    events::manager::register_event<db::table const*, step>("e_ofc_poker_step");
    events::manager::register_event<db::table const*, db::player const*, step>(
        "e_ofc_poker_individual_step");
}

void raise_step(db::table const* table, step const& sent) {
    // The type arguments repeat the list the event was registered with.
    events::utilities::raise<db::table const*, step>("e_ofc_poker_step", table, sent);
}

void raise_individual_step(db::table const* table, db::player const* player, step const& sent) {
    events::utilities::raise<db::table const*, db::player const*, step>(
        "e_ofc_poker_individual_step", table, player, sent);
}

void OfcTable::SetUp() {
    m_session = std::make_unique<session::table_session>();
    register_step_events();
    m_session->use_models(
        1, session::models_of<match, board, table_options, table_category_options>());
    // Tracing is set up after the session and taken down before it, so the session outlives it.
    RecordsTraces::SetUp();
}

void OfcTable::TearDown() {
    RecordsTraces::TearDown();
    m_session.reset();
}

db::table* OfcTable::open_table(std::vector<session::seat_setup> const& seats, unsigned table_id,
                                bool is_tournament) {
    session::table_setup setup;
    // The product that SetUp registered the models for.
    setup.product = 1;
    setup.container =
        is_tournament ? session::container_kind::tournament : session::container_kind::cash_game;
    // A container per table: the tables of a container share its options, seats among
    // them, and these tests open tables of other seats side by side.
    setup.container_id = table_id;
    setup.table_id = table_id;
    setup.seats = seats;
    db::table* const table = m_session->open_table(setup);
    take_entries();
    return table;
}

db::table* OfcTable::open_full_table(unsigned count, unsigned table_id, bool is_tournament) {
    std::vector<session::seat_setup> seats(count);
    for (unsigned index = 0; index < count; ++index) {
        // Seat n holds player 10 + n, which tests rely on when they ask for player(11).
        seats[index].player_id = 11 + index;
    }
    return open_table(seats, table_id, is_tournament);
}

board* OfcTable::board_of(db::table const* table) const {
    return dynamic_cast<board*>(table->get_board(0));
}

match* OfcTable::start_match(db::table* table) {
    // A null result or a match of another type comes out of the cast as null, which a test can
    // assert on.
    auto* const started = dynamic_cast<match*>(m_session->start_match(table, 1));
    take_entries();
    return started;
}

game* OfcTable::start_game(db::table* table, unsigned id) {
    auto* const started = dynamic_cast<game*>(m_session->start_game(table, id));
    take_entries();
    return started;
}

table_options* OfcTable::options_of(db::table const* table) const {
    return dynamic_cast<table_options*>(table->get_table_options(0));
}

db::player* OfcTable::player(unsigned id) {
    return m_session->get_player(id);
}

}  // namespace ofc_poker::pineapple_ledger::testing
