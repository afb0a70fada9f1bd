/*
 * Checks that byte_array is built with the right bytes, that numbers come back exactly through
 * their text, which texts are refused as numbers, and what the refusal says. The cases sit at the
 * edges, such as type limits, one past a limit and a cut inside a character. The tests share no
 * state and can run in any order.
 */
#include <globals/byte_array.h>

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include <globals/exception.h>

using globals::byte_array;
using namespace std::string_literals;

TEST(ByteArray, BuildsFromTextAndLength) {
    // A length of -1 means the text runs to its terminator, and with it a null pointer gives an
    // empty array. A std::string brings its own length, so the NUL in the middle is kept below.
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
    // A third cut to 12 digits, 0.333333333333, reads back as another double. Only the value is
    // checked here, not the text.
    double const third = 1.0 / 3.0;
    EXPECT_EQ(byte_array::from_number(third, 12).to_double(), third);
}

TEST(ByteArray, TextThatIsNotANumberThrows) {
    // The whole text must be the number: leading space, a plus sign and trailing letters are each
    // refused. 99999999999 has only digits, but is past the largest int, 2147483647.
    char const* const bad[] = {"", "12x", " 12", "+1", "1.5", "abc", "99999999999"};
    for (char const* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(byte_array(text, -1).to_int(), globals::exception);
    }
    EXPECT_THROW(byte_array("-1", -1).to_uint(), globals::exception);
    EXPECT_THROW(byte_array("18446744073709551616", -1).to_ulong_long_int(), globals::exception);
    EXPECT_THROW(byte_array("1,5", -1).to_double(), globals::exception);
}

// Outside text of any length: the message quotes at most its first 64 bytes, cut
// between characters, with what could break the line or drive a terminal escaped.
TEST(ByteArray, TheNotANumberMessageQuotesAtMost64BytesAndTheLength) {
    struct message_case {
        char const* name;
        std::string text;
        std::string message;
    };
    // The x in byte 64 keeps the text from being a number; digits alone would be one to
    // to_double().
    std::string const sixty_four = std::string(63, '7') + "x";
    // The three-byte character of the last case takes bytes 64 to 66, so the quote stops after
    // byte 63 while the count still gives all 66. The raw strings expect a written backslash and
    // letter, not the control byte itself.
    message_case const cases[] = {
        {"short", "12x", R"(Not a number: "12x" (3 bytes))"},
        {"empty", "", R"(Not a number: "" (0 bytes))"},
        {"64 bytes", sixty_four, "Not a number: \"" + sixty_four + "\" (64 bytes)"},
        {"65 bytes", sixty_four + "7", "Not a number: \"" + sixty_four + "\"... (65 bytes)"},
        {"a megabyte", std::string(1 << 20, 'x'),
         "Not a number: \"" + std::string(64, 'x') + "\"... (1048576 bytes)"},
        {"a NUL byte", "7\0 6"s, R"(Not a number: "7\x00 6" (4 bytes))"},
        {"a line end", "7\nScript line 9 refused: x",
         R"(Not a number: "7\nScript line 9 refused: x" (26 bytes))"},
        {"terminal escape, DEL and a byte that is no UTF-8", "\x1b[2J\x7f\xff",
         R"(Not a number: "\x1b[2J\x7f\xff" (6 bytes))"},
        {"a character across the cut", std::string(63, '7') + "\xe2\x82\xac",
         "Not a number: \"" + std::string(63, '7') + "\"... (66 bytes)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The unary plus turns each lambda into a plain function pointer; without it the three
        // have different types and cannot share one list. Each reader must give the same message.
        for (auto const& read : {+[](byte_array const& bytes) { bytes.to_int(); },
                                 +[](byte_array const& bytes) { bytes.to_ulong_long_int(); },
                                 +[](byte_array const& bytes) { bytes.to_double(); }}) {
            try {
                read(byte_array(c.text));
                ADD_FAILURE() << "no exception";
            } catch (globals::exception const& error) {
                EXPECT_EQ(error.what(), c.message);
            }
        }
    }
}
