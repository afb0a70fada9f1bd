#pragma once

namespace globals {

// Money travels as doubles; these compare them with a fixed tolerance.
constexpr double money_epsilon = 1e-7;

bool is_equal(double a, double b);       // |a - b| < epsilon
bool is_less(double a, double b);        // a < b - epsilon
bool is_less_equal(double a, double b);  // a < b + epsilon

// Rounds half away from zero on the value's shortest decimal text, so that
// round(1.005, 2) is 1.01 as a person reading "1.005" expects.
double round(double value, int decimals);

}  // namespace globals
