#pragma once

#include <cmath>
#include <optional>

namespace seka::trinka_ledger::detail {

// A number of a step read as a seat, player, pot number, count or card index: truncated
// toward zero when it is finite and within 0 to 2^32 - 1, else nothing. Casting any other
// double to unsigned is undefined.
inline std::optional<unsigned> to_whole_number(double value) {
    if (!std::isfinite(value) || value < 0.0 || value > 4294967295.0) {
        return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

}  // namespace seka::trinka_ledger::detail
