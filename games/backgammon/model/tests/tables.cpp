/*
 * Opens the backgammon tables that the tests play on and gives typed access to their objects. A
 * table_choice is turned into a session setup, and the constructor picks the model classes from
 * the same choice before opening the table.
 */
#include "tables.h"

#include <utility>

#include <globals/byte_array.h>
#include <tavla_ledger/table_category_options.h>

#include "backgammon_events.h"

namespace tavla_tests {

table_choice whole_model(std::vector<session::seat_setup> seats) {
    table_choice choice;
    choice.seats = std::move(seats);
    choice.is_whole_model = true;
    return choice;
}

namespace tavla = backgammon::tavla_ledger;

// The product 2 is the one the constructor registers models for; the two have to agree.
session::table_setup backgammon_setup(table_choice const& choice) {
    session::table_setup setup;
    setup.product = 2;
    setup.table_id = choice.table_id;
    setup.seats = choice.seats;
    setup.game_type = {choice.game_type_id, 0, choice.checkers_per_side, false};
    setup.initialize_board = false;
    return setup;
}

backgammon_table::backgammon_table(unsigned game_type_id, unsigned checkers_per_side)
    : backgammon_table(table_choice{game_type_id, checkers_per_side}) {}

backgammon_table::backgammon_table(table_choice const& choice) {
    // The session builds its objects on creation events, so events and models must be in place
    // before open_table.
    register_events();
    if (choice.is_whole_model) {
        m_session.use_models(2, session::models_of<tavla::match, tavla::board, tavla::table_options,
                                                   tavla::table_category_options>());
    } else {
        m_session.use_models(2, session::models_of<void, tavla::board, void>());
    }
    m_table = m_session.open_table(backgammon_setup(choice));
}

backgammon_table::~backgammon_table() = default;

tavla::board& backgammon_table::get_board() const {
    return dynamic_cast<tavla::board&>(*m_table->get_board(0));
}

// Gives null if the options are of another class, whereas the reference casts for board and match
// throw.
tavla::table_options* backgammon_table::get_options() const {
    return dynamic_cast<tavla::table_options*>(m_table->get_table_options(0));
}

tavla::match& backgammon_table::start_match(int id, std::string const& mode) {
    return dynamic_cast<tavla::match&>(*m_session.start_match(m_table, id, mode));
}

// Places 0 to 27 include the ends and the bars. Empty places are left out, so a test can compare
// with a map of the occupied ones alone.
position side_on(backgammon::tavla_ledger::board const& played,
                 backgammon::tavla_ledger::board::checker_type side) {
    position found;
    for (unsigned place = 0; place < 28; ++place) {
        if (unsigned const count = played.get_number_of_checkers_in_point(side, place)) {
            found[place] = count;
        }
    }
    return found;
}

bool backgammon_table::update_options(char const* json) {
    globals::byte_array bytes(json, -1);
    return m_table->get_table_options(0)->deserialize(bytes);
}

}  // namespace tavla_tests
