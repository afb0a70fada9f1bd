/*
 * Supplies the director tests with the bindings of the four directors, a two-player table setup
 * for a given product, and a count of matching trace entries.
 */
#include "directors.h"

#include <algorithm>

namespace director_tests {

std::vector<session::director_binding> all_directors() {
    return {poker::binding(), backgammon::binding(), seka::binding(), open_face::binding()};
}

session::table_setup table_of(unsigned product, unsigned table_id,
                              session::container_kind container) {
    // The first game type of each product, as the client's scripts number them.
    unsigned const game_types[] = {0, 10, 1, 11, 15};
    // Both arrays are indexed by the product number, so it must be 0 to 4: product 3 gets game
    // type 11 and item 2.
    unsigned const items[] = {0, 13, 15, 2, 3};
    session::table_setup setup;
    setup.product = product;
    setup.container = container;
    setup.table_id = table_id;
    setup.seats = {{11, true, 0, 100.0}, {12, true, 0, 100.0}};
    setup.game_type = {game_types[product], 0, items[product], false};
    return setup;
}

std::size_t count_of(std::vector<std::string> const& entries, std::string const& entry) {
    return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), entry));
}

}  // namespace director_tests
