// Table scripts played as the client plays its standard input: the four directors
// loaded from the folder they are built in, every line through the script player.
// Nothing may crash or leak, and the player keeps its promises on standard error:
// - a line gives at most one line there: a refusal "Script line <n> refused:
//   <reason>" with its own number and a reason, or, for a command, the notice of a
//   board without seats, "Script line <n>: the board of table ...", with its own
//   number too; each such line is printable (valid UTF-8, no control character), so
//   that no outside text it quotes can break it in two or drive a terminal;
// - a line that is not played is refused: one that cannot be read, a command for no
//   open table's slave, an update or end for no open table, a table line for one
//   open already; a passed-over line gives nothing;
// - a refused line changes nothing: what the lines played before left on the open
//   tables (board, match, game, options, seats) is still there after it;
// - the input is cut into lines as standard input is (script_input, fed in small
//   chunks): every line, the last one without its line end too, up to a "quit", and
//   a byte-order mark that starts the input skipped; reads of 1, 2 or 3 bytes give
//   the same lines;
// - at the end of the script each table still open is told once, in the order of
//   the ids, with the line that opened it;
// - the player takes the script for one that failed (the client's exit status 2)
//   from the first line it wrote on standard error that is no notice: a refusal or
//   a table never ended.
//
// One player serves the whole run, its directors bound once. After each input the
// tables it left open are ended and the containers' options, which "update ...
// options" lines change, are brought back as they were made; the input played twice
// writes the same lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/options.h>
#include <database/store.h>
#include <fuzz_support/printable.h>
#include <fuzz_support/reading.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <globals/exception.h>
#include <gui/table_script.h>
#include <protocol/protocol_type.h>

namespace db = vantorin::database;
namespace gui = frontend::gui;

namespace {

using fuzz_support::fail;
using fuzz_support::starts_with;

struct container_word {
    db::kind kind;
    char const* word;
};
container_word const containers[] = {{db::kind::cash_game, ":cash_game"},
                                     {db::kind::tournament, ":tournament"},
                                     {db::kind::cyclone_distributor, ":cyclone"}};
// A game type the script knows for each product, 1 to 4.
unsigned const game_types[] = {10, 1, 11, 15};

std::string const refusal_start = "Script line ";
// An overlong line, as the cut input lists it.
std::string const overlong_mark = "<overlong>";
std::string const notice_start = ": the board of table ";
std::string const unreadable = "unreadable: ";

// What the open tables hold, by id.
using table_states = std::map<unsigned, std::string>;

table_states states_of(std::set<unsigned> const& open) {
    table_states states;
    for (unsigned const id : open) {
        std::vector<db::object*> const found = db::store::find_all(db::kind::table, id);
        if (found.size() != 1) {
            fail("an open table of the script is not in the store once", std::to_string(id));
        }
        states[id] = fuzz_support::state_of(*static_cast<db::table const*>(found.front()));
    }
    return states;
}

// Why the script player may not play the line, from the tables open before it: an
// empty text when it may.
std::string must_refuse(std::string const& line, std::set<unsigned> const& open) {
    gui::script_line read;
    try {
        read = gui::read_script_line(line);
    } catch (globals::exception const& error) {
        return unreadable + error.message();
    }
    bool const is_open = open.count(read.table_id) != 0;
    switch (read.verb) {
        case gui::script_verb::table:
            return is_open ? "a table open already" : "";
        case gui::script_verb::update:
        case gui::script_verb::end:
            return is_open ? "" : "no open table";
        case gui::script_verb::command:
            for (unsigned const id : open) {
                if (read.slave == fmt::format("table_{}", id)) {
                    return "";
                }
            }
            return "no open table's slave";
    }
    return "";
}

// The player of the run, what it writes, and the containers' options as made.
class kept_player {
public:
    kept_player()
        : m_player(
              DIRECTOR_FOLDER, [this](std::string const& line) { m_output += line + "\n"; },
              [this](std::string const& line) { m_errors.push_back(line); }) {
        make_containers();
        m_tables = db::store::count(db::kind::table);
    }

    // Plays one line of an input (`number` within it) and checks what it wrote on
    // standard error; what it wrote there, numbered within the input.
    std::string play(std::string const& line, std::size_t number, std::set<unsigned>& open) {
        std::string const refusal = gui::is_passed_over(line) ? "" : must_refuse(line, open);
        // A line is read whole before it is played: one that cannot be read changes
        // nothing, and the tables need no look before it.
        bool const is_readable = !gui::is_passed_over(line) && !starts_with(refusal, unreadable);
        std::optional<table_states> const before =
            is_readable ? std::optional<table_states>(states_of(open)) : std::nullopt;
        std::vector<std::string> const errors = play_line(line);
        if (errors.size() > 1) {
            fail("one line gave more than one error line", line + "\n" + errors.back());
        }
        std::string const error = errors.empty() ? "" : errors.front();
        fuzz_support::check_printable(error, "a script error line");
        std::string const own_start = fmt::format("{}{}", refusal_start, m_line_number);
        bool const is_notice = starts_with(error, own_start + notice_start);
        bool const is_refused = !is_notice && starts_with(error, refusal_start);
        if (is_refused) {
            check_refusal(error, line, before, open);
        } else if (!error.empty()) {
            check_notice(error, line);
        }
        if (!is_refused && !refusal.empty()) {
            fail("a line that cannot be played was not refused", refusal + "\n" + line);
        }
        if (gui::is_passed_over(line) && !error.empty()) {
            fail("a passed-over line wrote an error line", line + "\n" + error);
        }
        if (!is_refused) {
            note_played(line, number, open);
        }
        check_status(is_refused, line);
        if (error.empty()) {
            return "";
        }
        std::string const said = error.substr(error.find(':') + 2);
        return is_refused ? fmt::format("line {} refused: {}\n", number, said)
                          : fmt::format("line {}: {}\n", number, said);
    }

    // A line dropped as overlong before it was read: refused by its number.
    std::string refuse_overlong(std::size_t number) {
        m_errors.clear();
        m_player.refuse_overlong_line();
        ++m_line_number;
        if (m_errors.size() != 1) {
            fail("an overlong line was not refused once");
        }
        check_refusal(m_errors.front(), overlong_mark, std::nullopt, {});
        check_status(true, overlong_mark);
        return fmt::format("line {} refused as overlong\n", number);
    }

    // Ends the script, whose open tables are told, then ends those tables and brings the
    // options back; gives what the end told, and what the input wrote on standard
    // output.
    std::string finish(std::set<unsigned> const& open) {
        std::string const told = tell_open_tables(open);
        for (unsigned const table : open) {
            if (!play_line(fmt::format("end {}", table)).empty()) {
                fail("an open table could not be ended", std::to_string(table));
            }
        }
        if (db::store::count(db::kind::table) != m_tables) {
            fail("the script left a table in the store");
        }
        for (auto const& [at, made] : m_options) {
            db::table_options* const options = options_at(std::get<0>(at), std::get<1>(at));
            globals::byte_array text(made);
            if (options == nullptr || !options->deserialize(text) ||
                options->serialize(protocol::utilities::json).to_string() != made) {
                fail("a container's options could not be brought back");
            }
        }
        std::string written = told + m_output;
        m_output.clear();
        m_opened.clear();
        return written;
    }

private:
    std::vector<std::string> play_line(std::string const& line) {
        m_errors.clear();
        m_player.play(line);
        ++m_line_number;
        return m_errors;
    }

    void check_refusal(std::string const& error, std::string const& line,
                       std::optional<table_states> const& before,
                       std::set<unsigned> const& open) const {
        std::string const start = fmt::format("{}{} refused: ", refusal_start, m_line_number);
        if (!starts_with(error, start) || error.size() == start.size()) {
            fail("a refusal does not give its line's number and a reason", start + "\n" + error);
        }
        if (before && states_of(open) != *before) {
            fail("a refused line changed what the lines before it left", line + "\n" + error);
        }
    }

    // The player has failed since it first wrote a failure; it never forgets one, so
    // the status is checked over the whole run, not by input.
    void check_status(bool is_failure, std::string const& line) {
        m_has_written_failure = m_has_written_failure || is_failure;
        if (m_player.has_failed() != m_has_written_failure) {
            fail(m_has_written_failure ? "a failure left the player's status as played"
                                       : "the player failed without writing why",
                 line);
        }
    }

    void check_notice(std::string const& error, std::string const& line) const {
        gui::script_line read;
        try {
            read = gui::read_script_line(line);
        } catch (globals::exception const&) {
            fail("an unreadable line wrote a notice", error);
        }
        std::string const start = fmt::format("{}{}{}", refusal_start, m_line_number, notice_start);
        if (read.verb != gui::script_verb::command || !starts_with(error, start) ||
            error.find(": send its board data first") == std::string::npos) {
            fail("a line wrote an error line that is neither a refusal nor the notice", error);
        }
    }

    // The tables a played line (`number` within its input) opens or ends.
    void note_played(std::string const& line, std::size_t number, std::set<unsigned>& open) {
        if (gui::is_passed_over(line)) {
            return;
        }
        gui::script_line const read = gui::read_script_line(line);
        if (read.verb == gui::script_verb::table) {
            open.insert(read.table_id);
            m_opened[read.table_id] = {m_line_number, number};
        } else if (read.verb == gui::script_verb::end) {
            open.erase(read.table_id);
            m_opened.erase(read.table_id);
        }
    }

    // The end of the script tells each open table once, by the line that opened it;
    // what it told, numbered within the input.
    std::string tell_open_tables(std::set<unsigned> const& open) {
        m_errors.clear();
        m_player.end_script();
        std::vector<std::string> expected;
        std::string told;
        for (unsigned const table : open) {
            auto const [player_number, input_number] = m_opened.at(table);
            expected.push_back(fmt::format(
                "table {}, opened on script line {}, was never ended and printed no end line",
                table, player_number));
            told += fmt::format("table {} of line {} never ended\n", table, input_number);
        }
        if (m_errors != expected) {
            fail("the end of the script did not tell each open table once",
                 m_errors.empty() ? "nothing told" : m_errors.front());
        }
        check_status(!open.empty(), "the end of the script");
        return told;
    }

    static db::table_options* options_at(db::kind kind, unsigned product) {
        db::object const* const owner =
            db::store::find(db::kind::product, db::store::root(), product);
        auto const* const container =
            owner != nullptr
                ? dynamic_cast<db::table_container const*>(db::store::find(kind, owner, 1))
                : nullptr;
        return container != nullptr ? container->get_current_table_options() : nullptr;
    }

    // Every container a script may name, made by opening and ending a table in it,
    // with the directors bound on the first line.
    void make_containers() {
        for (unsigned product = 1; product <= 4; ++product) {
            for (container_word const& container : containers) {
                std::vector<std::string> errors = play_line(fmt::format(
                    "table {}{} 1 1 {} 41:100", product, container.word, game_types[product - 1]));
                std::vector<std::string> const ended = play_line("end 1");
                errors.insert(errors.end(), ended.begin(), ended.end());
                db::table_options const* const options = options_at(container.kind, product);
                if (!errors.empty() || options == nullptr) {
                    fail("a container of the scripts could not be made",
                         errors.empty() ? "" : errors.front());
                }
                m_options[{container.kind, product}] =
                    options->serialize(protocol::utilities::json).to_string();
            }
        }
        m_output.clear();
    }

    gui::table_script_player m_player;
    std::string m_output;
    std::vector<std::string> m_errors;
    std::size_t m_line_number = 0;
    bool m_has_written_failure = false;
    std::size_t m_tables = 0;
    std::map<std::tuple<db::kind, unsigned>, std::string> m_options;
    // The open tables' opening lines: numbered by the player, and within the input.
    std::map<unsigned, std::pair<std::size_t, std::size_t>> m_opened;
};

kept_player& player() {
    static auto* const made = new kept_player;
    return *made;
}

// The input's lines as standard input gives them, ended by LF, CR or CRLF: every
// line, the last one without its line end too, overlong ones marked, up to a line
// that says "quit"; a byte-order mark that starts the input is no part of the first
// line.
std::vector<std::string> lines_of(std::string const& input) {
    std::vector<std::string> lines;
    std::string const byte_order_mark = "\xEF\xBB\xBF";
    std::size_t const first_line = starts_with(input, byte_order_mark) ? byte_order_mark.size() : 0;
    for (std::size_t start = first_line; start < input.size();) {
        std::size_t const end = std::min(input.find_first_of("\r\n", start), input.size());
        std::string const line = input.substr(start, end - start);
        start = end + (input.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        std::size_t const first = line.find_first_not_of(" \t\n\v\f\r");
        bool const is_quit =
            first != std::string::npos &&
            line.substr(first, line.find_last_not_of(" \t\n\v\f\r") - first + 1) == "quit";
        if (line.size() <= gui::max_script_line && is_quit) {
            break;
        }
        lines.push_back(line.size() > gui::max_script_line ? overlong_mark : line);
    }
    return lines;
}

// Gives the input to `lines` in reads of `size` bytes, as a pipe may give them, up to
// a "quit", and ends it.
void feed(gui::script_input& lines, std::string const& input, std::size_t size) {
    for (std::size_t start = 0; start < input.size(); start += size) {
        if (!lines.take(input.data() + start, std::min(size, input.size() - start))) {
            break;
        }
    }
    lines.finish();
}

// The lines of the input given in reads of `size` bytes.
std::vector<std::string> cut_in_reads(std::string const& input, std::size_t size) {
    std::vector<std::string> cut;
    gui::script_input lines({[&cut](std::string const& line) { cut.push_back(line); },
                             [&cut] { cut.push_back(overlong_mark); }});
    feed(lines, input, size);
    return cut;
}

std::string play(std::string const& input) {
    kept_player& kept = player();
    std::set<unsigned> open;
    std::string errors;
    std::size_t number = 0;
    std::vector<std::string> handed;
    gui::script_input lines({[&](std::string const& line) {
                                 handed.push_back(line);
                                 errors += kept.play(line, ++number, open);
                             },
                             [&] {
                                 handed.push_back(overlong_mark);
                                 errors += kept.refuse_overlong(++number);
                             }});
    // In small chunks: lines cross the chunks' bounds.
    feed(lines, input, 61);
    if (handed != lines_of(input)) {
        fail("the input was not cut into its lines");
    }
    // Reads of a few bytes cut a byte-order mark or a line end too.
    for (std::size_t const size : {1, 2, 3}) {
        if (cut_in_reads(input, size) != handed) {
            fail("reads of another size cut the input into other lines", std::to_string(size));
        }
    }
    return fuzz_support::without_dates(errors + kept.finish(open));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const input(reinterpret_cast<char const*>(data), size);
    fuzz_support::check_same_twice([&] { return play(input); });
    return 0;
}
