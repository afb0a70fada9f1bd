/*
 * Compares amounts within money_epsilon and rounds them, halves away from zero, on their decimal
 * text, because the double nearest 2.675 lies just below it.
 */
#include <globals/money.h>

#include <charconv>
#include <cmath>
#include <string>

namespace globals {
namespace {

// Adds one to the last digit of a string of decimal digits, carrying leftwards.
void increment_digits(std::string& digits) {
    for (auto position = digits.rbegin(); position != digits.rend(); ++position) {
        if (*position != '9') {
            ++*position;
            return;
        }
        *position = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

bool is_equal(double a, double b) { return std::fabs(a - b) < money_epsilon; }
// Amounts closer than money_epsilon count as equal, so a must be clearly smaller here.
bool is_less(double a, double b) { return a < b - money_epsilon; }
bool is_less_equal(double a, double b) { return a < b + money_epsilon; }

double round(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) {
        return value;
    }
    // The shortest fixed-point text that reads back to `value`, rounded as text.
    char buffer[400];
    auto const written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string const text(buffer, written.ptr);
    std::size_t const point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= static_cast<std::size_t>(decimals)) {
        return value;
    }
    // For 2.675 and 2 decimals, digits is 267 and the next digit, 5, raises it to 268.
    std::string digits = text.substr(0, point) + text.substr(point + 1, decimals);
    if (text[point + 1 + decimals] >= '5') {
        increment_digits(digits);
    }
    // Placed from the end because a carry can lengthen digits: 9.995 gives 1000, then 10.00.
    digits.insert(digits.size() - decimals, ".");
    double result = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), result);
    return value < 0 ? -result : result;
}

}  // namespace globals
