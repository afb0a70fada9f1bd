// A seka table fed what a server could send: steps for the table and for one player,
// board, match, game and options data. The first input byte shapes the table: one to
// ten seats, a cash game or a tournament, and a game type of 0 to 52 play items, short
// deck or not. A table history watches the hand. After the lines the board and match
// are asked what the user interface asks of them; the showdown shares over the seats'
// cards must be percentages adding up to 100. Around every step money is neither made
// nor lost: wagers, collections and wins move it between the table's balances, the
// seats' bets and the pots; and every amount stays a finite number, as a step whose sums
// would pass the largest double moves no money. The input played twice ends the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fuzz_support/money.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <fuzz_support/table_play.h>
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
    setup.container_id = setup.table_id = static_cast<unsigned>(setup.seats.size());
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

// The money on the table; none counted while board and table differ in seats, as a
// seat the table does not have keeps no balance.
std::optional<fuzz_support::money> money_on(db::table const& table) {
    auto const* const board = dynamic_cast<trinka::board const*>(table.get_board(0));
    if (board == nullptr || board->get_seats()->size() != table.get_seats()->size()) {
        return std::nullopt;
    }
    fuzz_support::money counted;
    for (std::size_t index = 0; index < board->get_seats()->size(); ++index) {
        counted.add((*board->get_seats())[index].bet);
        counted.add(table.get_balance(static_cast<unsigned>(index + 1)));
    }
    for (trinka::board::pot const& pot : *board->get_pots()) {
        counted.add(pot.value);
    }
    return counted;
}

// Every amount on the table, whatever the seats of board and table: only whether each
// is finite counts.
fuzz_support::money amounts_on(db::table const& table) {
    fuzz_support::money noted;
    fuzz_support::note_amounts(noted, dynamic_cast<trinka::board const*>(table.get_board(0)),
                               table);
    return noted;
}

// Counts the money around every step; once the lines are played, asks the table
// what the user interface asks.
class table_watch : public fuzz_support::line_watch<trinka::step> {
public:
    explicit table_watch(db::table& table) : m_table(table) {}

    void before_step(trinka::step const&) override {
        m_money = money_on(m_table);
        m_were_amounts_finite = amounts_on(m_table).is_finite();
    }

    void after_step(trinka::step const& step) override {
        if (m_were_amounts_finite && !amounts_on(m_table).is_finite()) {
            fuzz_support::fail("a step left an amount that is no finite number",
                               std::to_string(static_cast<int>(step.get_type())));
        }
        std::optional<fuzz_support::money> const now = money_on(m_table);
        if (m_money && now && m_money->is_finite() && now->is_finite() &&
            !now->is_same_as(*m_money)) {
            fuzz_support::fail("a step made or lost money",
                               std::to_string(static_cast<int>(step.get_type())) + ": " +
                                   std::to_string(m_money->total()) + " before, " +
                                   std::to_string(now->total()) + " after");
        }
    }

    void after_lines() override { ask_the_table(&m_table); }

private:
    db::table& m_table;
    std::optional<fuzz_support::money> m_money;
    bool m_were_amounts_finite = false;
};

// The seka step events and models, as the seka director registers and builds them.
fuzz_support::table_bench& bench() {
    static auto* const made = new fuzz_support::table_bench([](session::table_session& tables) {
        seka_fuzz::register_events();
        tables.use_models(4, seka_fuzz::models());
    });
    return *made;
}

std::string play(std::uint8_t const* data, std::size_t size) {
    db::table* const table = bench().renew(table_shape(data[0]));
    bench().follow(std::make_unique<trinka::table_history>(table));
    table_watch watch(*table);
    return fuzz_support::play_hand<trinka::step>(
        bench(), table, {4, "e_seka_step", "e_seka_individual_step"}, data + 1, size - 1, watch,
        [](db::table& played) {
            if (auto* const seka_board = dynamic_cast<trinka::board*>(played.get_board(0))) {
                seka_board->reset();
            }
        });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    return fuzz_support::play_each_input_twice(data, size, play);
}
