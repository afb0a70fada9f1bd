// A poker table fed what a server could send: steps for the table and for one player,
// board, match, game and options data, on a six-seat table whose game type the first
// input byte picks (ids 1 to 10, badugi among the types, short deck or not, at most the
// play items a game type may hold). A table history follows the hands, as the client's
// does; with no own player it writes no file. Around every step money is neither made
// nor lost and no card comes twice on the board (poker_checks.h); the input played
// twice ends the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <database/framework_events.h>
#include <database/options.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <fuzz_support/table_play.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/step.h>
#include <holdem_ledger/table_history.h>
#include <holdem_ledger/table_options.h>

#include "../tests/poker_events.h"
#include "poker_checks.h"

namespace db = vantorin::database;
namespace poker_model = poker::holdem_ledger;

namespace {

// A game type from one byte: its id, poker's own type (5 is badugi), the deck.
session::game_type_setup game_type_of(std::uint8_t picked) {
    unsigned const items = picked >= 128 ? picked % (db::game_type::max_play_item_count + 1) : 52;
    bool const is_short_deck = (picked & 0x40) != 0;
    return {1u + picked % 10, picked % 7u, is_short_deck ? 36u : items, is_short_deck};
}

std::string play(std::uint8_t const* data, std::size_t size) {
    session::table_setup setup;
    setup.container = (data[0] & 0x20) != 0 ? session::container_kind::tournament
                                            : session::container_kind::cash_game;
    setup.container_id = setup.table_id = (data[0] & 0x20) != 0 ? 2 : 1;
    for (unsigned id = 11; id <= 16; ++id) {
        setup.seats.push_back({id, true, 0, 100.0 * (id - 10)});
    }
    setup.game_type = game_type_of(data[0]);
    db::table* const table = poker_fuzz::bench().renew(setup);
    poker_fuzz::bench().follow(std::make_unique<poker_model::table_history>(table, 0));
    poker_fuzz::table_watch watch(*table);
    return fuzz_support::play_hand<poker_model::step>(
        poker_fuzz::bench(), table, {3, "e_poker_step", "e_poker_individual_step"}, data + 1,
        size - 1, watch, [](db::table& played) {
            if (auto* const board = dynamic_cast<poker_model::board*>(played.get_board(0))) {
                board->reset();
            }
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    return fuzz_support::play_each_input_twice(data, size, play);
}
