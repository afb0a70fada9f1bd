#include <globals/outside_text.h>

#include <string>

#include <gtest/gtest.h>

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
        {"characters beside them stay", "\xe2\x80\x94\xe2\x80\xb0\xef\xbb\xbe",
         "\xe2\x80\x94\xe2\x80\xb0\xef\xbb\xbe"},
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
    EXPECT_EQ(globals::printable_text("a\nb\xff"), "a\\nb\\xff");
    EXPECT_EQ(globals::printable_text("ab\xe2\x82\xac", 4), "ab");
}
