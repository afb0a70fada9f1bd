#pragma once

#include <cstdint>
#include <string>

namespace globals {

// A point in time as UTC milliseconds since 1970-01-01.
class date_time {
public:
    date_time() = default;
    explicit date_time(std::int64_t milliseconds) : m_milliseconds(milliseconds) {}

    static date_time current_time();

    void reset() { m_milliseconds = 0; }
    std::int64_t milliseconds() const { return m_milliseconds; }

    // "YYYY-MM-DDThh:mm:ss.zzzZ" whatever the format text (callers pass "").
    std::string to_string(std::string const& format) const;

    bool operator==(date_time const& other) const { return m_milliseconds == other.m_milliseconds; }
    bool operator!=(date_time const& other) const { return !(*this == other); }

private:
    std::int64_t m_milliseconds = 0;
};

// Reads what date_time::to_string writes; any other text throws globals::exception.
date_time string_to_date_time(std::string const& text);

}  // namespace globals
