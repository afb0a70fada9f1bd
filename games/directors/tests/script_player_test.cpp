#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <spdlog/sinks/ostream_sink.h>

#include <database/kinds.h>
#include <database/store.h>
#include <events/manager.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/logger.h>
#include <gui/table_script.h>
#include <pineapple_ledger/game.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/step.h>
#include <test_support/readme_tables.h>

namespace {

namespace db = vantorin::database;
using frontend::gui::table_script_player;
using namespace std::string_literals;

// A line the player refuses, and why.
struct bad_line {
    char const* name;
    std::string line;
    std::string reason;
};

// A script player over the directors built beside this test, as the client plays
// its standard input; what it writes is kept line by line.
class ScriptPlayer : public testing::Test {
protected:
    ScriptPlayer()
        : m_player(
              DIRECTOR_FOLDER, [this](std::string const& line) { m_output.push_back(line); },
              [this](std::string const& line) { m_errors.push_back(line); }) {}

    // Plays the lines and gives the errors they wrote.
    std::vector<std::string> play(std::vector<std::string> const& lines) {
        m_errors.clear();
        for (std::string const& line : lines) {
            m_player.play(line);
        }
        return m_errors;
    }

    // Plays each bad line alone, the first as line `line_number` + 1: each gives its
    // refusal, and only that.
    void expect_each_refused(std::vector<bad_line> const& cases, std::size_t line_number) {
        for (bad_line const& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(play({c.line}),
                      std::vector<std::string>{"Script line " + std::to_string(++line_number) +
                                               " refused: " + c.reason});
        }
    }

    table_script_player m_player;
    std::vector<std::string> m_output;
    std::vector<std::string> m_errors;
};

// A listener that is no part of the game and fails in a way no rule names.
class failing_listener {
public:
    explicit failing_listener(std::string message = "the listener failed")
        : m_message(std::move(message)) {}

    void step(db::table const*, backgammon::tavla_ledger::step const&) {
        throw std::runtime_error(m_message);
    }

private:
    std::string m_message;
};

void join_backgammon_steps(failing_listener& failing) {
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                              "e_backgammon_step"),
                          &failing_listener::step, &failing, events::manager::normal);
}

void leave_backgammon_steps(failing_listener& failing) {
    events::manager::m_event_wrappers_map.at("e_backgammon_step")
        .at(events::manager::normal)
        ->leave(&failing);
}

// A listener that breaks a rule with a reason that holds a NUL byte, as one quoting
// outside text may: on every command, before any slave hears it, or on a step the
// slave raised.
class rule_breaking_listener {
public:
    void command(std::string const&, globals::byte_array const&) { break_rule(); }
    void step(db::table const*, backgammon::tavla_ledger::step const&) { break_rule(); }

private:
    static void break_rule() { throw globals::exception("the rule\0 broke\nhere"s); }
};

std::string command_for(unsigned table_id, char const* owner) {
    return std::string(R"({"event":"e_backgammon_step","table":{"owner":")") + owner +
           R"(","owner_id":1,"id":)" + std::to_string(table_id) +
           R"(,"product":2},"args":[{"current_player":1,"step_type":2,"values":[1,2]}]})";
}

// Each bad line is one line on standard error; the next line is played.
TEST_F(ScriptPlayer, RefusesEachBadLineWithOneErrorAndGoesOn) {
    ASSERT_EQ(play({"# a backgammon table", "table 2 7 2 1 11:100 12:100"}),
              std::vector<std::string>{});
    failing_listener failing;

    bad_line const cases[] = {
        {"unknown product", "table 9 8 2 1 11", "product \"9\" is not a number from 1 to 4"},
        {"unknown game type", "table 2 8 2 11 11 12", "product 2 has no game type 11"},
        {"live id", "table 4 7 2 15 21 22", "table 7 is open already"},
        {"unknown slave", "command table_8 " + command_for(8, "cash_game"), "no slave \"table_8\""},
        {"unknown table", "end 8", "table 8 is not open"},
        {"update of an unknown table", "update 8 match {}", "table 8 is not open"},
        {"command for another table", "command table_7 " + command_for(8, "cash_game"),
         "the command's table.id is 8, but table_7's table has 7"},
        {"command for another owner", "command table_7 " + command_for(7, "tournament"),
         R"(the command's table.owner is "tournament", but table_7's table has "cash_game")"},
        {"command naming its table twice",
         "command table_7 " + command_for(7, "cash_game").insert(1, R"("table":{},)"),
         "the command is no JSON: member \"table\" named twice"},
        {"a name without its value in a step",
         "command table_7 " + command_for(7, "cash_game").insert(100, R"("pad":"x","pad",)"),
         "the command is no JSON: missing name separator at offset 116"},
        {"bad number", "end 7x", "table id \"7x\" is not a number from 1 to 4294967295"},
        {"overlong line", "end 7" + std::string(frontend::gui::max_script_line, ' '),
         "a line of 4194309 bytes, more than 4194304"},
        {"refused data", R"(update 7 match {"seats":5})",
         "table 7 refused the data: seats takes a list, not 5"},
        {"a refused value", R"(update 7 board {"pips_1":"abc"})",
         "table 7 refused the data: pips_1 takes a whole number from -2147483648 to 2147483647, "
         "not \"abc\""},
        {"a refused value in a record of a list",
         R"(update 7 game {"seats":[{"score":"3"},{"score":true}]})",
         "table 7 refused the data: seats[1].score takes a whole number from 0 to 4294967295, "
         "not true"},
        {"data that is no JSON", R"(update 7 match {"seats":[)",
         "the data is no JSON: unterminated array at offset 10"},
        {"listener throwing", "command table_7 " + command_for(7, "cash_game"),
         "the listener failed"},
    };
    std::size_t line_number = 2;
    for (bad_line const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reason == "the listener failed") {
            join_backgammon_steps(failing);
        }
        EXPECT_EQ(play({c.line, R"(update 7 match {"crawford_mode":"1"})"}),
                  std::vector<std::string>{"Script line " + std::to_string(++line_number) +
                                           " refused: " + c.reason});
        ++line_number;
    }
    leave_backgammon_steps(failing);

    EXPECT_EQ(play({"end 7"}), std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 1u);
    EXPECT_EQ(m_output[0].rfind(R"({"table":7,"product":2,"board":{)", 0), 0u) << m_output[0];
}

// A command whose table is not its slave's is refused by the first member of the
// address that differs, with what the command holds and what the table has.
TEST_F(ScriptPlayer, NamesTheTableMemberAtFault) {
    ASSERT_EQ(play({"table 2 7 2 1 11:100 12:100"}), std::vector<std::string>{});
    auto const addressed = [](std::string const& table_member) {
        return R"(command table_7 {"event":"e_backgammon_step",)" + table_member +
               R"("args":[{"current_player":1,"step_type":2,"values":[1,2]}]})";
    };
    auto const at = [&addressed](std::string const& address) {
        return addressed(R"("table":)" + address + ",");
    };
    std::vector<bad_line> const cases = {
        {"no table", addressed(""), "the command has no table member"},
        {"a misspelt table", addressed(R"("tabel":{"owner":"cash_game","owner_id":1,"id":7},)"),
         "the command has no table member"},
        {"a table that is no object", at("7"), "the command's table is 7, not an object"},
        {"a misspelt owner id", at(R"({"owner":"cash_game","owner_idd":1,"id":7})"),
         "the command's table has no owner_id, but table_7's table has 1"},
        {"an id written as text", at(R"({"owner":"cash_game","owner_id":1,"id":"7"})"),
         R"(the command's table.id is "7" (text), but table_7's table has the number 7)"},
        {"an owner written as a number", at(R"({"owner":1,"owner_id":1,"id":7})"),
         R"(the command's table.owner is 1 (a number), but table_7's table has the text )"
         R"("cash_game")"},
        {"another owner kind", at(R"({"owner":"cyclone_distributor","owner_id":1,"id":7})"),
         R"(the command's table.owner is "cyclone_distributor", but table_7's table has )"
         R"("cash_game")"},
        {"another owner id", at(R"({"owner":"cash_game","owner_id":2,"id":7})"),
         "the command's table.owner_id is 2, but table_7's table has 1"},
        {"another table's id", at(R"({"owner":"cash_game","owner_id":1,"id":8})"),
         "the command's table.id is 8, but table_7's table has 7"},
        {"another product", at(R"({"owner":"cash_game","owner_id":1,"id":7,"product":3})"),
         "the command's table.product is 3, but table_7's table has 2"},
        {"an id of null", at(R"({"owner":"cash_game","owner_id":1,"id":null})"),
         "the command's table.id is null, but table_7's table has the number 7"},
        {"a fraction of an id", at(R"({"owner":"cash_game","owner_id":1,"id":7.5})"),
         "the command's table.id is 7.5, but table_7's table has 7"},
        {"the first of two members", at(R"({"owner":"cash_game","owner_id":2,"id":8})"),
         "the command's table.owner_id is 2, but table_7's table has 1"},
        {"an owner with a terminal escape", at(R"({"owner":"cash_game\u001b[2J","id":7})"),
         R"(the command's table.owner is "cash_game\x1b[2J", but table_7's table has )"
         R"("cash_game")"},
    };
    expect_each_refused(cases, 1);
    EXPECT_EQ(play({at(R"({"owner":"cash_game","owner_id":1,"id":7,"product":2})"), "end 7"}),
              std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 1u);
    QJsonObject const ended =
        QJsonDocument::fromJson(QByteArray::fromStdString(m_output[0])).object();
    EXPECT_EQ(ended["game"].toObject()["steps"].toArray().size(), 1) << "only the good command";
}

// Data a table cannot read is refused with why, and changes nothing: the end lines
// show the tables as the good data left them.
TEST_F(ScriptPlayer, SaysWhyATableRefusesData) {
    ASSERT_EQ(
        play({"table 4 8 2 15 51:100 52:100", "table 2 7 2 1 11:100 12:100",
              R"(update 8 match {"small_blind":"1"})", R"(update 7 match {"crawford_mode":"1"})"}),
        std::vector<std::string>{});
    std::vector<bad_line> const cases = {
        {"a game for a seka table", R"(update 8 game {"seats":[]})",
         "table 8 refused the data: a seka table has no game"},
        {"a number", "update 7 match 42", "the data is no JSON object"},
        {"null", "update 7 board  null ", "the data is no JSON object"},
        {"a list", R"(update 7 match [{"crawford_mode":"0"}])", "the data is no JSON object"},
        {"an unclosed text", R"(update 7 match "crawford_mode)",
         "the data is no JSON: illegal value at offset 1"},
        {"seats past the range", R"(update 8 options {"number_of_seats":"11"})",
         R"(table 8 refused the data: number_of_seats takes a whole number from 0 to 10, not "11")"},
        {"seats past the range as a number", R"(update 7 options {"number_of_seats":4294967295})",
         "table 7 refused the data: number_of_seats takes a whole number from 0 to 10, not "
         "4294967295"},
        {"seats that are no number", R"(update 8 options {"number_of_seats":"two"})",
         R"(table 8 refused the data: number_of_seats takes a whole number from 0 to 10, not "two")"},
        {"seats beside another refused value",
         R"(update 7 options {"number_of_seats":"2","game_type":5})",
         "table 7 refused the data: game_type takes an object, not 5"},
    };
    expect_each_refused(cases, 4);
    // Each container's options keep the seats of its table line.
    EXPECT_EQ(play({R"(update 8 options {"number_of_seats":"2"})",
                    R"(update 7 options {"number_of_seats":"2"})", "end 8", "end 7"}),
              std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 2u);
    EXPECT_NE(m_output[0].find(R"("small_blind":"1")"), std::string::npos) << m_output[0];
    EXPECT_NE(m_output[1].find(R"("crawford_mode":"1")"), std::string::npos) << m_output[1];
}

// Whatever reason reaches the player, from a listener of any library too, its line on
// standard error and in the log is one line that says why and drives no terminal; a
// reason its source escaped already is shown as it came.
TEST_F(ScriptPlayer, WritesAnyReasonAsOneLineThatDrivesNoTerminal) {
    std::ostringstream log;
    auto const sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    sink->set_pattern("%l %v");
    sink->set_level(spdlog::level::critical);
    globals::setup_logger({sink});
    globals::logging_enabled = true;
    struct logging_off {
        ~logging_off() {
            globals::logging_enabled = false;
            globals::setup_logger({});
        }
    } const restored;
    ASSERT_EQ(play({"table 2 7 2 1 11:100 12:100"}), std::vector<std::string>{});

    struct reason_case {
        char const* name;
        std::string reason;
        std::string shown;
    };
    reason_case const cases[] = {
        {"a line end", "the listener failed\nScript line 99 refused: forged",
         R"(the listener failed\nScript line 99 refused: forged)"},
        {"terminal escapes, DEL and a byte that is no UTF-8", "\x1b[2J\x1b[31mred\x7f\xff",
         R"(\x1b[2J\x1b[31mred\x7f\xff)"},
        {"escaped already", R"(member "a\nb" named twice)", R"(member "a\nb" named twice)"},
        {"no words", "", "unknown exception"},
    };
    std::string expected_log;
    std::size_t line_number = 1;
    for (reason_case const& c : cases) {
        SCOPED_TRACE(c.name);
        failing_listener failing(c.reason);
        join_backgammon_steps(failing);
        std::string const line =
            "Script line " + std::to_string(++line_number) + " refused: " + c.shown;
        EXPECT_EQ(play({"command table_7 " + command_for(7, "cash_game")}),
                  std::vector<std::string>{line});
        leave_backgammon_steps(failing);
        expected_log += "critical " + line + "\n";
    }
    EXPECT_EQ(log.str(), expected_log);
    EXPECT_EQ(play({"end 7"}), std::vector<std::string>{});
}

// A broken rule's reason reaches standard error whole, past a NUL byte in it.
TEST_F(ScriptPlayer, GivesTheWholeReasonOfABrokenRule) {
    ASSERT_EQ(play({"table 2 7 2 1 11:100 12:100"}), std::vector<std::string>{});
    rule_breaking_listener breaking;
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                              "e_handle_command"),
                          &rule_breaking_listener::command, &breaking, events::manager::high);
    EXPECT_EQ(play({"command table_7 " + command_for(7, "cash_game")}),
              std::vector<std::string>{R"(Script line 2 refused: the rule\x00 broke\nhere)"});
    events::manager::m_event_wrappers_map.at("e_handle_command")
        .at(events::manager::high)
        ->leave(&breaking);
    // The slave's own road: the controller raises the step, whose listener breaks it.
    events::manager::join(events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>(
                              "e_backgammon_step"),
                          &rule_breaking_listener::step, &breaking, events::manager::normal);
    EXPECT_EQ(play({"command table_7 " + command_for(7, "cash_game")}),
              std::vector<std::string>{R"(Script line 3 refused: the rule\x00 broke\nhere)"});
    events::manager::m_event_wrappers_map.at("e_backgammon_step")
        .at(events::manager::normal)
        ->leave(&breaking);
    EXPECT_EQ(play({"end 7"}), std::vector<std::string>{});
}

// A poker command for table 7 of cash game 1: the event, the table's address after
// its id, the player's member (with its comma) and the arguments.
std::string poker_command(std::string const& event, std::string const& arguments,
                          std::string const& player = "",
                          std::string const& address = R"(,"product":3)") {
    return R"(command table_7 {"event":")" + event +
           R"(","table":{"owner":"cash_game","owner_id":1,"id":7)" + address + "}" + player +
           R"(,"args":)" + arguments + "}";
}

// A wager of seat 1 or 2 adding `amount` to its bet.
std::string wager(int seat, char const* amount) {
    return poker_command("e_poker_step", std::string(R"([{"current_player":)") +
                                             std::to_string(seat) +
                                             R"(,"step_type":3,"values":[0,)" + amount + "]}]");
}

// The balances of an end line.
std::vector<double> balances_of(std::string const& ended) {
    std::vector<double> found;
    QJsonObject const object = QJsonDocument::fromJson(QByteArray::fromStdString(ended)).object();
    for (QJsonValue const& balance : object["balances"].toArray()) {
        found.push_back(balance.toDouble());
    }
    return found;
}

// Every command the slave drops is refused with the slave's own reason, once, and the
// next line is played: a hold'em table beside a seka table of the same cash game id.
// Seat 1 wagers 1 before the bad lines and seat 2 wagers 1 after each: the end line
// shows that no bad line changed the money and no good line was lost.
TEST_F(ScriptPlayer, RefusesEachDroppedCommandWithItsReasonAndLosesNothing) {
    ASSERT_EQ(play({"table 3 7 2 11 41:100 42:100", "table 4 8 2 15 51:100 52:100",
                    R"(update 7 board {"seats":[{"is_free":"0"},{"is_free":"0"}],"pots":[{},{}]})",
                    wager(1, "1")}),
              std::vector<std::string>{});
    std::string const bob = R"(,"player":{"partner":1,"id":41})";
    std::string const step = R"([{"current_player":1,"step_type":3,"values":[0,1]}])";
    bad_line const cases[] = {
        {"unparsable JSON", wager(1, "1").substr(0, 80),
         "the command is no JSON: unterminated object at offset 64"},
        {"a value that is no JSON", wager(1, "five"),
         "the command is no JSON: illegal value at offset 142"},
        {"no JSON object", "command table_7 [1]", "the command is no JSON object"},
        {"a number", "command table_7 42", "the command is no JSON object"},
        {"a text", R"(command table_7 "e_poker_step")", "the command is no JSON object"},
        {"a flag", "command table_7 true", "the command is no JSON object"},
        {"two numbers", "command table_7 42 43",
         "the command is no JSON: illegal value at offset 1"},
        {"another table", poker_command("e_poker_step", step, "", R"(,"product":4)"),
         "the command's table.product is 4, but table_7's table has 3"},
        {"no event of a director", poker_command("e_seka_wager", step),
         "Command refused: event \"e_seka_wager\" is no table action or step of the poker "
         "director (product 3)"},
        {"a misspelt step", poker_command("e_poker_stepp", step),
         "Command refused: event \"e_poker_stepp\" is no table action or step of the poker "
         "director (product 3)"},
        {"another director's step", poker_command("e_seka_step", step),
         "Command refused: event \"e_seka_step\" is no table action or step of the poker "
         "director (product 3)"},
        {"a step value refused", wager(1, R"("five")"),
         "Command refused: event \"e_poker_step\" refuses a value: args[0].values[1] takes a "
         "finite number, not \"five\""},
        {"an action's value refused", poker_command("e_poker_straddle", R"([true,2])", bob),
         "Command refused: event \"e_poker_straddle\" takes 1 arguments after the table and "
         "player, not 2"},
        {"an action's argument refused", poker_command("e_poker_straddle", R"(["one"])", bob),
         "Command refused: event \"e_poker_straddle\" refuses a value: args[0] takes a whole "
         "number from 0 to 4294967295, not \"one\""},
        {"no product", poker_command("e_poker_step", step, "", ""),
         "Command refused: table owner cash_game of id 1 stands under several products; name "
         "its product"},
        {"a broken rule of a handler", poker_command("e_poker_deck_cut_position", "[100]", bob),
         "Can't do cut in out of range position. Table id - 7, Player id - 41, position - 100"},
        {"unknown player",
         poker_command("e_poker_straddle", "[1]", R"(,"player":{"partner":1,"id":99})"),
         "Command refused: unknown player. Partner id - 1, Player id - 99"},
    };
    std::size_t line_number = 4;
    for (bad_line const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play({c.line, wager(2, "1")}),
                  std::vector<std::string>{"Script line " + std::to_string(++line_number) +
                                           " refused: " + c.reason});
        ++line_number;
    }

    EXPECT_EQ(play({"end 7"}), std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 1u);
    double const seat_2 = 100.0 - static_cast<double>(std::size(cases));
    EXPECT_EQ(balances_of(m_output[0]), (std::vector<double>{99.0, seat_2}));
}

// A step at a table whose board has no seats changes nothing: said once a table,
// and no more once the board data came.
TEST_F(ScriptPlayer, SaysOnceATableWhenItsBoardHasNoSeats) {
    std::string const seka_step =
        R"(command table_8 {"event":"e_seka_step","table":{"owner":"cash_game","owner_id":1,)"
        R"("id":8,"product":4},"args":[{"current_player":1,"step_type":3,"values":[0,1]}]})";
    EXPECT_EQ(play({"table 3 7 2 11 41:100 42:100", "table 4 8 2 15 51:100 52:100", wager(1, "1"),
                    seka_step, wager(1, "1"), seka_step}),
              (std::vector<std::string>{
                  "Script line 3: the board of table 7 has no seats: send its board data first",
                  "Script line 4: the board of table 8 has no seats: send its board data first"}));
    // An action is no step: it needs no board seat.
    EXPECT_EQ(play({poker_command("e_poker_straddle", "[1]", R"(,"player":{"partner":1,"id":41})"),
                    R"(update 7 board {"seats":[{"is_free":"0"},{"is_free":"0"}]})", wager(1, "1"),
                    "end 7", "end 8", "table 3 7 2 11 41:100 42:100", wager(1, "1")}),
              std::vector<std::string>{
                  "Script line 13: the board of table 7 has no seats: send its board data first"});
    ASSERT_EQ(m_output.size(), 2u);
    EXPECT_EQ(balances_of(m_output[0]), (std::vector<double>{99.0, 100.0}));
    EXPECT_EQ(balances_of(m_output[1]), (std::vector<double>{100.0, 100.0}));
}

// The README's examples of refusals are the player's own: each row's example is what
// a line of its kind gets, and every row has its line here.
TEST_F(ScriptPlayer, TheReadmesRefusalExamplesAreThePlayersOwn) {
    ASSERT_EQ(play({"table 2 7 2 2 11:100 12:100", "table 3 8 2 11 41:100 42:100"}),
              std::vector<std::string>{});
    std::string const poker_address = R"({"owner":"cash_game","owner_id":1,"id":8,"product":3})";
    std::string const oversized = command_for(7, "cash_game").insert(1, R"("pad":"",)");
    std::string const too_long_command =
        std::string(oversized).insert(8, std::string(1048600 - oversized.size(), 'x'));
    std::map<std::string, std::string> const lines = {
        {"a part that cannot be read", "end 7x"},
        {"a word holding a character that looks like a space but parts no words (a no-break "
         "space, or another of Unicode's space separators: U+1680, U+2000 to U+200A, U+202F, "
         "U+205F, U+3000)",
         "table\xC2\xA0" "3 9 2 11 41:100"},
        {"a line over 4 MiB (4194304 bytes)", ""},
        {"a command over 1 MiB (1048576 bytes)", "command table_7 " + too_long_command},
        {"JSON that does not parse: the parser's error and where it met it",
         "command table_7 " + command_for(7, "cash_game").insert(148, R"(,"pad":"x")")},
        {"JSON nested more than 64 deep or naming a member twice",
         "command table_7 " + command_for(7, "cash_game").insert(149, R"(,"args":"x")")},
        {"JSON that is no object (a number, a text, a list)", "command table_7 42"},
        {"a command for another table than its slave's: the first member of its table that "
         "differs, what it holds and what the slave's table has",
         "command table_7 " + command_for(8, "cash_game")},
        {"data the object cannot take", R"(update 7 board {"pips_1":"abc"})"},
        {"a command value the event cannot take",
         R"(command table_8 {"event":"e_poker_step","table":)" + poker_address +
             R"(,"args":[{"current_player":1,"step_type":3,"values":[0,"five"]}]})"},
        {"a command the slave drops for another reason: an event that is no command of the "
         "table's director, a table address that needs its \"product\", a player who is not "
         "known, a handler's broken rule",
         R"(command table_8 {"event":"e_poker_straddle","table":)" + poker_address +
             R"(,"player":{"partner":1,"id":99},"args":[1]})"},
    };
    std::vector<test_support::readme_row> const rows =
        test_support::readme_table({"refused", "for example"});
    EXPECT_EQ(rows.size(), lines.size());
    for (test_support::readme_row const& row : rows) {
        SCOPED_TRACE(row.front());
        auto const line = lines.find(row.front());
        ASSERT_NE(line, lines.end()) << "a README row without its line here";
        m_errors.clear();
        if (line->second.empty()) {
            m_player.refuse_overlong_line();
        } else {
            play({line->second});
        }
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_EQ(m_errors[0].substr(m_errors[0].find(" refused: ") + 10), row.at(1));
    }
}

// A folder with the director libraries built beside this test but the open-face one.
class folder_without_open_face {
public:
    folder_without_open_face() {
        for (char const* director : {"holdem_director", "tavla_director", "trinka_director"}) {
            QString const file = QString("lib%1.so").arg(director);
            EXPECT_TRUE(
                QFile::link(QString(DIRECTOR_FOLDER) + "/" + file, m_folder.filePath(file)));
        }
    }
    std::string path() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
};

// Whether a player over the directors of `folder` takes the script, its end included,
// for one that did not play as written; what it wrote on standard error.
bool has_failed(std::string const& folder, std::vector<std::string> const& lines,
                std::vector<std::string>& errors) {
    table_script_player player(
        folder, [](std::string const&) {},
        [&errors](std::string const& line) { errors.push_back(line); });
    for (std::string const& line : lines) {
        if (line == "<overlong>") {
            player.refuse_overlong_line();
        } else {
            player.play(line);
        }
    }
    player.end_script();
    return player.has_failed();
}

// A script fails exactly when it wrote a line on standard error that is no notice: a
// line refused, a director library not bound, a table never ended.
TEST(ScriptPlayerStatus, TellsAScriptThatDidNotPlayAsWritten) {
    std::vector<std::string> const played = {"# a backgammon table",
                                             "table 2 7 2 1 11:100 12:100",
                                             R"(update 7 match {"crawford_mode":"1"})",
                                             "command table_7 " + command_for(7, "cash_game"),
                                             "",
                                             "end 7"};
    auto const with = [&played](std::size_t at, std::string const& line) {
        std::vector<std::string> lines = played;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        return lines;
    };
    std::vector<std::string> never_ended = played;
    never_ended.pop_back();
    folder_without_open_face const three_directors;
    struct script_case {
        char const* name;
        std::string folder;
        std::vector<std::string> lines;
        bool has_failed;
    };
    script_case const cases[] = {
        {"every line played", DIRECTOR_FOLDER, played, false},
        {"nothing but comments", DIRECTOR_FOLDER, {"# a comment", "", "  # another"}, false},
        {"a board without seats told",
         DIRECTOR_FOLDER,
         {"table 3 7 2 11 41:100 42:100", wager(1, "1"), "end 7"},
         false},
        {"one line refused", DIRECTOR_FOLDER, with(3, "end 8"), true},
        {"a line refused after the end line", DIRECTOR_FOLDER, with(6, "end 7"), true},
        {"an overlong line", DIRECTOR_FOLDER, with(0, "<overlong>"), true},
        {"a table never ended", DIRECTOR_FOLDER, never_ended, true},
        {"a director library missing", three_directors.path(), played, true},
        {"no director library", "/nonexistent", {"# a comment"}, false},
        {"no director library for a line", "/nonexistent", {"end 7"}, true},
    };
    for (script_case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        EXPECT_EQ(has_failed(c.folder, c.lines, errors), c.has_failed);
        bool const is_notice_only =
            std::all_of(errors.begin(), errors.end(), [](std::string const& error) {
                return error.find("has no seats: send its board data first") != std::string::npos;
            });
        EXPECT_EQ(is_notice_only, !c.has_failed) << (errors.empty() ? "" : errors.front());
    }
}

// At the end of the script each table still open is told, by the line that opened
// it, in the order of the ids; it stays open until the player goes.
TEST_F(ScriptPlayer, TellsEachTableTheScriptNeverEnded) {
    ASSERT_EQ(play({"table 2 9 2 3 11:100 12:100", "# a comment", "table 2 7 2 3 21:100 22:100",
                    "table 2 8 2 3 31 32", "end 8"}),
              std::vector<std::string>{});
    m_errors.clear();
    m_player.end_script();
    EXPECT_EQ(m_errors,
              (std::vector<std::string>{
                  "table 7, opened on script line 3, was never ended and printed no end line",
                  "table 9, opened on script line 1, was never ended and printed no end line"}));
    EXPECT_EQ(play({"end 7", "end 9"}), std::vector<std::string>{});
    EXPECT_EQ(m_output.size(), 3u);
}

// A line dropped as too long before it was read counts and is told like any other.
TEST_F(ScriptPlayer, RefusesAnOverlongLineByItsNumber) {
    m_player.refuse_overlong_line();
    EXPECT_EQ(play({"# a comment", "end 1"}),
              std::vector<std::string>{"Script line 3 refused: table 1 is not open"});
    m_player.refuse_overlong_line();
    EXPECT_EQ(m_errors, (std::vector<std::string>{"Script line 3 refused: table 1 is not open",
                                                  "Script line 4 refused: a line longer than "
                                                  "4194304 bytes"}));
}

// The table of that id in container 1 of the product's containers of that kind.
db::table* script_table(unsigned product, db::kind container_kind, unsigned table_id) {
    auto const* const container = db::store::find(
        container_kind, db::store::find(db::kind::product, db::store::root(), product), 1);
    return container != nullptr
               ? static_cast<db::table_container const*>(container)->get_table(table_id)
               : nullptr;
}

std::vector<std::string> script_lines(char const* name) {
    std::ifstream file(std::string(SCRIPT_FOLDER) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The user interface normalises a game's open-face scores against the shallow stacks
// (5 here): seat 2 owes 8 and can pay 5, so 3 come back through the compensations.
TEST_F(ScriptPlayer, TheOpenFaceScriptsScoresNormaliseAgainstTheShallowStack) {
    std::vector<std::string> lines = script_lines("open_face.script");
    ASSERT_EQ(lines.back(), "end 1");
    lines.pop_back();
    EXPECT_EQ(play(lines), std::vector<std::string>{});

    db::table* const table = script_table(1, db::kind::cash_game, 1);
    ASSERT_NE(table, nullptr);
    auto* const game =
        dynamic_cast<ofc_poker::pineapple_ledger::game*>(table->get_match(0)->get_game(0));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->get_relative_score(1, 2), 8);
    game->normalize_scores();
    EXPECT_EQ(game->get_relative_score(1, 2), 5);
    EXPECT_EQ(game->get_relative_score(2, 1), -5);
    EXPECT_EQ(game->get_compensation(1, 2), -3);
    EXPECT_EQ(game->get_compensation(2, 1), 3);

    EXPECT_EQ(play({"end 1"}), std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 1u);
    QJsonObject const ended =
        QJsonDocument::fromJson(QByteArray::fromStdString(m_output[0])).object();
    QJsonArray const seats = ended["game"].toObject()["seats"].toArray();
    ASSERT_EQ(seats.size(), 2);
    EXPECT_EQ(seats[0].toObject()["scores"].toArray()[1].toObject()["compensation"].toString(),
              "-3");
    EXPECT_EQ(seats[1].toObject()["scores"].toArray()[0].toObject()["compensation"].toString(),
              "3");
}

// Each roll of the backgammon example is played whole: its moves' played pairs, read by
// the dice rules, leave every die of the roll played before the next roll comes. A roll
// fills two slots, or four for a double.
TEST_F(ScriptPlayer, TheBackgammonScriptPlaysEveryDieOfEachRoll) {
    struct roll {
        unsigned die_1;
        unsigned die_2;
    };
    // The rolls the script's comments tell, in order.
    std::vector<roll> const rolls = {{6, 6}, {5, 4}, {6, 5}, {6, 3}, {6, 6}, {4, 2}, {6, 5}};
    std::vector<std::string> lines = script_lines("backgammon.script");
    ASSERT_EQ(lines.back(), "end 1");
    lines.pop_back();

    std::size_t rolled = 0;
    // The four dice slots of the example's table; none while it has no board.
    auto const dice_left = [](db::table const* table) {
        auto const* const board =
            table != nullptr
                ? dynamic_cast<backgammon::tavla_ledger::board const*>(table->get_board(0))
                : nullptr;
        std::vector<unsigned> found;
        for (unsigned slot = 0; board != nullptr && slot < 4; ++slot) {
            found.push_back(board->get_dice().get_dice(slot));
        }
        return found;
    };
    auto const expect_all_played = [&] {
        SCOPED_TRACE("after the moves of roll " + std::to_string(rolled));
        EXPECT_EQ(dice_left(script_table(2, db::kind::tournament, 1)),
                  (std::vector<unsigned>{0, 0, 0, 0}));
    };
    for (std::string const& line : lines) {
        bool const is_roll = line.find(R"("step_type":1,)") != std::string::npos;
        if (is_roll && rolled > 0) {
            expect_all_played();
        }
        ASSERT_EQ(play({line}), std::vector<std::string>{}) << line;
        if (!is_roll) {
            continue;
        }
        ASSERT_LT(rolled, rolls.size());
        roll const& made = rolls[rolled++];
        bool const is_double = made.die_1 == made.die_2;
        SCOPED_TRACE("roll " + std::to_string(rolled));
        EXPECT_EQ(dice_left(script_table(2, db::kind::tournament, 1)),
                  (std::vector<unsigned>{made.die_1, made.die_2, is_double ? made.die_1 : 0,
                                         is_double ? made.die_2 : 0}));
    }
    EXPECT_EQ(rolled, rolls.size());
    expect_all_played();
    EXPECT_EQ(play({"end 1"}), std::vector<std::string>{});
}

// The tables of a container share its options: beside a live long backgammon table,
// a short table line and one of three seats are refused with what they would change,
// and the long table's arrange step still lays out 360 pips a side. Once it has ended,
// the container takes the short table.
TEST_F(ScriptPlayer, ATableLineNeverChangesTheLiveTablesOfItsContainer) {
    std::string const arrange =
        R"(command table_9 {"event":"e_backgammon_step","table":{"owner":"cash_game",)"
        R"("owner_id":1,"id":9,"product":2},"args":[{"current_player":0,"step_type":0}]})";
    EXPECT_EQ(play({"table 2 9 2 5 51 52", "table 2 10 2 1 53 54",
                    R"(update 9 board {"pips_1":"0","pips_2":"0"})", arrange,
                    "table 2 11 3 5 55 56 57", "end 9", "table 2 10 2 1 53 54", "end 10"}),
              (std::vector<std::string>{
                  "Script line 2 refused: table 10 would set the container's game type to 1, "
                  "but live table 9 has 5",
                  "Script line 5 refused: table 11 would set the container's number of seats "
                  "to 3, but live table 9 has 2"}));
    ASSERT_EQ(m_output.size(), 2u);
    QJsonObject const long_board = QJsonDocument::fromJson(QByteArray::fromStdString(m_output[0]))
                                       .object()["board"]
                                       .toObject();
    EXPECT_EQ(long_board["pips_1"].toString(), "360");
    EXPECT_EQ(long_board["pips_2"].toString(), "360");
    QJsonObject const short_board = QJsonDocument::fromJson(QByteArray::fromStdString(m_output[1]))
                                        .object()["board"]
                                        .toObject();
    EXPECT_EQ(short_board["pips_1"].toString(), "167");
}

// Sums past the largest double move no money: seat 1's second wager of -1e308, at a
// poker and at a seka table, would leave its bet at -inf and its balance at +inf. The
// end lines show the first wager's money, every amount a finite number.
TEST_F(ScriptPlayer, TheEndLineHoldsOnlyFiniteAmounts) {
    std::string const seka_wager =
        R"(command table_8 {"event":"e_seka_step","table":{"owner":"cash_game","owner_id":1,)"
        R"("id":8,"product":4},"args":[{"current_player":1,"step_type":3,"values":[0,-1e308]}]})";
    std::string const two_seats = R"({"seats":[{"is_free":"0"},{"is_free":"0"}],"pots":[{}]})";
    EXPECT_EQ(
        play({"table 3 7 2 11 41:100 42:100", "table 4 8 2 15 51:100 52:100",
              "update 7 board " + two_seats, "update 8 board " + two_seats, wager(1, "-1e308"),
              wager(1, "-1e308"), seka_wager, seka_wager, "end 7", "end 8"}),
        std::vector<std::string>{});
    ASSERT_EQ(m_output.size(), 2u);
    for (std::string const& line : m_output) {
        SCOPED_TRACE(line);
        QJsonObject const ended = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        for (QJsonValue const& balance : ended["balances"].toArray()) {
            EXPECT_TRUE(balance.isDouble());
        }
        EXPECT_EQ(balances_of(line), (std::vector<double>{1e308, 100.0}));
        QJsonArray const seats = ended["board"].toObject()["seats"].toArray();
        ASSERT_EQ(seats.size(), 2);
        EXPECT_EQ(seats[0].toObject()["bet"].toString().toDouble(), -1e308);
        EXPECT_EQ(seats[1].toObject()["bet"].toString(), "0");
    }
}

}  // namespace
