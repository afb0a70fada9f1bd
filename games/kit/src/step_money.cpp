/*
 * Holds amounts by place in two parts: m_amounts keeps them in the order first set, and m_index
 * maps a place to its index there. A place therefore has one amount, and setting it again
 * overwrites that amount where it stands.
 */
#include <game_kit/step_money.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace games::kit {

bool money_place::operator<(money_place const& other) const {
    return std::tie(of, number, seat) < std::tie(other.of, other.number, other.seat);
}

double* money_draft::find(money_place const& place) {
    return const_cast<double*>(static_cast<money_draft const&>(*this).find(place));
}

double const* money_draft::find(money_place const& place) const {
    auto const found = m_index.find(place);
    return found != m_index.end() ? &m_amounts[found->second].second : nullptr;
}

void money_draft::set(money_place const& place, double amount) {
    // The size before the append is the index the new entry will get; for a known place, emplace
    // changes nothing.
    auto const [found, is_new] = m_index.emplace(place, m_amounts.size());
    if (is_new) {
        m_amounts.emplace_back(place, amount);
    } else {
        m_amounts[found->second].second = amount;
    }
}

// True for an empty draft.
bool money_draft::is_finite() const {
    return std::all_of(m_amounts.begin(), m_amounts.end(),
                       [](auto const& reached) { return std::isfinite(reached.second); });
}

}  // namespace games::kit
