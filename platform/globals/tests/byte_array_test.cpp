#include <globals/byte_array.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <globals/exception.h>

using globals::byte_array;

TEST(ByteArray, BuildsFromTextAndLength) {
    EXPECT_EQ(byte_array("", -1), byte_array());
    EXPECT_EQ(byte_array(nullptr, -1), byte_array());
    EXPECT_EQ(byte_array("abc", -1).to_string(), "abc");
    EXPECT_EQ(byte_array("abcdef", 3).to_string(), "abc");
    EXPECT_EQ(byte_array(std::string("a\0b", 3)).size(), 3u);
    byte_array joined("ab", -1);
    joined += byte_array("cd", -1);
    EXPECT_EQ(joined.to_string(), "abcd");
}

TEST(ByteArray, IntegersReadBackExactlyOverTheirFullRange) {
    EXPECT_EQ(byte_array::from_number(std::numeric_limits<int>::min()).to_int(),
              std::numeric_limits<int>::min());
    EXPECT_EQ(byte_array::from_number(std::numeric_limits<unsigned>::max()).to_uint(),
              std::numeric_limits<unsigned>::max());
    EXPECT_EQ(byte_array::from_number(std::numeric_limits<long long>::min()).to_long_int(),
              std::numeric_limits<long long>::min());
    EXPECT_EQ(byte_array::from_number(std::numeric_limits<unsigned long long>::max())
                  .to_ulong_long_int(),
              std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(byte_array::from_number(-42).to_string(), "-42");
}

TEST(ByteArray, DoublesUseTheAskedDigitsOnlyWhenTheyReadBack) {
    struct double_case {
        double value;
        char const* text;
    };
    double_case const cases[] = {
        {0.1, "0.1"}, {1.5, "1.5"}, {-2.25, "-2.25"}, {100.0, "100"}, {1e-7, "1e-07"},
        // Thirteen significant digits: 12 would not read back, so the exact text is used.
        {1234567.891234, "1234567.891234"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        byte_array const text = byte_array::from_number(c.value, 12);
        EXPECT_EQ(text.to_string(), c.text);
        EXPECT_EQ(text.to_double(), c.value);
    }
    double const third = 1.0 / 3.0;
    EXPECT_EQ(byte_array::from_number(third, 12).to_double(), third);
}

TEST(ByteArray, TextThatIsNotANumberThrows) {
    char const* const bad[] = {"", "12x", " 12", "+1", "1.5", "abc", "99999999999"};
    for (char const* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(byte_array(text, -1).to_int(), globals::exception);
    }
    EXPECT_THROW(byte_array("-1", -1).to_uint(), globals::exception);
    EXPECT_THROW(byte_array("18446744073709551616", -1).to_ulong_long_int(), globals::exception);
    EXPECT_THROW(byte_array("1,5", -1).to_double(), globals::exception);
    try {
        byte_array("12x", -1).to_int();
    } catch (globals::exception const& error) {
        EXPECT_STREQ(error.what(), "Not a number: 12x");
    }
}
