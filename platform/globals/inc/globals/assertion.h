#pragma once

#include <string>
#include <string_view>

namespace globals {

// A checked condition with the place it was made. ASSERT() on a false condition
// writes the report to standard error and to the log, past the logging gate, so
// that it survives with logging off.
class assertion {
public:
    assertion(bool condition, std::string file, std::string function, int line,
              std::string message);

    void ASSERT() const noexcept;

private:
    bool m_condition;
    std::string m_file;
    std::string m_function;
    int m_line;
    std::string m_message;
};

// The two halves of a failed assertion's report, for a signal handler that cannot
// build an assertion. The first writes to standard error with write(2) alone: it
// allocates and locks nothing. The second logs past the gate as ASSERT does, but
// gives up (false) while a log call keeps the log busy, since that caller may be
// the interrupted thread.
void write_assertion_report(std::string_view file, std::string_view function, int line,
                            std::string_view message) noexcept;
bool try_log_assertion_report(std::string_view file, std::string_view function, int line,
                              std::string_view message) noexcept;

}  // namespace globals
