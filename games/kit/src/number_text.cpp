/*
 * Turns text into numbers without letting NaN or infinity through. The other two readers build on
 * finite_number, and total_pot_of swaps unreadable text or zero for 1.0, while a negative number
 * passes unchanged.
 */
#include <game_kit/number_text.h>

#include <cmath>

namespace games::kit {

std::optional<double> finite_number(QString const& text) {
    bool is_number = false;
    double const value = text.toDouble(&is_number);
    if (!is_number || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> positive_number(QString const& text) {
    std::optional<double> const value = finite_number(text);
    if (!value || *value <= 0.0) {
        return std::nullopt;
    }
    return value;
}

double total_pot_of(QString const& text) {
    std::optional<double> const value = finite_number(text);
    return value && *value != 0.0 ? *value : 1.0;
}

}  // namespace games::kit
