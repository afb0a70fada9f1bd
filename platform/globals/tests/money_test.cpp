/*
 * Pins the comparisons with a tolerance and the decimal rounding for amounts held as double, where
 * binary fractions miss the decimal value by a hair.
 */
#include <globals/money.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(Money, ComparesWithinTheTolerance) {
    // The sum is 0.30000000000000004, which == would tell from 0.3; a difference of one millionth
    // must still count.
    EXPECT_TRUE(globals::is_equal(0.1 + 0.2, 0.3));
    EXPECT_FALSE(globals::is_equal(1.0, 1.000001));
    EXPECT_FALSE(globals::is_less(0.3, 0.1 + 0.2));
    EXPECT_TRUE(globals::is_less(1.0, 1.000001));
    EXPECT_TRUE(globals::is_less_equal(0.1 + 0.2, 0.3));
    EXPECT_FALSE(globals::is_less_equal(1.000001, 1.0));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(globals::is_equal(nan, nan));
    EXPECT_FALSE(globals::is_less(nan, 1.0));
    EXPECT_FALSE(globals::is_less_equal(1.0, nan));
}

TEST(Money, RoundsHalfAwayFromZeroOnTheDecimalText) {
    struct round_case {
        double value;
        int decimals;
        double expected;
    };
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00; its decimal text gives 1.01. The value 0.125 is exact and goes to 0.13, where rounding
    // half to even would give 0.12.
    round_case const cases[] = {
        {1.005, 2, 1.01},  {-1.005, 2, -1.01}, {2.675, 2, 2.68}, {1.004, 2, 1.0},
        {0.5, 0, 1.0},     {-0.5, 0, -1.0},    {99.995, 2, 100.0}, {12.0, 2, 12.0},
        {0.125, 2, 0.13},  {1e-9, 2, 0.0},     {123.456, 1, 123.5},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_EQ(globals::round(c.value, c.decimals), c.expected);
    }
    // NaN equals nothing, itself included, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(globals::round(std::nan(""), 2)));
}
