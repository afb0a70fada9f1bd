#include "ofc_table.h"

namespace ofc_poker::pineapple_ledger::testing {

namespace db = vantorin::database;

void OfcTable::SetUp() {
    m_session = std::make_unique<session::table_session>();
    m_session->use_models(1,
                          session::models_of<void, void, table_options, table_category_options>());
    RecordsTraces::SetUp();
}

void OfcTable::TearDown() {
    RecordsTraces::TearDown();
    m_session.reset();
}

db::table* OfcTable::open_table(std::vector<session::seat_spec> const& seats, unsigned table_id,
                                bool is_tournament) {
    session::table_spec spec;
    spec.product = 1;
    spec.container =
        is_tournament ? session::container_kind::tournament : session::container_kind::cash_game;
    spec.table_id = table_id;
    spec.seats = seats;
    db::table* const table = m_session->open_table(spec);
    take_entries();
    return table;
}

db::table* OfcTable::open_full_table(unsigned count, unsigned table_id, bool is_tournament) {
    std::vector<session::seat_spec> seats(count);
    for (unsigned index = 0; index < count; ++index) {
        seats[index].player_id = 11 + index;
    }
    return open_table(seats, table_id, is_tournament);
}

table_options* OfcTable::options_of(db::table const* table) const {
    return dynamic_cast<table_options*>(table->get_table_options(0));
}

db::player* OfcTable::player(unsigned id) {
    return m_session->get_player(id);
}

}  // namespace ofc_poker::pineapple_ledger::testing
