#pragma once

#include <cmath>

// The money on a table, summed over where it can lie (balances, bets, pots), for the
// games' checks that a step neither makes nor loses money but moves it, and that it
// leaves every amount a finite number.
namespace fuzz_support {

class money {
public:
    void add(double value) {
        note(value);
        m_total += value;
        m_scale += std::fabs(value);
    }
    // An amount that is a part of one added (a seat's share of a pot): checked, not
    // summed.
    void note(double value) { m_is_finite = m_is_finite && std::isfinite(value); }
    // Whether every amount added or noted is a finite number.
    bool is_finite() const { return m_is_finite; }
    double total() const { return static_cast<double>(m_total); }

    // Whether both sums are the same, within the rounding of the amounts.
    bool is_same_as(money const& other) const {
        long double const tolerance = 1e-9L * (m_scale + other.m_scale) + 1e-9L;
        return std::fabs(m_total - other.m_total) <= tolerance;
    }

private:
    // Wider than a double: sums of amounts near the largest double stay finite.
    long double m_total = 0.0L;
    long double m_scale = 0.0L;  // the sum of the magnitudes
    bool m_is_finite = true;
};

// Notes every amount of a card game's table, for the check that all stay finite: the
// board's bets, pots and shares of pots (no board, none), and the table's balances.
template <typename Board, typename Table>
void note_amounts(money& noted, Board const* board, Table const& table) {
    if (board != nullptr) {
        for (auto const& seat : *board->get_seats()) {
            noted.note(seat.bet);
        }
        for (auto const& pot : *board->get_pots()) {
            noted.note(pot.value);
            for (double share : pot.bets) {
                noted.note(share);
            }
        }
    }
    for (unsigned seat = 1; seat <= table.get_seats()->size(); ++seat) {
        noted.note(table.get_balance(seat));
    }
}

}  // namespace fuzz_support
