#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <controller/slave_core.h>
#include <database/kinds.h>
#include <events/manager.h>
#include <network/manager.h>
#include <session/table_session.h>

#include "directors.h"

namespace {

// Every listener joined anywhere in the registry.
std::int64_t joins() {
    std::int64_t total = 0;
    for (auto const& [name, wrappers] : events::manager::m_event_wrappers_map) {
        for (events::base_wrapper const* wrapper : wrappers) {
            total += wrapper != nullptr ? wrapper->get_number_of_joins() : 0;
        }
    }
    return total;
}

}  // namespace

// A client opens and ends tables for as long as it runs: what each table's slave
// subscribed and joined ends with it, so the records stay those of the open
// tables, however many came before. Each table is checked as it ends, so a few
// hundred tables of every product show it as well as any larger number.
TEST(Connections, TablesOpenedAndEndedLeaveNoSubscriptionBehind) {
    constexpr unsigned table_count = 400;
    network::manager::clear_subscriptions();
    session::table_session tables;
    std::vector<session::director_binding> const directors = director_tests::all_directors();
    for (session::director_binding const& director : directors) {
        tables.bind(director);
    }
    std::int64_t const joined_before = joins();
    unsigned const products[] = {3, 2, 4, 1};  // the directors' own, in their order
    std::size_t most_held = 0;
    for (unsigned id = 1; id <= table_count; ++id) {
        unsigned const product = products[id % 4];
        vantorin::database::table* const table =
            tables.open_table(director_tests::table_of(product, id));
        vantorin::controller::slave* const slave =
            tables.connect(directors[id % 4], "table_" + std::to_string(id));
        most_held = std::max(most_held, network::manager::subscriptions().size());
        tables.disconnect(slave);
        tables.close_table(table);
        ASSERT_TRUE(network::manager::subscriptions().empty()) << "table " << id;
    }
    EXPECT_EQ(most_held, 4u);
    EXPECT_EQ(joins(), joined_before);
}
