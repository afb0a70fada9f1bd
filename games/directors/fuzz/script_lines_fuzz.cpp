// Table script lines as they come on standard input, cut by script_input, read one
// by one: a line is either refused with globals::exception, whose reason is printable
// (valid UTF-8, no control character) and says something, or read into parts within
// their limits, and a table line read back from its parts reads the same. Read again
// from where the input goes on after any line, as a client restarted after a crash
// reads it, the input gives the lines that followed that line, neither it again nor a
// part of one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <fuzz_support/printable.h>
#include <fuzz_support/reading.h>
#include <globals/exception.h>
#include <gui/table_script.h>

namespace {

using frontend::gui::read_script_line;
using frontend::gui::script_line;
using frontend::gui::script_verb;
using fuzz_support::fail;

bool has_blank(std::string const& text) {
    return text.find_first_of(" \t") != std::string::npos;
}

char const* container_word(session::container_kind container) {
    switch (container) {
        case session::container_kind::tournament:
            return ":tournament";
        case session::container_kind::cyclone:
            return ":cyclone";
        case session::container_kind::cash_game:
            break;
    }
    return "";
}

// The table line that names these parts, every seat written out.
std::string table_line_of(script_line const& read) {
    std::string line =
        fmt::format("table {}{} {} {} {}", read.product, container_word(read.container),
                    read.table_id, read.seats.size(), read.game_type);
    for (session::seat_setup const& seat : read.seats) {
        line += seat.player_id == 0 ? std::string(" 0")
                                    : fmt::format(" {}:{}", seat.player_id, seat.balance);
    }
    return line;
}

bool same_table(script_line const& first, script_line const& second) {
    if (first.product != second.product || first.container != second.container ||
        first.table_id != second.table_id || first.game_type != second.game_type ||
        first.seats.size() != second.seats.size()) {
        return false;
    }
    for (std::size_t index = 0; index < first.seats.size(); ++index) {
        session::seat_setup const& one = first.seats[index];
        session::seat_setup const& other = second.seats[index];
        bool const is_empty = one.player_id == 0;
        if (one.player_id != other.player_id || (!is_empty && one.balance != other.balance)) {
            return false;
        }
    }
    return true;
}

void check_table(script_line const& read, std::string const& line) {
    if (read.product < 1 || read.product > 4 || read.table_id == 0 || read.game_type == 0 ||
        read.seats.empty() || read.seats.size() > 10) {
        fail("a table line out of its limits was read", line);
    }
    for (session::seat_setup const& seat : read.seats) {
        if (!std::isfinite(seat.balance)) {
            fail("a balance that is no finite number was read", line);
        }
    }
    std::string const written = table_line_of(read);
    script_line again;
    try {
        again = read_script_line(written);
    } catch (globals::exception const&) {
        fail("a table line read back from its parts was refused", written);
    }
    if (!same_table(read, again)) {
        fail("a table line read back from its parts reads otherwise", written);
    }
    session::game_type_setup found;
    if (frontend::gui::find_game_type(read.product, read.game_type, found) &&
        (found.id != read.game_type || found.play_item_count > 52)) {
        fail("a game type was found under another id", line);
    }
}

void check_line(std::string const& line) {
    frontend::gui::is_passed_over(line);
    script_line read;
    try {
        read = read_script_line(line);
    } catch (globals::exception const& error) {
        std::string const& reason = error.message();
        if (reason.empty()) {
            fail("a line was refused without a reason", line);
        }
        fuzz_support::check_printable(reason, "the reason a script line is refused");
        return;
    }
    switch (read.verb) {
        case script_verb::table:
            check_table(read, line);
            break;
        case script_verb::command:
            if (read.slave.empty() || has_blank(read.slave) || read.json.empty()) {
                fail("a command line without its slave or JSON was read", line);
            }
            break;
        case script_verb::update:
            if (read.table_id == 0 || read.json.empty()) {
                fail("an update line without its table or JSON was read", line);
            }
            break;
        case script_verb::end:
            if (read.table_id == 0) {
                fail("an end line without its table was read", line);
            }
            break;
    }
}

// The lines of `input` as script_input hands them on, each with where the input goes
// on after it; none when a line was overlong (fuzzed inputs are far shorter).
std::vector<std::pair<std::string, std::uint64_t>> lines_of(std::string_view input) {
    std::vector<std::pair<std::string, std::uint64_t>> lines;
    bool is_overlong = false;
    frontend::gui::script_input const* reader = nullptr;
    frontend::gui::script_input cut(
        {[&](std::string const& line) { lines.emplace_back(line, reader->next_line_offset()); },
         [&] { is_overlong = true; }});
    reader = &cut;
    cut.take(input.data(), input.size());
    cut.finish();
    return is_overlong ? decltype(lines)() : lines;
}

bool starts_with_byte_order_mark(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF";
}

// A line that starts with a byte-order mark is the one place a restart reads apart: a
// client starting there takes it for the mark of its input.
void check_restart_offsets(std::string_view input) {
    auto const lines = lines_of(input);
    constexpr std::size_t most_restarts = 32;
    std::size_t const step = lines.size() / most_restarts + 1;
    for (std::size_t index = 0; index < lines.size(); index += step) {
        std::uint64_t const offset = lines[index].second;
        if (offset > input.size()) {
            fail("a line was said to end past the input", std::string(input));
        }
        std::string_view const rest = input.substr(offset);
        if (starts_with_byte_order_mark(rest)) {
            continue;
        }
        auto const read_again = lines_of(rest);
        if (read_again.size() != lines.size() - index - 1) {
            fail("reading on after a line gave another number of lines", std::string(input));
        }
        for (std::size_t after = 0; after < read_again.size(); ++after) {
            if (read_again[after].first != lines[index + 1 + after].first) {
                fail("reading on after a line gave another line", std::string(input));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    frontend::gui::script_input lines({check_line, [] {}});
    lines.take(reinterpret_cast<char const*>(data), size);
    lines.finish();
    check_restart_offsets(std::string_view(reinterpret_cast<char const*>(data), size));
    return 0;
}
