#include <globals/date_time.h>

#include <gtest/gtest.h>

#include <globals/exception.h>

using globals::date_time;
using globals::string_to_date_time;

TEST(DateTime, WritesUtcWithMillisecondsAndReadsItBack) {
    struct date_case {
        std::int64_t milliseconds;
        char const* text;
    };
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
    char const* const bad[] = {"", "2026-12-15", "2026-13-01T00:00:00.000Z",
                               "2026-02-29T00:00:00.000Z", "2026-12-15T24:00:00.000Z",
                               "2026-12-15T23:59:59.999", "2026-12-15 23:59:59.999Z"};
    for (char const* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(string_to_date_time(text), globals::exception);
    }
}

TEST(DateTime, ResetAndCurrentTime) {
    date_time now = date_time::current_time();
    EXPECT_GT(now.milliseconds(), 1'700'000'000'000);
    now.reset();
    EXPECT_EQ(now, date_time());
}
