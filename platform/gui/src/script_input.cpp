#include <gui/table_script.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace frontend::gui {
namespace {

// The UTF-8 byte-order mark some editors write at the start of a file.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// What ends a line: LF, CR, or the two as CRLF. No line holds either.
char const* const line_ends = "\r\n";

// The line without the blanks around it, as a line that says "quit" may have.
std::string without_surrounding_blanks(std::string const& line) {
    char const* const blanks = " \t\v\f";
    std::size_t const first = line.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace

script_input::script_input(receiver to) : m_to(std::move(to)) {}

bool script_input::take(char const* bytes, std::size_t count) {
    if (m_has_quit) {
        return false;
    }
    std::size_t searched = m_pending.size();
    m_pending.append(bytes, count);
    if (m_is_at_start) {
        if (!skip_byte_order_mark()) {
            return true;
        }
        // What was kept while it might have been a mark was never searched, and the
        // mark, once dropped, moved what follows it.
        searched = 0;
    }
    std::size_t start = skip_line_feed_of_cut_line_end();
    for (std::size_t end = m_pending.find_first_of(line_ends, std::max(start, searched));
         end != std::string::npos; end = m_pending.find_first_of(line_ends, start)) {
        std::string const line = m_pending.substr(start, end - start);
        start = after_line_end(end);
        if (!take_line(line, m_pending_offset + start)) {
            m_pending.clear();
            return false;
        }
    }
    m_pending_offset += start;
    m_pending.erase(0, start);
    if (m_pending.size() > max_script_line) {
        drop_pending_line();
    }
    return true;
}

std::size_t script_input::skip_line_feed_of_cut_line_end() {
    if (!m_is_after_carriage_return || m_pending.empty()) {
        return 0;
    }
    m_is_after_carriage_return = false;
    return m_pending.front() == '\n' ? 1 : 0;
}

std::size_t script_input::after_line_end(std::size_t end) {
    if (m_pending[end] != '\r') {
        return end + 1;
    }
    if (end + 1 == m_pending.size()) {
        // The line is whole already; whether an LF follows, the next bytes tell.
        m_is_after_carriage_return = true;
        return end + 1;
    }
    return m_pending[end + 1] == '\n' ? end + 2 : end + 1;
}

bool script_input::skip_byte_order_mark() {
    std::size_t const compared = std::min(m_pending.size(), byte_order_mark.size());
    bool const is_mark_so_far =
        std::string_view(m_pending).substr(0, compared) == byte_order_mark.substr(0, compared);
    if (is_mark_so_far && compared < byte_order_mark.size()) {
        return false;
    }
    if (is_mark_so_far) {
        m_pending.erase(0, byte_order_mark.size());
        m_pending_offset += byte_order_mark.size();
    }
    m_is_at_start = false;
    return true;
}

void script_input::finish() {
    if (!m_has_quit && !m_pending.empty()) {
        take_line(m_pending, m_pending_offset + m_pending.size());
    }
    m_pending.clear();
    m_is_dropping_line = false;
    m_is_after_carriage_return = false;
}

bool script_input::take_line(std::string const& line, std::uint64_t next_line_offset) {
    if (m_is_dropping_line) {
        m_is_dropping_line = false;
        m_next_line_offset = next_line_offset;
    } else if (line.size() > max_script_line) {
        m_next_line_offset = next_line_offset;
        m_to.overlong_line();
    } else if (without_surrounding_blanks(line) == "quit") {
        m_has_quit = true;
        return false;
    } else {
        m_next_line_offset = next_line_offset;
        m_to.line(line);
    }
    return true;
}

void script_input::drop_pending_line() {
    if (!m_is_dropping_line) {
        m_to.overlong_line();
    }
    m_is_dropping_line = true;
    m_pending_offset += m_pending.size();
    m_pending.clear();
}

}  // namespace frontend::gui
