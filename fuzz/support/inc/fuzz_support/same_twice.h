#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <fuzz_support/reading.h>

// The proof that an input sees nothing of the one before: a target that keeps
// objects alive across inputs plays each input twice, and the second play must end
// as the first. Run alone, the first play starts from a fresh process and the
// second from what the first left behind.
namespace fuzz_support {

namespace detail {

// The two results around their first difference.
inline std::string difference_of(std::string const& first, std::string const& second) {
    std::size_t const at = static_cast<std::size_t>(
        std::mismatch(first.begin(), first.begin() + std::min(first.size(), second.size()),
                      second.begin())
            .first -
        first.begin());
    std::size_t const from = at > 200 ? at - 200 : 0;
    return "at byte " + std::to_string(at) + "\nfirst:  ..." + first.substr(from, 400) +
           "\nsecond: ..." + second.substr(from, 400);
}

inline bool is_digits(std::string const& text, std::size_t from, std::size_t count) {
    for (std::size_t index = from; index < from + count; ++index) {
        if (index >= text.size() || text[index] < '0' || text[index] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace detail

// The text with each quoted date read from the clock ("2024-05-01T12:00:00.000Z", a
// game's start) as "<date>": two plays of one input differ in them.
inline std::string without_dates(std::string text) {
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        std::size_t const from = at + 1;
        bool const is_date = detail::is_digits(text, from, 4) && text[from + 4] == '-' &&
                             detail::is_digits(text, from + 5, 2) && text[from + 7] == '-' &&
                             detail::is_digits(text, from + 8, 2) && text[from + 10] == 'T';
        std::size_t const end = text.find('"', from);
        if (is_date && end != std::string::npos) {
            text.replace(from, end - from, "<date>");
            at = from + 6;
        }
    }
    return text;
}

// `play` plays the input once and gives what it left, as text; it must give the
// same text the second time.
template <typename Play>
void check_same_twice(Play&& play) {
    std::string const first = play();
    std::string const second = play();
    if (first != second) {
        fail("the same input ended otherwise the second time",
             detail::difference_of(first, second));
    }
}

// A target's whole answer to an input: `play(data, size)` plays a non-empty input,
// twice, as check_same_twice asks; an empty input plays nothing.
template <typename Play>
int play_each_input_twice(std::uint8_t const* data, std::size_t size, Play&& play) {
    if (size != 0) {
        check_same_twice([&] { return play(data, size); });
    }
    return 0;
}

}  // namespace fuzz_support
