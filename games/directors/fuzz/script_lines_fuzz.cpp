// Table script lines as they come on standard input, cut by script_input, read one
// by one: a line is either refused with globals::exception, whose reason is printable
// (valid UTF-8, no control character) and says something, or read into parts within
// their limits, and a table line read back from its parts reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    frontend::gui::script_input lines({check_line, [] {}});
    lines.take(reinterpret_cast<char const*>(data), size);
    lines.finish();
    return 0;
}
