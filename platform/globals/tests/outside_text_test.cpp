/*
 * Holds escaped_text, quoted_text and printable_text to how they show text from outside on one
 * line: controls, invisible characters and malformed bytes become visible escapes, other
 * characters stay, and a cut falls between characters. Tables give examples by name, and one sweep
 * over all scalar values compares the escaped set with what test_support::is_hidden_or_control and
 * Qt's categories say. The forms differ in the backslash, which escaped_text doubles and
 * printable_text leaves alone.
 */
#include <globals/outside_text.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <QChar>
#include <gtest/gtest.h>

#include <test_support/hidden_characters.h>

using namespace std::string_literals;

TEST(OutsideText, EscapesWhatCouldBreakTheLineOrDriveTheTerminal) {
    struct text_case {
        char const* name;
        std::string text;
        std::string shown;
    };
    text_case const cases[] = {
        {"plain text and UTF-8 stay", "table 7 \xc3\xa9\xe2\x82\xac\xf0\x9f\x82\xa1",
         "table 7 \xc3\xa9\xe2\x82\xac\xf0\x9f\x82\xa1"},
        {"a line end cannot start a forged line", "a\nScript line 9 refused: x",
         "a\\nScript line 9 refused: x"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"a backslash is doubled, so an escape reads one way", "a\\nb", "a\\\\nb"},
        {"terminal escape and DEL", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"a NUL does not end the text", "7\0 6"s, "7\\x00 6"},
        {"C1 controls", "\xc2\x85\xc2\x9b\xc2\xa0", "\\u0085\\u009b\xc2\xa0"},
        {"a byte-order mark and a zero-width space", "\xef\xbb\xbftable\xe2\x80\x8b",
         "\\ufefftable\\u200b"},
        {"a right-to-left override and an isolate", "a\xe2\x80\xae" "b\xe2\x81\xa6",
         "a\\u202eb\\u2066"},
        {"line and paragraph separators", "a\xe2\x80\xa8x\xe2\x80\xa9", "a\\u2028x\\u2029"},
        {"a soft hyphen, an Arabic letter mark and a word joiner", "\xc2\xad\xd8\x9c\xe2\x81\xa0",
         "\\u00ad\\u061c\\u2060"},
        {"a combining grapheme joiner, a Hangul filler and a variation selector",
         "\xcd\x8f\xe3\x85\xa4\xef\xb8\x8f", "\\u034f\\u3164\\ufe0f"},
        {"tag characters past U+FFFF", "\xf3\xa0\x80\x81\xf3\xa0\x81\xbf",
         "\\U000e0001\\U000e007f"},
        {"an unassigned code point and a noncharacter", "\xcd\xb8\xef\xbf\xbe", "\\u0378\\ufffe"},
        {"characters beside them stay", "\xe2\x80\x94\xe2\x80\xb0\xef\xbb\xbc",
         "\xe2\x80\x94\xe2\x80\xb0\xef\xbb\xbc"},
        {"a wide space, a combining accent and a private-use character stay",
         "\xe3\x80\x80o\xcc\x81\xee\x80\x80", "\xe3\x80\x80o\xcc\x81\xee\x80\x80"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a character cut short by the text's end", "ab\xe2\x82", "ab\\xe2\\x82"},
        {"a character cut short by another", "\xe2\x82" "a", "\\xe2\\x82a"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(globals::escaped_text(c.text), c.shown);
    }
}

TEST(OutsideText, CutsBetweenCharactersWithinTheLimit) {
    struct cut_case {
        char const* name;
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    // The limit counts bytes of the input, not of the output: two line ends within a limit of 2
    // give four characters. The euro sign after "ab" takes bytes 3 to 5, so a limit of 4 drops it
    // whole and a limit of 5 keeps it.
    cut_case const cases[] = {
        {"within the limit", "abc", 3, "abc"},
        {"plain cut", "abcdef", 4, "abcd"},
        {"a character across the limit stays out", "ab\xe2\x82\xac", 4, "ab"},
        {"a character that ends at the limit stays in", "ab\xe2\x82\xac", 5, "ab\xe2\x82\xac"},
        {"an escaped byte counts as one", "\n\n\n", 2, "\\n\\n"},
        {"a byte that is no UTF-8 counts as one", "\xff\xff\xff", 1, "\\xff"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(globals::escaped_text(c.text, c.limit), c.shown);
    }
}

// Without a limit given, 64 bytes are quoted: 64 pass unmarked, while 65 lose one and gain the
// dots and the full length. The quotes stand even around empty text.
TEST(OutsideText, QuotesAndTellsTheLengthOfWhatItCut) {
    EXPECT_EQ(globals::quoted_text("7x"), "\"7x\"");
    EXPECT_EQ(globals::quoted_text(""), "\"\"");
    EXPECT_EQ(globals::quoted_text("a\nb"), "\"a\\nb\"");
    EXPECT_EQ(globals::quoted_text(std::string(64, 'x')), "\"" + std::string(64, 'x') + "\"");
    EXPECT_EQ(globals::quoted_text(std::string(65, 'x')),
              "\"" + std::string(64, 'x') + "...\" (65 bytes)");
    // 63 plain bytes and a euro sign: the sign would pass the limit, so it is left out.
    EXPECT_EQ(globals::quoted_text(std::string(63, 'x') + "\xe2\x82\xac"),
              "\"" + std::string(63, 'x') + "...\" (66 bytes)");
}

TEST(OutsideText, PrintableTextKeepsTheEscapesItIsGiven) {
    // JSON as written: its escapes stay readable, what it leaves raw is escaped.
    EXPECT_EQ(globals::printable_text("\"a\\rb\\u001b\x7f\xc2\x85\""),
              "\"a\\rb\\u001b\\x7f\\u0085\"");
    // Keeping the backslashes does not mean keeping raw controls: a real line end and a byte that
    // is no UTF-8 are still escaped.
    EXPECT_EQ(globals::printable_text("a\nb\xff"), "a\\nb\\xff");
    EXPECT_EQ(globals::printable_text("ab\xe2\x82\xac", 4), "ab");
}

namespace {

// Encodes by hand, so that the sweep does not lean on the code it checks. The bits are split into
// groups of six behind a lead byte: U+20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is E2
// 82 AC. The code must be a scalar value, as surrogates and values past U+10FFFF are not caught
// here.
std::string utf8_of(char32_t code) {
    // The cast is needed because a braced list does not accept the narrowing from char32_t to
    // char.
    auto const byte = [](char32_t value) { return static_cast<char>(value); };
    if (code < 0x80) {
        // The form with a count keeps U+0000 as a string of one byte.
        return std::string(1, byte(code));
    }
    if (code < 0x800) {
        return {byte(0xC0 | code >> 6), byte(0x80 | (code & 0x3F))};
    }
    if (code < 0x10000) {
        return {byte(0xE0 | code >> 12), byte(0x80 | (code >> 6 & 0x3F)),
                byte(0x80 | (code & 0x3F))};
    }
    return {byte(0xF0 | code >> 18), byte(0x80 | (code >> 12 & 0x3F)),
            byte(0x80 | (code >> 6 & 0x3F)), byte(0x80 | (code & 0x3F))};
}

// An escape in printable ASCII, which holds no character of those classes.
bool is_ascii_escape(std::string const& shown) {
    // A lone backslash does not count as an escape, hence the length above one.
    return shown.size() > 1 && shown[0] == '\\' &&
           std::all_of(shown.begin(), shown.end(),
                       [](char byte) { return byte >= ' ' && byte <= '~'; });
}

std::string code_point_name(char32_t code) {
    char name[16];
    // At least four digits are written and more where needed; the longest name here, "U+10FFFF",
    // fits the buffer with its end.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace

// Every Unicode scalar value alone: each one ICU's data puts in an escaped class comes
// out as a plain ASCII escape, each other one that Qt's data knows comes out as it
// went in. Qt 5 knows an older Unicode than ICU may: what it does not know is escaped
// as well, and not judged here.
TEST(OutsideText, EscapesEveryCharacterOfTheClassesByTheirUnicodeProperty) {
    // Failures are gathered by name instead of asserted one by one, and each list stops growing at
    // about 200 bytes, so that a wide failure stays readable.
    std::string raw_ones;
    std::string escaped_ones;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        // Surrogates are no scalar values and have no valid UTF-8 form.
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        std::string const text = utf8_of(code);
        std::string const shown = globals::escaped_text(text);
        if (test_support::is_hidden_or_control(code)) {
            if (!is_ascii_escape(shown) && raw_ones.size() < 200) {
                raw_ones += code_point_name(code) + " ";
            }
        } else if (code != '\\' &&
                   QChar::category(static_cast<uint>(code)) != QChar::Other_NotAssigned) {
            // A backslash does not get here: it is in no hidden class and yet is doubled, so it
            // would be listed wrongly.
            if (shown != text && escaped_ones.size() < 200) {
                escaped_ones += code_point_name(code) + " ";
            }
        }
    }
    // Comparing with an empty text makes a failure print the code points themselves.
    EXPECT_EQ(raw_ones, "") << "shown raw";
    EXPECT_EQ(escaped_ones, "") << "escaped, but in none of the classes";
}

// Past U+FFFF a character is written with eight hex digits, below with four.
TEST(OutsideText, WritesAnEscapedCharacterWithFourOrEightHexDigits) {
    EXPECT_EQ(globals::escaped_text("\xe2\x80\xa8"), "\\u2028");
    // The bytes carry 0x1B, 0x32 and 0x20 in their low bits: 0x1B000 + 0xC80 + 0x20 is 0x1BCA0,
    // padded to eight digits.
    EXPECT_EQ(globals::escaped_text("\xf0\x9b\xb2\xa0"), "\\U0001bca0");
    EXPECT_EQ(globals::escaped_text("\xf3\xa0\x87\xaf"), "\\U000e01ef");
    EXPECT_EQ(globals::printable_text("\xf3\xa0\x80\xa0"), "\\U000e0020");
    EXPECT_EQ(globals::quoted_text("a\xe2\x80\xa9"), "\"a\\u2029\"");
}
