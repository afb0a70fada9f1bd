/*
 * Converts between numbers and their text in an array built on std::string, with conversions that
 * do not depend on the locale. Reading is strict: parse_number takes the whole text or throws
 * through throw_not_a_number. Writing a double keeps the requested digits only where they read
 * back as the same value.
 */
#include <globals/byte_array.h>

#include <charconv>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include <globals/exception.h>
#include <globals/outside_text.h>

namespace globals {
namespace {

// The text may come from outside and be of any length: the message quotes only its
// start, escaped, and its length.
[[noreturn]] void throw_not_a_number(std::string const& text) {
    bool const is_cut = text.size() > quoted_text_limit;
    throw exception(fmt::format("Not a number: \"{}\"{} ({} bytes)",
                                escaped_text(text, quoted_text_limit), is_cut ? "..." : "",
                                text.size()));
}

template <typename Number>
Number parse_number(std::string const& text) {
    Number value{};
    char const* first = text.data();
    char const* last = first + text.size();
    auto const [end, error] = std::from_chars(first, last, value);
    // Each test catches something else: "12x" stops before the end, " 5" and "+5" do not parse,
    // and "4294967296" is out of range for an int.
    if (text.empty() || error != std::errc() || end != last) {
        throw_not_a_number(text);
    }
    return value;
}

template <typename Number>
byte_array integer_text(Number value) {
    // The longest 64-bit values, signed or unsigned, take 20 characters.
    char buffer[24];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return byte_array(std::string(buffer, result.ptr));
}

}  // namespace

byte_array::byte_array(char const* text, int length) {
    if (text == nullptr) {
        return;
    }
    // A negative length means text up to its NUL; otherwise exactly that many bytes are taken,
    // NULs included, so the caller must own them all.
    if (length < 0) {
        assign(text);
    } else {
        assign(text, static_cast<std::size_t>(length));
    }
}

byte_array::byte_array(std::string const& text) : std::string(text) {}

byte_array& byte_array::operator+=(byte_array const& other) {
    append(other);
    return *this;
}

byte_array byte_array::from_number(int value) { return integer_text(value); }
byte_array byte_array::from_number(unsigned value) { return integer_text(value); }
byte_array byte_array::from_number(long long value) { return integer_text(value); }
byte_array byte_array::from_number(unsigned long long value) { return integer_text(value); }

byte_array byte_array::from_number(double value, int digits) {
    // With 6 digits 0.1 gives "0.1", which reads back equal and is kept; 1234567.5 gives
    // "1.23457e+06", which reads back as 1234570, so the exact form "1234567.5" is used instead. A
    // digit count below 1 counts as 1.
    std::string const short_form = fmt::format("{:.{}g}", value, digits > 0 ? digits : 1);
    double read_back = 0.0;
    auto const parsed =
        std::from_chars(short_form.data(), short_form.data() + short_form.size(), read_back);
    // NaN is unequal even to itself, so it needs a test of its own to count as read back.
    if (parsed.ec == std::errc() && (read_back == value || value != value)) {
        return byte_array(short_form);
    }
    char buffer[32];
    // Without a precision to_chars writes the shortest text that reads back as the same double, at
    // most 24 characters.
    auto const exact = std::to_chars(buffer, buffer + sizeof buffer, value);
    return byte_array(std::string(buffer, exact.ptr));
}

int byte_array::to_int() const { return parse_number<int>(*this); }
unsigned byte_array::to_uint() const { return parse_number<unsigned>(*this); }
long long byte_array::to_long_int() const { return parse_number<long long>(*this); }
unsigned long long byte_array::to_ulong_long_int() const {
    return parse_number<unsigned long long>(*this);
}
double byte_array::to_double() const { return parse_number<double>(*this); }

}  // namespace globals
