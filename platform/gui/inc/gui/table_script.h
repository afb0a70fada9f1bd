#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <session/director_binding.h>
#include <session/table_session.h>

namespace vantorin::database {
class table;
}
namespace vantorin::controller {
class slave;
}

// The table scripts the headless user interface plays from standard input, one
// line at a time, over a table session with the four game directors bound:
//
//   table <product>[:<container>] <table id> <seats> <game type> <players...>
//   command <slave> <json>
//   update <table id> board|match|game|options <json>
//   end <table id>
//
// Standard input is cut into lines by script_input, at LF, CR or CRLF: the last
// line is played at the end of the input whether or not a line end follows it, and
// the line "quit" ends the script. Blank lines and lines starting with '#' are passed over. Every
// line is outside input: a line that cannot be read or played is refused whole,
// and the script goes on with the next line; nothing a line played before changed
// is lost. An end line writes one JSON line on standard output: {"table",
// "product", "board", "match", "game", "balances"}, the balances being what each
// seat holds as the line is played: the running match's seats' for poker, whose
// match holds a hand's money, else the table's accounts once the match has ended.
//
// What a line writes on standard error (the errors writer), lines counted from 1,
// passed-over and overlong ones included:
// - A line refused: exactly one line, "Script line <n> refused: <reason>". Refused are
//   a line that cannot be read (the reason names the part), one longer than
//   max_script_line, a table line the session cannot open, a command or update for no
//   open table, a command whose JSON does not parse (the parser's error and its
//   offset, or the nesting, the member named twice or the name holding half a
//   surrogate pair alone), is no object or names another
//   table than its slave's (the first member of its "table" that differs, "the
//   command's table.<member> is <value>, but <slave>'s table has <value>"), a command
//   the slave drops (its reason as the slave's log line has it: an event that is no
//   command of the table's director, a value refused, named as the command writes it,
//   "args[0]" or "args[0].values[1]", with what it takes, a product the table address
//   needs, a broken rule of a listener), data the object refuses ("table <id> refused
//   the data: <member> takes <what>, not <value>") or the table does not have ("... a
//   seka table has no game"), and any exception out of the line.
// - A line played: nothing, but for the notice "Script line <n>: the board of
//   table <id> has no seats: send its board data first", given with the first
//   command of a step event (a name ending in "_step") played at an open table
//   whose board lists no seats, once per table opened, as such a step finds no seat
//   to change.
// - The first line that is read (not passed over) may in addition give one line
//   per director library that does not bind: "Director <library> not bound:
//   <reason>".
// - The end of the script: one line for each table still open, in the order of
//   their ids, "table <id>, opened on script line <n>, was never ended and printed
//   no end line".
// Nothing else is written there. Each of these lines also goes to the log at critical
// level, and each but the notice makes the script one that failed
// (table_script_player::has_failed), which the client's exit status tells. Each stays
// one line that drives no terminal, whatever text reaches it: outside text in it (a
// part of the line, a name or value from its JSON, a reason from another library) shows
// control characters, DEL and bytes that are no UTF-8 escaped as globals::escaped_text
// does, a quoted part at most 64 bytes of it, cut between characters; a reason without
// words is told as "unknown exception".
namespace frontend::gui {

// The longest script line read; a longer one is refused whole.
inline constexpr std::size_t max_script_line = 4 * 1024 * 1024;

enum class script_verb { table, command, update, end };
enum class script_object { board, match, game, options };

// One script line as read, not yet played.
struct script_line {
    script_verb verb = script_verb::table;
    // table: 1 open-face poker, 2 backgammon, 3 poker, 4 seka
    unsigned product = 0;
    session::container_kind container = session::container_kind::cash_game;
    unsigned table_id = 0;  // table, update, end
    unsigned game_type = 0;
    // One per seat, seat 1 first; a seat without a player has player id 0.
    std::vector<session::seat_setup> seats;
    std::string slave;                            // command
    script_object object = script_object::board;  // update
    std::string json;                             // command, update
};

// Reads one line (without its line end). A line it cannot read throws
// globals::exception saying why, the part quoted as globals::quoted_text shows it: an
// unknown verb, product or container, an id outside 1 to 2^32 - 1, seats outside 1 to
// 10, more players than seats, a balance that is no finite number, a missing or
// surplus part, or a line over max_script_line bytes. Words are parted by spaces and
// tabs: a word that holds a character that looks like a space (a no-break space or
// another of Unicode's space separators) is refused naming it and its code point,
// "a no-break space (U+00A0) stands between the words of ...". The game type is
// checked when the line is played.
script_line read_script_line(std::string const& line);

// Whether the line is blank or a comment.
bool is_passed_over(std::string const& line);

// The game type of a product's tables by its id, as the script names it; false for
// an id the product does not know. Ids are unique over all products: backgammon 1
// to 9 (its start variants), open-face poker 10, poker 11 to 14, seka 15.
bool find_game_type(unsigned product, unsigned id, session::game_type_setup& found);

// Plays table scripts over its own table session. The session and the directors
// come with the first line played: the four director libraries are loaded from
// `director_folder`, poker first; one that does not load gives one line on
// standard error, and the tables of its product are refused. Tables still open
// when the player goes are torn down without a line.
//
// One thread. One player at a time, as there is one table session at a time.
class table_script_player {
public:
    using writer = std::function<void(std::string const& line)>;

    // Each writer takes one line without its line end.
    table_script_player(std::string director_folder, writer output, writer errors);
    ~table_script_player();
    table_script_player(table_script_player const&) = delete;
    table_script_player& operator=(table_script_player const&) = delete;

    // Plays the next line of the script. A line refused, or any exception out of
    // it (a model's too), gives one line on standard error and at critical level.
    void play(std::string const& line);
    // Refuses the next line of the script, which was longer than max_script_line and
    // dropped before it could be read whole.
    void refuse_overlong_line();
    // The script has ended: tells each table still open, which printed no end line.
    // The tables stay open until the player goes.
    void end_script();
    // Whether the script so far did not play as written: a line was refused, a
    // director library did not bind, or a table was still open at the end of the
    // script. The notice of a board without seats is no failure.
    bool has_failed() const { return m_has_failed; }

private:
    struct open_table {
        unsigned product = 0;
        vantorin::database::table* table = nullptr;
        vantorin::controller::slave* slave = nullptr;
        std::string slave_name;
        std::size_t opened_on_line = 0;
        // Whether its board's seats were looked at for a step: seen, or told missing.
        bool is_board_checked = false;
    };

    void start();
    void play_line(script_line const& line);
    void open(script_line const& line);
    void command(script_line const& line);
    void update(script_line const& line);
    void end(script_line const& line);
    open_table& live_table(unsigned table_id);
    open_table& slave_table(std::string const& slave_name);
    void check_board_seats(open_table& table);
    // One line on standard error and at critical level.
    void report(std::string const& reason);
    void warn(std::string const& message);

    std::string m_director_folder;
    writer m_output;
    writer m_errors;
    std::size_t m_line_number = 0;
    bool m_has_failed = false;
    std::unique_ptr<session::table_session> m_session;
    std::map<unsigned, session::director_binding> m_directors;  // by product
    std::map<unsigned, open_table> m_tables;                    // by table id
};

// Cuts the bytes of standard input into table script lines. A line ends with LF, CR
// or CRLF, as editors on any system save it; a CR and the LF right after it are one
// line end, whether or not one read brings both, so no line holds either. A line is
// handed on as its line end comes, and the last one when the input ends, whether or
// not a line end follows it. A line longer than max_script_line is dropped whole, up
// to its line end, and told once, so that input without line ends cannot grow the
// buffer. The line "quit" (blanks around it allowed) ends the input: nothing after
// it is handed on. The UTF-8 byte-order mark (EF BB BF) that some editors write at
// the start of a file is skipped there; anywhere else it stays part of its line.
class script_input {
public:
    struct receiver {
        std::function<void(std::string const& line)> line;
        std::function<void()> overlong_line;
    };

    explicit script_input(receiver to);

    // Takes the next bytes of the input; false once a line said "quit".
    bool take(char const* bytes, std::size_t count);
    // The input has ended: hands on its last line when no line end closed it.
    void finish();

    // Where the line after the last one handed on starts, in bytes from the start of
    // the input: past that line's line end (a CRLF whose LF has not come yet counts
    // the CR alone). It counts a byte-order mark skipped and an overlong line once its
    // line end has come; the line "quit" is not passed. Set before the receiver is
    // told of the line, so a reader that starts again there neither reads the line
    // again nor starts inside one. 0 until a line is handed on.
    std::uint64_t next_line_offset() const { return m_next_line_offset; }

private:
    // Hands on one whole line, which the input goes on from at `next_line_offset`;
    // false when it said "quit".
    bool take_line(std::string const& line, std::uint64_t next_line_offset);
    void drop_pending_line();
    // Drops a byte-order mark that starts the input; false while the bytes so far
    // may still be one.
    bool skip_byte_order_mark();
    // Where the pending bytes' first line starts: past an LF that completes a CRLF
    // whose CR ended the last read.
    std::size_t skip_line_feed_of_cut_line_end();
    // Where the line after the line end at `end` starts.
    std::size_t after_line_end(std::size_t end);

    receiver m_to;
    std::string m_pending;
    // Where m_pending starts in the input.
    std::uint64_t m_pending_offset = 0;
    std::uint64_t m_next_line_offset = 0;
    bool m_is_at_start = true;
    bool m_is_dropping_line = false;
    bool m_has_quit = false;
    // The last line ended with a CR that was the last byte read so far.
    bool m_is_after_carriage_return = false;
};

}  // namespace frontend::gui
