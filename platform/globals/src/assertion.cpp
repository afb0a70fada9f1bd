/*
 * Reports a failed condition as text, on standard error first and in the log second.
 * compose_report holds the one layout and hands it out in pieces, so the standard error path
 * writes each piece straight to the descriptor, while report_text gathers them into one string for
 * the logger. ASSERT runs both paths in that order, and the two free functions offer them
 * separately to a caller that has no assertion object.
 */
#include <globals/assertion.h>

#include <unistd.h>

#include <charconv>
#include <utility>

#include <globals/logger.h>
#include <globals/write_all.h>

namespace globals {
namespace {

// The report's text, handed piece by piece to `put`: "Assertion failed in <file>:
// <function>: <line>", a line end and the message.
template <typename Put>
void compose_report(Put&& put, std::string_view file, std::string_view function, int line,
                    std::string_view message) noexcept {
    // An int takes at most 11 characters with its sign, so to_chars cannot run out of room and its
    // error code needs no check.
    char digits[16];
    auto const number = std::to_chars(digits, digits + sizeof digits, line);
    put("Assertion failed in ");
    put(file);
    put(": ");
    put(function);
    put(": ");
    put(std::string_view(digits, static_cast<std::size_t>(number.ptr - digits)));
    put("\n");
    put(message);
}

std::string report_text(std::string_view file, std::string_view function, int line,
                        std::string_view message) {
    std::string text;
    // The fixed words, the separators and the longest line number come to 36 bytes, so 48 spares
    // the appends a second allocation.
    text.reserve(file.size() + function.size() + message.size() + 48);
    compose_report([&](std::string_view piece) { text.append(piece); }, file, function, line,
                   message);
    return text;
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
    // This comes first because it builds no string: if composing the log text below throws, the
    // report is already out.
    write_assertion_report(m_file, m_function, m_line, m_message);
    try {
        log_past_gate(report_text(m_file, m_function, m_line, m_message));
    } catch (...) {
        // A report that cannot be logged must not take its caller down with it.
    }
}

void write_assertion_report(std::string_view file, std::string_view function, int line,
                            std::string_view message) noexcept {
    compose_report([](std::string_view piece) { write_all(STDERR_FILENO, piece); }, file, function,
                   line, message);
    write_all(STDERR_FILENO, "\n");
}

bool try_log_assertion_report(std::string_view file, std::string_view function, int line,
                              std::string_view message) noexcept {
    try {
        return try_log_past_gate(report_text(file, function, line, message));
    } catch (...) {
        return false;
    }
}

}  // namespace globals
