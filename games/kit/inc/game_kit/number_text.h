#pragma once

#include <optional>

#include <QString>

// Numbers in the texts of the games' files, read so that "inf" or "nan" never reaches a
// sum or a comparison.
namespace games::kit {

// The number the text holds when it is a finite decimal number (as QString::toDouble
// reads it); nothing for an empty, non-numeric, infinite or NaN text.
std::optional<double> finite_number(QString const& text);

// The number when it is finite and above 0: a balance or a bounty worth keeping.
std::optional<double> positive_number(QString const& text);

// A saved hand's total pot: its finite number, or 1 where the text is missing, not a
// finite number or 0.
double total_pot_of(QString const& text);

}  // namespace games::kit
