// A poker table fed what a server could send: steps for the table and for one player,
// board, match, game and options data, on a six-seat table whose game type the first
// input byte picks (ids 1 to 10, badugi among the types, short deck or not, at most the
// play items a game type may hold). A table history follows the hands, as the client's
// does; with no own player it writes no file. Every hand the board holds stays within
// one deck.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <database/framework_events.h>
#include <database/options.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/table_play.h>
#include <holdem_ledger/board.h>
#include <holdem_ledger/match.h>
#include <holdem_ledger/step.h>
#include <holdem_ledger/table_history.h>
#include <holdem_ledger/table_options.h>

#include "../tests/poker_events.h"
#include "../tests/poker_table.h"

namespace db = vantorin::database;
namespace poker_model = poker::holdem_ledger;

namespace {

void register_poker_events() {
    db::register_framework_events();
    poker_model::testing::register_poker_events();
}

// A game type from one byte: its id, poker's own type (5 is badugi), the deck.
session::game_type_setup game_type_of(std::uint8_t picked) {
    unsigned const items = picked >= 128 ? picked % (db::game_type::max_play_item_count + 1) : 52;
    bool const is_short_deck = (picked & 0x40) != 0;
    return {1u + picked % 10, picked % 7u, is_short_deck ? 36u : items, is_short_deck};
}

void check_hands(db::table const* table) {
    auto const* const played = dynamic_cast<poker_model::board const*>(table->get_board(0));
    if (played == nullptr) {
        return;
    }
    for (poker_model::board::seat const& seat : *played->get_seats()) {
        for (std::vector<poker_model::card> const& hand : seat.cards.get_list()) {
            if (hand.size() > 52) {
                fuzz_support::fail("a hand holds more cards than a deck");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static bool const is_registered = (register_poker_events(), true);
    (void)is_registered;
    if (size == 0) {
        return 0;
    }
    // Poker's models built on the creation events, as the director builds them.
    poker_model::testing::poker_session poker;
    session::table_session& tables = poker.tables;
    session::table_setup setup;
    setup.container = (data[0] & 0x20) != 0 ? session::container_kind::tournament
                                            : session::container_kind::cash_game;
    for (unsigned id = 11; id <= 16; ++id) {
        setup.seats.push_back({id, true, 0, 100.0 * (id - 10)});
    }
    setup.game_type = game_type_of(data[0]);
    db::table* const table = tables.open_table(setup);
    tables.hold_history(std::make_unique<poker_model::table_history>(table, 0));
    tables.start_match(table, 1);
    tables.start_game(table, 1);
    if (auto* const played = dynamic_cast<poker_model::board*>(table->get_board(0))) {
        played->reset();
    }
    fuzz_support::play_lines<poker_model::step>(
        tables, table, {3, "e_poker_step", "e_poker_individual_step"}, data + 1, size - 1);
    check_hands(table);
    tables.end_match(table);
    return 0;
}
