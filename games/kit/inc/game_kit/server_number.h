#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <game_kit/trace.h>

// The numbers a server sends as doubles where they stand for a seat, a pot, a count or an
// index. Casting a double outside the range of the integer it becomes is undefined, so
// each game reads them through one of the two rules below.
namespace games::kit {

// The value truncated toward zero when the truncation is a 32-bit unsigned number
// (-1 < value < 2^32); nothing for NaN, the infinities and every other value.
std::optional<std::uint32_t> truncated_unsigned(double value);

// The value truncated toward zero when the value itself lies within 0 to 2^32 - 1: a
// negative fraction is refused as well.
std::optional<std::uint32_t> unsigned_in_range(double value);

using number_rule = std::optional<std::uint32_t> (*)(double value);

// The value as `rule` reads it; `fallback` after a call-trace entry at `where` when the
// rule refuses it.
std::uint32_t checked_number(double value, number_rule rule, std::uint32_t fallback,
                             trace_point const& where);

// The number at `position` of the values, checked as above; `fallback` after an entry as
// well where the values end before it.
std::uint32_t checked_number_at(std::vector<double> const& values, std::uint64_t position,
                                number_rule rule, std::uint32_t fallback, trace_point const& where);

}  // namespace games::kit
