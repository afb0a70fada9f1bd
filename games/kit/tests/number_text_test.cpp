/*
 * Runs one table of texts through three readers of numbers and compares each result exactly. Two
 * of them give an optional, empty for a refused text, while the total pot is a plain double that
 * has to fall back on a number. Trailing letters, hexadecimal, infinities, NaN and values too
 * large for a double are all refused.
 */
#include <game_kit/number_text.h>

#include <optional>

#include <QString>

#include <gtest/gtest.h>

namespace {

using games::kit::finite_number;
using games::kit::positive_number;
using games::kit::total_pot_of;

}  // namespace

// Each text as a number, a balance or bounty, and a total pot.
TEST(NumberText, ReadsOnlyFiniteNumbers) {
    struct number_case {
        char const* text;
        std::optional<double> finite;
        std::optional<double> positive;
        // The fallback 1 stands in for a zero as well as for a refused text, yet -3 stays -3.
        double total_pot;
    };
    number_case const cases[] = {
        {"42.5", 42.5, 42.5, 42.5},
        {"1500.000000", 1500.0, 1500.0, 1500.0},
        {"1.5e+06", 1.5e6, 1.5e6, 1.5e6},
        {"0", 0.0, std::nullopt, 1.0},
        {"0.000000", 0.0, std::nullopt, 1.0},
        {"-3", -3.0, std::nullopt, -3.0},
        {"", std::nullopt, std::nullopt, 1.0},
        {"not a number", std::nullopt, std::nullopt, 1.0},
        {"12abc", std::nullopt, std::nullopt, 1.0},
        {"0x10", std::nullopt, std::nullopt, 1.0},
        {"inf", std::nullopt, std::nullopt, 1.0},
        {"-inf", std::nullopt, std::nullopt, 1.0},
        {"+inf", std::nullopt, std::nullopt, 1.0},
        {"nan", std::nullopt, std::nullopt, 1.0},
        {"NaN", std::nullopt, std::nullopt, 1.0},
        {"1e400", std::nullopt, std::nullopt, 1.0},
        {"-1e400", std::nullopt, std::nullopt, 1.0},
    };
    for (number_case const& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty optional differs from one holding 0, so "0" must be read and not refused.
        EXPECT_EQ(finite_number(c.text), c.finite);
        EXPECT_EQ(positive_number(c.text), c.positive);
        EXPECT_EQ(total_pot_of(c.text), c.total_pot);
    }
}
