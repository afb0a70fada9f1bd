#pragma once

#include <string>

namespace globals {

// A checked condition with the place it was made. ASSERT() on a false condition
// writes the report to standard error and to the log, past the logging gate, so
// that it survives with logging off (the crash report goes this way).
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

}  // namespace globals
