/*
 * Converts between a count of milliseconds since 1970-01-01 UTC and text such as
 * 1970-01-01T00:00:00.000Z. Writing splits the count into whole days and the time within the day,
 * then turns the days into a date; reading checks the text, turns its date into days and adds the
 * time back. Both directions rest on the same day arithmetic, so the two civil functions must stay
 * exact inverses.
 */
#include <globals/date_time.h>

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include <globals/exception.h>
#include <globals/outside_text.h>

namespace globals {
namespace {

constexpr std::int64_t milliseconds_per_day = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// civil-date algorithms).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so a leap day falls at a year's end and shifts no later month.
    // 1970-01-01 becomes year 1969, era 4, year of era 369, day of year 306, and comes out as day
    // 0.
    year -= month <= 2;
    std::int64_t const era = (year >= 0 ? year : year - 399) / 400;
    auto const year_of_era = static_cast<unsigned>(year - era * 400);
    unsigned const day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

struct civil_date {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

civil_date civil_from_days(std::int64_t days) {
    days += 719468;
    // Subtracting 146096 first makes the division round down for negative days, which keeps
    // day_of_era within 0 to 146096.
    std::int64_t const era = (days >= 0 ? days : days - 146096) / 146097;
    auto const day_of_era = static_cast<unsigned>(days - era * 146097);
    unsigned const year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    unsigned const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    unsigned const shifted_month = (5 * day_of_year + 2) / 153;
    unsigned const day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    unsigned const month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2), month, day};
}

// Rounds down where / rounds towards zero: -1 ms gives day -1, and to_string then prints
// 23:59:59.999 of 1969-12-31.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t const quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

}  // namespace

date_time date_time::current_time() {
    auto const now = std::chrono::system_clock::now().time_since_epoch();
    return date_time(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string date_time::to_string(std::string const& /*format*/) const {
    std::int64_t const days = floor_div(m_milliseconds, milliseconds_per_day);
    std::int64_t const in_day = m_milliseconds - days * milliseconds_per_day;
    civil_date const date = civil_from_days(days);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month,
                       date.day, in_day / 3'600'000, in_day / 60'000 % 60, in_day / 1000 % 60,
                       in_day % 1000);
}

date_time string_to_date_time(std::string const& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int consumed = 0;
    // sscanf does not count %n among its seven, so consumed stays 0 when the final Z is missing.
    bool const is_parsed =
        text.size() == 24 &&
        std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%3uZ%n", &year, &month, &day, &hour,
                    &minute, &second, &millisecond, &consumed) == 7 &&
        consumed == 24 && text[4] == '-' && text[7] == '-' && text[19] == '.';
    // The month range is tested before days_in_month, which indexes its table with month - 1.
    if (!is_parsed || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        // The text may come from outside and be of any length.
        throw exception("Not a date and time: " + quoted_text(text));
    }
    std::int64_t const days = days_from_civil(year, month, day);
    return date_time(days * milliseconds_per_day + hour * 3'600'000LL + minute * 60'000LL +
                     second * 1000LL + millisecond);
}

}  // namespace globals
