#include <gui/table_script.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace frontend::gui {
namespace {

// The UTF-8 byte-order mark some editors write at the start of a file.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The line without the blanks around it, as a line that says "quit" may have.
std::string without_surrounding_blanks(std::string const& line) {
    char const* const blanks = " \t\n\v\f\r";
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
    std::size_t start = 0;
    for (std::size_t end = m_pending.find('\n', searched); end != std::string::npos;
         end = m_pending.find('\n', start)) {
        std::string const line = m_pending.substr(start, end - start);
        start = end + 1;
        if (!take_line(line)) {
            m_pending.clear();
            return false;
        }
    }
    m_pending.erase(0, start);
    if (m_pending.size() > max_script_line) {
        drop_pending_line();
    }
    return true;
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
    }
    m_is_at_start = false;
    return true;
}

void script_input::finish() {
    if (!m_has_quit && !m_is_dropping_line && !m_pending.empty()) {
        take_line(m_pending);
    }
    m_pending.clear();
    m_is_dropping_line = false;
}

bool script_input::take_line(std::string const& line) {
    if (m_is_dropping_line) {
        m_is_dropping_line = false;
    } else if (line.size() > max_script_line) {
        m_to.overlong_line();
    } else if (without_surrounding_blanks(line) == "quit") {
        m_has_quit = true;
        return false;
    } else {
        m_to.line(line);
    }
    return true;
}

void script_input::drop_pending_line() {
    if (!m_is_dropping_line) {
        m_to.overlong_line();
    }
    m_is_dropping_line = true;
    m_pending.clear();
}

}  // namespace frontend::gui
