#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ofc_poker::pineapple_ledger::detail {

// Scores are stored in 32 bits but come from the server as any int32: the model keeps
// them within +-(2^31 - 1), so every score has a negation, and computes in 64 bits.
constexpr long long max_score = std::numeric_limits<std::int32_t>::max();

inline std::int32_t saturate(long long value) {
    return static_cast<std::int32_t>(std::clamp(value, -max_score, max_score));
}

}  // namespace ofc_poker::pineapple_ledger::detail
