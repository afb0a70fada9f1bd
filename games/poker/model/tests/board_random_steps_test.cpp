/*
 * Raises 4000 random, often malformed steps on a six-seat table and looks at the size of each hand
 * after every one. A step is put together from random numbers and cards and goes either to the
 * whole table or to a single player. What a step does to the game is not checked, only that the
 * lists keep within their limits. The seed is constant, so a failing round can be found again with
 * the same standard library.
 */
#include <holdem_ledger/board.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <holdem_ledger/match.h>

#include "poker_steps.h"
#include "poker_table.h"

namespace {

namespace db = vantorin::database;
using poker::holdem_ledger::board;
using poker::holdem_ledger::card;
using poker::holdem_ledger::match;
using poker::holdem_ledger::step;
using poker::holdem_ledger::testing::make_step;
using poker::holdem_ledger::testing::poker_session;
using poker::holdem_ledger::testing::raise_individual_step;
using poker::holdem_ledger::testing::raise_step;
using poker::holdem_ledger::testing::six_players;

// Numbers a server could send by mistake, beside ordinary small ones.
double random_number(std::mt19937& random) {
    // NaN fails every ordered comparison; the infinities and 1e300 fit no integer, and converting
    // them to one is undefined. 4294967295 is the largest 32-bit unsigned number and 4294967296
    // the first that does not fit; 52 and 53 are a whole deck and one more.
    static double const odd[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        -1.0,
        -0.5,
        -1e9,
        1e300,
        4294967295.0,
        4294967296.0,
        52.0,
        53.0,
    };
    // One number in four is odd; the others are halves from 0 to 6.
    std::uniform_int_distribution<int> kind(0, 3);
    if (kind(random) == 0) {
        return odd[std::uniform_int_distribution<std::size_t>(0, std::size(odd) - 1)(random)];
    }
    return std::uniform_int_distribution<int>(0, 12)(random) * 0.5;
}

// Null cards and cards outside every deck among the ordinary ones.
card random_card(std::mt19937& random) {
    card made(static_cast<card::suit_type>(std::uniform_int_distribution<int>(0, 5)(random)),
              static_cast<card::rank_type>(std::uniform_int_distribution<int>(-2, 14)(random)));
    made.is_closed = std::uniform_int_distribution<int>(0, 1)(random) == 0;
    return made;
}

step random_step(std::mt19937& random) {
    // The numbers of values and cards are drawn without regard to the type, so a step may carry
    // too few or too many.
    std::vector<double> values(std::uniform_int_distribution<std::size_t>(0, 14)(random));
    for (double& value : values) {
        value = random_number(random);
    }
    std::vector<card> cards(std::uniform_int_distribution<std::size_t>(0, 10)(random));
    for (card& each : cards) {
        each = random_card(random);
    }
    auto const type = static_cast<step::type>(std::uniform_int_distribution<int>(0, 20)(random));
    // The table has seats 1 to 6, so 0, 7 and 8 name no seat.
    auto const acting = std::uniform_int_distribution<std::uint32_t>(0, 8)(random);
    step made = make_step(type, values, cards, acting);
    made.set_reserve_time(0, std::uniform_int_distribution<std::uint32_t>(0, 100)(random));
    return made;
}

}  // namespace

// Thousands of random steps on a six-seat table with board and match: nothing reads or
// writes outside a list (the sanitizers watch), and no hand grows past a whole deck.
TEST(BoardRandomSteps, KeepEveryListWithinItsBounds) {
    poker_session tables;
    db::table* const table = tables.open(six_players());
    match* const played = tables.start(table);
    board* const applied = poker_session::board_of(table);
    applied->reset();
    board::initialize_deck(applied->get_deck(), 52);
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        step const next = random_step(random);
        // Every seventh round goes to one player. As 7 leaves 1 when divided by 6, rounds 0, 7 and
        // 14 go to players 1, 2 and 3, and so on through all six.
        if (round % 7 == 0) {
            raise_individual_step(table, tables.player(1 + round % 6), next);
        } else {
            raise_step(table, next);
        }
        // Clears the step list after rounds 499, 999 and so on, which keeps it from growing
        // through the whole run.
        if (round % 500 == 499) {
            applied->reset();
            played->get_steps().clear();
        }
        for (board::seat const& seat : *applied->get_seats()) {
            for (board::hand const& hand : seat.cards.get_list()) {
                ASSERT_LE(hand.size(), board::max_hand_size) << "round " << round;
            }
        }
    }
    // No step may have added or removed a seat, on the board or in the match.
    EXPECT_EQ(applied->get_seats()->size(), 6u);
    EXPECT_EQ(played->get_seats().size(), 6u);
}
