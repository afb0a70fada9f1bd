/*
 * Loads the director libraries, binds them to one table session and opens tables ready for a hand.
 * The constructor binds the directors first, since open() needs one of them to connect the table's
 * slave; restart() then gives an open table a new match for each further hand.
 */
#include "road_tables.h"

#include <filesystem>

#include <globals/exception.h>
#include <gui/table_script.h>

#include "hands.h"

namespace road_bench {
namespace {

struct product_director {
    unsigned product;
    char const* library;
};
product_director const directors[] = {
    {3, "holdem_director"},
    {2, "tavla_director"},
    {4, "trinka_director"},
    {1, "pineapple_director"},
};

constexpr unsigned seka_product = 4;

}  // namespace

bound_session::bound_session() {
    for (product_director const& director : directors) {
        session::director_binding const bound =
            session::load_director(director.library, director_folder());
        m_tables.bind(bound);
        m_directors.emplace_back(director.product, bound);
    }
}

// The reference points into m_directors, which only the constructor fills, so it stays valid as
// long as this object lives. A product that is not in the list throws.
session::director_binding const& bound_session::director_of(unsigned product) const {
    for (auto const& [of, director] : m_directors) {
        if (of == product) {
            return director;
        }
    }
    throw globals::exception("no director for the product");
}

vantorin::database::table* bound_session::open(unsigned product, unsigned table_id) {
    session::table_setup setup;
    setup.product = product;
    setup.table_id = table_id;
    setup.seats = {{41, true, 0, 100.0}, {42, true, 0, 100.0}, {43, true, 0, 100.0}};
    unsigned const game_type = product == seka_product ? 15 : 11;
    if (!frontend::gui::find_game_type(product, game_type, setup.game_type)) {
        throw globals::exception("no game type for the product");
    }
    vantorin::database::table* const table = m_tables.open_table(setup);
    // The match and the board data are in place before the slave is connected.
    restart(table, product);
    m_tables.connect(director_of(product), "table_" + std::to_string(table_id));
    return table;
}

void bound_session::restart(vantorin::database::table* table, unsigned product) {
    m_tables.start_match(table, 1);
    if (product != seka_product) {
        m_tables.start_game(table, 1);
    }
    // A refused update throws here, so no hand is played on a table that did not take its seats
    // and pots.
    if (!m_tables.update_board(table, globals::byte_array(board_data()))) {
        throw globals::exception("the board refused its data");
    }
}

// The link gives the program's own path whatever the working directory is; read_symlink throws if
// it cannot be read.
std::string director_folder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::vector<globals::byte_array> as_bytes(std::vector<std::string> const& commands) {
    std::vector<globals::byte_array> made;
    for (std::string const& command : commands) {
        made.emplace_back(command);
    }
    return made;
}

}  // namespace road_bench
