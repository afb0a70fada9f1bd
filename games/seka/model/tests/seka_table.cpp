/*
 * Sets up a table session that builds seka matches and boards, and gives tests short ways to raise
 * step events and reach those objects. A test opens a table, starts a match on it, raises steps
 * and then looks at the board or match. The events are registered in SetUp, before a test body can
 * raise a step.
 */
#include "seka_table.h"

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <events/registration.h>
#include <trinka_ledger/table_category_options.h>
#include <trinka_ledger/table_options.h>

namespace seka::trinka_ledger::testing {

namespace {

using vantorin::database::player;
using vantorin::database::table;

}  // namespace

void register_seka_step_events() {
    events::manager::register_event<table const*, player const*, step>("e_seka_step_request");
    events::manager::register_event<table const*, step>("e_seka_step");
    events::manager::register_event<table const*, player const*, step>("e_seka_individual_step");
}

void raise_step(table const* on_table, step const& raised) {
    // The explicit types are the ones registered for this name, and the two places must change
    // together.
    events::utilities::raise<table const*, step>("e_seka_step", on_table, raised);
}

void raise_individual_step(table const* on_table, player const* acting_player, step const& raised) {
    events::utilities::raise<table const*, player const*, step>("e_seka_individual_step", on_table,
                                                                acting_player, raised);
}

step step_of(step::type type, std::vector<double> const& values, unsigned acting) {
    step made;
    made.set_type(type);
    *made.get_values() = values;
    made.set_current_player(acting);
    return made;
}

std::string text_of(step const& written) {
    return written.serialize(protocol::utilities::text).to_string();
}

void SekaTable::SetUp() {
    m_session = std::make_unique<session::table_session>();
    register_seka_step_events();
    // The 4 is the product that open_table puts into its setup; the two must agree for the table
    // to get the seka models.
    m_session->use_models(
        4, session::models_of<match, board, table_options, table_category_options>());
    // Recording is set up last and taken down first, so the session is built and destroyed outside
    // it.
    test_support::RecordsTraces::SetUp();
}

void SekaTable::TearDown() {
    test_support::RecordsTraces::TearDown();
    m_session.reset();
}

table* SekaTable::open_table(std::vector<session::seat_setup> const& seats, unsigned table_id,
                             session::container_kind container,
                             session::game_type_setup game_type) {
    session::table_setup setup;
    setup.product = 4;
    setup.container = container;
    setup.table_id = table_id;
    setup.seats = seats;
    setup.game_type = game_type;
    return m_session->open_table(setup);
}

match* SekaTable::start_match(table* on_table, int id) {
    // The cast yields null when the session's match is not a seka one, so callers can test for it.
    return dynamic_cast<match*>(m_session->start_match(on_table, id));
}

board* SekaTable::board_of(table const* on_table) {
    return dynamic_cast<board*>(on_table->get_board(0));
}

match* SekaTable::match_of(table const* on_table) {
    return dynamic_cast<match*>(on_table->get_match(0));
}

}  // namespace seka::trinka_ledger::testing
