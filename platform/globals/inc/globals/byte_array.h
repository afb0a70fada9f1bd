#pragma once

#include <string>

namespace globals {

// The byte string in which property values and events travel. Numbers are written
// as decimal text in the C locale and read back exactly; text that is not a number
// of the asked kind throws globals::exception("Not a number: ..."), which quotes at
// most the text's first 64 bytes and gives its length.
class byte_array : public std::string {
public:
    byte_array() = default;
    // length -1 takes the text up to its terminator; a null text gives an empty array.
    byte_array(char const* text, int length);
    byte_array(std::string const& text);  // NOLINT: implicit by design, like the framework's
    byte_array(byte_array const&) = default;
    byte_array(byte_array&&) = default;
    byte_array& operator=(byte_array const&) = default;
    byte_array& operator=(byte_array&&) = default;

    byte_array& operator+=(byte_array const& other);

    static byte_array from_number(int value);
    static byte_array from_number(unsigned value);
    static byte_array from_number(long long value);
    static byte_array from_number(unsigned long long value);
    // `digits` significant digits when they read back to the same double, else the
    // shortest text that does.
    static byte_array from_number(double value, int digits);

    int to_int() const;
    unsigned to_uint() const;
    long long to_long_int() const;
    unsigned long long to_ulong_long_int() const;
    double to_double() const;
    std::string to_string() const { return *this; }
};

}  // namespace globals
