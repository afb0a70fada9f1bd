// A seka table fed what a server could send: steps for the table and for one player,
// board, match, game and options data. The first input byte shapes the table: one to
// ten seats, a cash game or a tournament, and a game type of 0 to 52 play items, short
// deck or not. A table history watches the hand. After the lines the board and match
// are asked what the user interface asks of them; the showdown shares over the seats'
// cards must be percentages adding up to 100.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fuzz_support/reading.h>
#include <fuzz_support/table_play.h>
#include <globals/exception.h>
#include <trinka_ledger/odds_calculator.h>
#include <trinka_ledger/table_history.h>

#include "seka_fuzz_table.h"

namespace db = vantorin::database;
namespace trinka = seka::trinka_ledger;

namespace {

session::table_setup table_shape(std::uint8_t shape) {
    session::table_setup setup;
    setup.product = 4;
    if (shape >= 128) {
        setup.container = session::container_kind::tournament;
    }
    for (unsigned seat = 0; seat <= shape % 10u; ++seat) {
        // Every third seat empty; the others ready, one of them sitting out.
        setup.seats.push_back(
            seat % 3 == 2 ? session::seat_setup{0, false}
                          : session::seat_setup{11 + seat, true, seat == 3 ? 5u : 0u, 100.0});
    }
    // Within the store's limit, so that the table always opens.
    setup.game_type = {4, 0, (shape / 2u) % (db::game_type::max_play_item_count + 1u),
                       (shape & 0x40u) != 0};
    return setup;
}

void check_shares(std::map<unsigned, double> const& shares) {
    double sum = 0.0;
    for (auto const& [player, percent] : shares) {
        if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0) {
            fuzz_support::fail("a share is no percentage", std::to_string(percent));
        }
        sum += percent;
    }
    if (!shares.empty() && std::fabs(sum - 100.0) > 1e-6) {
        fuzz_support::fail("the shares do not add up to 100", std::to_string(sum));
    }
}

// What the user interface asks of the board and match after the steps.
void ask_the_table(db::table* table) {
    auto* const seka_board = dynamic_cast<trinka::board*>(table->get_board(0));
    auto* const seka_match = dynamic_cast<trinka::match*>(table->get_match(0));
    if (seka_board == nullptr || seka_match == nullptr) {
        return;
    }
    auto const seats = static_cast<unsigned>(table->get_seats()->size());
    std::map<int, std::vector<trinka::card>> hands;
    for (unsigned seat = 0; seat <= seats + 1; ++seat) {
        seka_board->create_combination(seat);
        seka_board->get_card_state_by_index(seat, seat, seat % 6);
        seka_match->is_all_in(seat);
        seka_match->get_next_player(seat, static_cast<int>(seat) - 1);
        seka_match->get_previous_player(seat, static_cast<int>(seat) % 4);
        seka_match->get_next_sit_out_player(seat, 1);
        if (std::vector<trinka::card> const* cards = seka_board->get_cards(seat)) {
            hands[static_cast<int>(seat)] = *cards;
        }
    }
    seka_match->is_all_in_hand();
    seka_board->get_total_pot();
    std::vector<std::vector<trinka::card>> shown(seats);
    seka_board->get_allin_hand_cards(shown);
    trinka::board::initialize_deck(seka_board->get_deck(), 21);
    seka_board->remove_outside_of_deck_cards();
    seka_board->top_card();
    trinka::odds_calculator shares(hands, {}, false);
    check_shares(shares.calculate_odds());
    // A new hand on options the lines may have changed.
    seka_board->reset();
    seka_board->get_total_pot();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    seka_fuzz::register_events();
    if (size == 0) {
        return 0;
    }
    session::table_session tables;
    tables.use_models(4, seka_fuzz::models());
    db::table* table = nullptr;
    try {
        table = tables.open_table(table_shape(data[0]));
    } catch (globals::exception const&) {
        return 0;  // a table the store refuses is the harness's own set-up, no finding
    }
    tables.start_match(table, 1);
    tables.start_game(table, 1);
    tables.hold_history(std::make_unique<trinka::table_history>(table));
    if (auto* const seka_board = dynamic_cast<trinka::board*>(table->get_board(0))) {
        seka_board->reset();
    }
    fuzz_support::play_lines<trinka::step>(
        tables, table, {4, "e_seka_step", "e_seka_individual_step"}, data + 1, size - 1);
    ask_the_table(table);
    tables.end_match(table);
    return 0;
}
