#include <game_kit/step_money.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <test_support/records_traces.h>

namespace {

using games::kit::pot_fields;
using games::kit::trace_point;

struct seat {
    double bet = 0.0;
};

using money = games::kit::step_money<seat, pot_fields>;

trace_point const refused_at{17, "board", "collect_pot_step"};
constexpr double largest = std::numeric_limits<double>::max();

// Three seats and two pots; the balances in a map, as a game keeps them apart.
class StepMoney : public test_support::RecordsTraces {
protected:
    money moves() {
        return money(
            m_seats, m_pots, [this](std::uint32_t seat) { return m_balances[seat]; },
            [this](std::uint32_t seat, double balance) { m_balances[seat] = balance; });
    }

    std::vector<seat> m_seats = std::vector<seat>(3);
    std::vector<pot_fields> m_pots = std::vector<pot_fields>(2);
    std::map<std::uint32_t, double> m_balances = {{1, 100.0}, {2, 200.0}, {3, 300.0}};
};

}  // namespace

// Each place takes the moves in order, as moving them one by one would: a seat new to a
// pot is listed at its first move, a listed seat's share grows, the checks see the moves
// before theirs, and nothing moves before apply().
TEST_F(StepMoney, MovesInTheStepsOrderOnlyWhenApplied) {
    m_seats[1].bet = 30.0;
    m_seats[2].bet = 12.0;
    m_pots[0].value = 5.0;
    m_pots[0].positions = {3};
    m_pots[0].bets = {5.0};
    money moved = moves();
    moved.add_to_pot(1, 2, 10.0);
    moved.add_to_bet(2, -10.0);
    moved.add_to_pot(1, 3, 12.0);
    moved.add_to_bet(3, -12.0);
    moved.add_to_pot(1, 2, 20.0);
    moved.add_to_bet(2, -20.0);
    EXPECT_EQ(moved.bet_of(2), 0.0);
    EXPECT_EQ(moved.value_of(1), 47.0);
    EXPECT_EQ(m_seats[1].bet, 30.0);
    EXPECT_TRUE(m_pots[0].positions == std::vector<std::uint32_t>{3});

    moved.add_to_balance(1, 47.0);
    moved.take_from_pot(1, 47.0);
    EXPECT_TRUE(moved.apply(refused_at));
    EXPECT_EQ(m_seats[1].bet, 0.0);
    EXPECT_EQ(m_seats[2].bet, 0.0);
    EXPECT_EQ(m_pots[0].value, 0.0);
    EXPECT_EQ(m_pots[0].positions, (std::vector<std::uint32_t>{3, 2}));
    EXPECT_EQ(m_pots[0].bets, (std::vector<double>{17.0, 30.0}));
    EXPECT_EQ(m_balances[1], 147.0);
    EXPECT_TRUE(take_entries().empty());
}

// One amount past the largest double, or NaN, refuses the whole step: every place keeps
// what it held, and the refusal is one entry at the caller's point.
TEST_F(StepMoney, AStepLeavingOneAmountNotFiniteMovesNone) {
    struct refused_case {
        char const* name;
        void (*moves)(money&);
    };
    refused_case const cases[] = {
        {"a balance",
         [](money& m) {
             m.add_to_balance(1, largest);
             m.add_to_balance(1, largest);
         }},
        {"a bet set to infinity",
         [](money& m) { m.set_bet(1, std::numeric_limits<double>::infinity()); }},
        {"a bet",
         [](money& m) {
             m.add_to_bet(2, -largest);
             m.add_to_bet(2, -largest);
         }},
        {"a pot",
         [](money& m) {
             m.add_to_pot(1, 1, largest);
             m.add_to_pot(1, 2, largest);
         }},
        {"a share",
         [](money& m) {
             m.add_to_pot(2, 1, largest);
             m.add_to_pot(2, 1, largest);
         }},
        {"a pot taken from",
         [](money& m) {
             m.take_from_pot(1, largest);
             m.take_from_pot(1, largest);
         }},
        {"NaN",
         [](money& m) {
             m.add_to_balance(2, 1.0);
             m.add_to_bet(3, std::numeric_limits<double>::quiet_NaN());
         }},
    };
    for (refused_case const& c : cases) {
        SCOPED_TRACE(c.name);
        money moved = moves();
        moved.add_to_bet(1, 5.0);
        c.moves(moved);
        EXPECT_FALSE(moved.apply(refused_at));
        EXPECT_EQ(take_located_entries(), std::vector<std::string>{"board collect_pot_step 17"});
        EXPECT_EQ(m_seats[0].bet, 0.0);
        EXPECT_EQ(m_seats[1].bet, 0.0);
        EXPECT_EQ(m_seats[2].bet, 0.0);
        EXPECT_EQ(m_pots[0].value, 0.0);
        EXPECT_TRUE(m_pots[0].positions.empty());
        EXPECT_EQ(m_pots[1].value, 0.0);
        EXPECT_TRUE(m_pots[1].positions.empty() && m_pots[1].bets.empty());
        EXPECT_EQ(m_balances, (std::map<std::uint32_t, double>{{1, 100}, {2, 200}, {3, 300}}));
    }
}

// The server's data may list a seat in a pot without its share: the pot's value takes
// the seat's money, no share does. Moves naming a seat or pot the board lacks are left
// out; a balance is the game's to look up.
TEST_F(StepMoney, WhatTheBoardLacksTakesNoMove) {
    m_pots[0].positions = {1, 2};
    m_pots[0].bets = {4.0};
    money moved = moves();
    moved.add_to_pot(1, 2, 6.0);
    moved.add_to_pot(3, 1, largest);
    moved.add_to_bet(4, largest);
    moved.set_bet(0, largest);
    moved.take_from_pot(0, largest);
    EXPECT_EQ(moved.bet_of(4), 0.0);
    EXPECT_EQ(moved.value_of(3), 0.0);
    EXPECT_TRUE(moved.apply(refused_at));
    EXPECT_EQ(m_pots[0].value, 6.0);
    EXPECT_EQ(m_pots[0].positions, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(m_pots[0].bets, std::vector<double>{4.0});
}

// A seat new to a pot takes its share at its own place, whatever number of bets the
// server's data sent beside the positions: no seat shows another's money.
TEST_F(StepMoney, ASeatNewToAPotTakesItsShareAtItsOwnPlace) {
    struct place_case {
        char const* name;
        std::vector<std::uint32_t> positions;
        std::vector<double> bets;
        std::vector<double> expected_bets;
    };
    place_case const cases[] = {
        {"an empty pot", {}, {}, {7.0}},
        {"a share for every seat", {1, 2}, {5.0, 6.0}, {5.0, 6.0, 7.0}},
        {"one share short", {1, 2}, {5.0}, {5.0, 0.0, 7.0}},
        {"no shares", {1, 2}, {}, {0.0, 0.0, 7.0}},
        {"a share of no seat", {1}, {5.0, 9.0}, {5.0, 7.0, 9.0}},
    };
    for (place_case const& c : cases) {
        SCOPED_TRACE(c.name);
        m_pots[0].positions = c.positions;
        m_pots[0].bets = c.bets;
        money moved = moves();
        moved.add_to_pot(1, 3, 7.0);
        EXPECT_TRUE(moved.apply(refused_at));
        std::vector<std::uint32_t> expected_positions = c.positions;
        expected_positions.push_back(3);
        EXPECT_EQ(m_pots[0].positions, expected_positions);
        EXPECT_EQ(m_pots[0].bets, c.expected_bets);
        ASSERT_NE(m_pots[0].share_of(3), nullptr);
        EXPECT_EQ(*m_pots[0].share_of(3), 7.0);
    }
}
