#pragma once

#include <algorithm>
#include <string>
#include <type_traits>

namespace globals {

// Plain decimal digits: no sign, no leading zeros, no grouping.
template <typename T>
std::string number_to_string(T value) {
    static_assert(std::is_unsigned_v<T>, "number_to_string writes unsigned numbers only");
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

}  // namespace globals
