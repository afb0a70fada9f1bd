#include <globals/assertion.h>

#include <unistd.h>

#include <utility>

#include <fmt/format.h>

#include <globals/logger.h>

namespace globals {
namespace {

void write_all(int descriptor, std::string const& text) {
    char const* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t const written = ::write(descriptor, data, left);
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

assertion::assertion(bool condition, std::string file, std::string function, int line,
                     std::string message)
    : m_condition(condition),
      m_file(std::move(file)),
      m_function(std::move(function)),
      m_line(line),
      m_message(std::move(message)) {}

void assertion::ASSERT() const noexcept {
    if (m_condition) {
        return;
    }
    try {
        std::string const report =
            fmt::format("Assertion failed in {}: {}: {}\n{}", m_file, m_function, m_line, m_message);
        write_all(STDERR_FILENO, report + "\n");
        log_past_gate(report);
    } catch (...) {
        // A report that cannot be made must not take its caller down with it.
    }
}

}  // namespace globals
