// An open-face table fed what a server could send: steps for the table and for one
// player, board, match, game and options data, on a table of one to four seats
// (the first input byte), as a cash game or a tournament.
#include <cstddef>
#include <cstdint>

#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <fuzz_support/table_play.h>
#include <pineapple_ledger/board.h>
#include <pineapple_ledger/match.h>
#include <pineapple_ledger/step.h>
#include <pineapple_ledger/table_options.h>

namespace db = vantorin::database;
namespace pineapple = ofc_poker::pineapple_ledger;

namespace {

// As the open-face director registers them.
void register_step_events() {
    db::register_framework_events();
    events::manager::register_event<db::table const*, pineapple::step>("e_ofc_poker_step");
    events::manager::register_event<db::table const*, db::player const*, pineapple::step>(
        "e_ofc_poker_individual_step");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const is_registered = (register_step_events(), true);
    (void)is_registered;
    if (size == 0) {
        return 0;
    }
    session::table_session tables;
    tables.use_models(1, session::models_of<pineapple::match, pineapple::board,
                                            pineapple::table_options,
                                            pineapple::table_category_options>());
    session::table_setup setup;
    setup.product = 1;
    if (data[0] >= 128) {
        setup.container = session::container_kind::tournament;
    }
    for (unsigned seat = 0; seat <= data[0] % 4u; ++seat) {
        setup.seats.push_back({11 + seat, true});
    }
    db::table* const table = tables.open_table(setup);
    tables.start_match(table, 1);
    tables.start_game(table, 1);
    fuzz_support::play_lines<pineapple::step>(
        tables, table, {1, "e_ofc_poker_step", "e_ofc_poker_individual_step"}, data + 1, size - 1);
    return 0;
}
