#pragma once

#include <cmath>

// The money on a table, summed over where it can lie (balances, bets, pots), for the
// games' check that a step neither makes nor loses money but moves it.
namespace fuzz_support {

class money {
public:
    void add(double value) {
        m_total += value;
        m_scale += std::fabs(value);
    }
    // Whether every amount added was a number, so that the sum says something.
    bool is_finite() const { return std::isfinite(m_scale); }
    double total() const { return m_total; }

    // Whether both sums are finite and the same, within the rounding of the sums.
    bool is_same_as(money const& other) const {
        double const tolerance = 1e-9 * (m_scale + other.m_scale) + 1e-9;
        return std::fabs(m_total - other.m_total) <= tolerance;
    }

private:
    double m_total = 0.0;
    double m_scale = 0.0;  // the sum of the magnitudes
};

}  // namespace fuzz_support
