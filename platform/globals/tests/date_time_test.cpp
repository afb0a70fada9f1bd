/*
 * Pins the text form of globals::date_time: to_string writes it, string_to_date_time reads it back
 * and throws globals::exception for other text. Tables of cases drive all tests but the last, with
 * a trace that tells which row failed. The message of a refusal is compared whole, as it repeats
 * text that may come from outside.
 */
#include <globals/date_time.h>

#include <string>

#include <gtest/gtest.h>

#include <globals/exception.h>

using globals::date_time;
using globals::string_to_date_time;
using namespace std::string_literals;

TEST(DateTime, WritesUtcWithMillisecondsAndReadsItBack) {
    struct date_case {
        std::int64_t milliseconds;
        char const* text;
    };
    // The value -1 is one millisecond before 1970, so the split into seconds and milliseconds must
    // round down: 23:59:59.999 of the day before. The year 2000 is a leap year although it ends a
    // century.
    date_case const cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400123, "2000-02-29T00:00:00.123Z"},
        {1797379199999, "2026-12-15T23:59:59.999Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(date_time(c.milliseconds).to_string(""), c.text);
        EXPECT_EQ(string_to_date_time(c.text), date_time(c.milliseconds));
    }
}

TEST(DateTime, RefusesTextThatIsNotADate) {
    // Each row misses the form in one way: 2026 has no 29 February, hour 24 is refused, and so are
    // a missing Z and a space in place of the T.
    char const* const bad[] = {"", "2026-12-15", "2026-13-01T00:00:00.000Z",
                               "2026-02-29T00:00:00.000Z", "2026-12-15T24:00:00.000Z",
                               "2026-12-15T23:59:59.999", "2026-12-15 23:59:59.999Z"};
    for (char const* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(string_to_date_time(text), globals::exception);
    }
}

// The message quotes the text refused, which may come from outside: escaped, and cut
// between characters after 64 bytes with its length.
TEST(DateTime, TheRefusalQuotesTheTextEscapedAndCut) {
    struct message_case {
        char const* name;
        std::string text;
        std::string message;
    };
    std::string const sixty_four(64, '7');
    // The NUL row needs std::string pieces, since a plain literal would end at the NUL. In the row
    // across the cut, 63 sevens and a three-byte character make 66 bytes; the character would end
    // past byte 64, so only the sevens stay.
    message_case const cases[] = {
        {"a date of another form", "2026-12-15", R"(Not a date and time: "2026-12-15")"},
        {"a NUL byte inside a date", "2026-12-15T23:59"s + '\0' + "59.999Z",
         R"(Not a date and time: "2026-12-15T23:59\x0059.999Z")"},
        {"a line end", "1\nScript line 9 refused: x",
         R"(Not a date and time: "1\nScript line 9 refused: x")"},
        {"terminal escape, DEL and a byte that is no UTF-8", "\x1b[2J\x7f\xff",
         R"(Not a date and time: "\x1b[2J\x7f\xff")"},
        {"64 bytes", sixty_four, "Not a date and time: \"" + sixty_four + "\""},
        {"a character across the cut", std::string(63, '7') + "\xe2\x82\xac",
         "Not a date and time: \"" + std::string(63, '7') + "...\" (66 bytes)"},
        {"a megabyte", std::string(1 << 20, 'x'),
         "Not a date and time: \"" + std::string(64, 'x') + "...\" (1048576 bytes)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            string_to_date_time(c.text);
            // Without this line a text that is wrongly accepted would pass unnoticed, as no
            // exception means no comparison.
            ADD_FAILURE() << "read as a date and time";
        } catch (globals::exception const& refused) {
            EXPECT_EQ(refused.what(), c.message);
        }
    }
}

TEST(DateTime, ResetAndCurrentTime) {
    date_time now = date_time::current_time();
    // The bound lies in November 2023 when counted in milliseconds; a clock that counted seconds
    // would stay far below it.
    EXPECT_GT(now.milliseconds(), 1'700'000'000'000);
    now.reset();
    EXPECT_EQ(now, date_time());
}
