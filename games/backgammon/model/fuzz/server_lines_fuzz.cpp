// A backgammon table fed what a server could send: steps, board, match, game and
// options data, on a table of the game type the first input byte picks (ids 0 to
// 10, some unknown) with 15 or up to the most checkers a game type may hold.
#include <cstddef>
#include <cstdint>

#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <database/options.h>
#include <events/manager.h>
#include <fuzz_support/table_play.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/step.h>
#include <tavla_ledger/table_category_options.h>
#include <tavla_ledger/table_options.h>

namespace db = vantorin::database;
namespace tavla = backgammon::tavla_ledger;

namespace {

// As the backgammon director registers it.
void register_step_event() {
    db::register_framework_events();
    events::manager::register_event<db::table const*, tavla::step>("e_backgammon_step");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const is_registered = (register_step_event(), true);
    (void)is_registered;
    if (size == 0) {
        return 0;
    }
    session::table_session tables;
    tables.use_models(2, session::models_of<tavla::match, tavla::board, tavla::table_options,
                                            tavla::table_category_options>());
    session::table_setup setup;
    setup.product = 2;
    setup.seats = {{11, true}, {12, true}};
    unsigned const checkers =
        data[0] >= 128 ? data[0] % (db::game_type::max_play_item_count + 1) : 15;
    setup.game_type = {1u + data[0] % 10, 0, checkers, false};
    db::table* const table = tables.open_table(setup);
    tables.start_match(table, 1);
    tables.start_game(table, 1);
    fuzz_support::play_lines<tavla::step>(tables, table, {2, "e_backgammon_step", nullptr},
                                          data + 1, size - 1);
    return 0;
}
