/*
 * Converts doubles to 32-bit unsigned numbers, testing the range first because casting an
 * out-of-range double is undefined. The checked functions take a conversion as their rule and
 * answer a refusal with a trace entry and the fallback.
 */
#include <game_kit/server_number.h>

#include <cmath>

namespace games::kit {

// The fraction is dropped toward zero: -0.5 gives 0, and 4294967295.9 gives 4294967295.
std::optional<std::uint32_t> truncated_unsigned(double value) {
    // NaN fails both comparisons.
    if (value > -1.0 && value < 4294967296.0) {
        return static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
}

// Stricter at both ends: -0.5 and 4294967295.5 are refused, though 2.7 still gives 2.
std::optional<std::uint32_t> unsigned_in_range(double value) {
    if (!std::isfinite(value) || value < 0.0 || value > 4294967295.0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t checked_number(double value, number_rule rule, std::uint32_t fallback,
                             trace_point const& where) {
    std::optional<std::uint32_t> const number = rule(value);
    if (!number) {
        trace_entry(where);
        return fallback;
    }
    return *number;
}

std::uint32_t checked_number_at(std::vector<double> const& values, std::uint64_t position,
                                number_rule rule, std::uint32_t fallback,
                                trace_point const& where) {
    // Positions count from 0; one past the end never reaches the rule.
    if (position >= values.size()) {
        trace_entry(where);
        return fallback;
    }
    return checked_number(values[position], rule, fallback, where);
}

}  // namespace games::kit
