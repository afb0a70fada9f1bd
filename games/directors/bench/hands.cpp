/*
 * Turns two fixed hands, kept as tables of steps, into JSON commands for a cash game table. Each
 * row goes through command_of(), commands_of() gathers the results in playing order, and
 * holdem_script() wraps the hold'em commands in the lines that open, fill and end the table. The
 * table id comes from the caller and must be that of the table the commands are played at.
 */
#include "hands.h"

#include <fmt/format.h>

namespace road_bench {
namespace {

// One step: the acting seat (0 for the dealer's steps), its type, values and cards.
struct step_line {
    unsigned current_player;
    unsigned step_type;
    // Both strings are pasted as they stand between JSON brackets: items parted by commas, no
    // outer brackets, and an empty string for an empty list.
    char const* values;
    char const* cards;
};

std::string command_of(char const* event, unsigned product, unsigned table_id,
                       step_line const& step) {
    // Doubled braces come out as single ones. The row {2, 3, "0,1", ""} gives
    // "current_player":2,"step_type":3,"values":[0,1],"cards":[].
    return fmt::format(
        R"({{"event":"{}","table":{{"owner":"cash_game","owner_id":1,"id":{},"product":{}}},)"
        R"("args":[{{"current_player":{},"step_type":{},"values":[{}],"cards":[{}]}}]}})",
        event, table_id, product, step.current_player, step.step_type, step.values, step.cards);
}

// Count is deduced from the array, so a row can be added without changing a length.
template <std::size_t Count>
std::vector<std::string> commands_of(char const* event, unsigned product, unsigned table_id,
                                     step_line const (&steps)[Count]) {
    std::vector<std::string> made;
    for (step_line const& step : steps) {
        made.push_back(command_of(event, product, table_id, step));
    }
    return made;
}

constexpr char const* flop =
    R"({"suit":2,"rank":5,"is_closed":0},{"suit":3,"rank":11,"is_closed":0},)"
    R"({"suit":1,"rank":0,"is_closed":0})";
constexpr char const* holdem_showdown =
    R"({"suit":3,"rank":12,"is_closed":0},{"suit":1,"rank":12,"is_closed":0},)"
    R"({"suit":0,"rank":11,"is_closed":0},{"suit":0,"rank":10,"is_closed":0})";
constexpr char const* seka_showdown =
    R"({"suit":3,"rank":12,"is_closed":0},{"suit":0,"rank":12,"is_closed":0},)"
    R"({"suit":1,"rank":8,"is_closed":0},{"suit":2,"rank":11,"is_closed":0},)"
    R"({"suit":3,"rank":11,"is_closed":0},{"suit":1,"rank":11,"is_closed":0})";

// Each seat sits with 100; seat 1 wins the 62 in the pot, seat 3 folds on the turn.
step_line const holdem_hand[] = {
    {0, 0, "1,3,1,2,2,2,3,2", ""},
    {2, 3, "0,1", ""},
    {3, 3, "0,2", ""},
    {1, 3, "4,2", ""},
    {2, 3, "4,2", ""},
    {3, 2, "", ""},
    {0, 5, "1,2,1,2,2,1,3,2,1", ""},
    {0, 4, "", flop},
    {0, 16, "40,35,25", ""},
    {2, 2, "", ""},
    {3, 3, "0,4", ""},
    {1, 3, "4,4", ""},
    {2, 3, "4,12", ""},
    {3, 3, "4,12", ""},
    {1, 3, "4,12", ""},
    {0, 5, "1,12,1,2,12,1,3,12,1", ""},
    {0, 4, "", R"({"suit":0,"rank":7,"is_closed":0})"},
    {0, 16, "50,30,20", ""},
    {2, 2, "", ""},
    {3, 2, "", ""},
    {1, 3, "0,10", ""},
    {2, 3, "4,10", ""},
    {3, 1, "", ""},
    {0, 5, "1,10,1,2,10,1", ""},
    {0, 4, "", R"({"suit":3,"rank":2,"is_closed":0})"},
    {2, 2, "", ""},
    {1, 2, "", ""},
    {0, 6, "2,2,0", holdem_showdown},
    {1, 8, "0,1", ""},
    {0, 9, "1,62,1", ""},
};

// Each seat sits with 100; seat 1 wins the 90 in the pot, seat 3 folds.
step_line const seka_hand[] = {
    {0, 0, "1,3,1,3,2,3,3,3", ""},
    {1, 3, "0,5", ""},
    {2, 3, "0,5", ""},
    {3, 3, "0,5", ""},
    {1, 2, "", ""},
    {2, 2, "", ""},
    {3, 2, "", ""},
    {1, 3, "0,5", ""},
    {2, 3, "4,10", ""},
    {3, 3, "4,10", ""},
    {1, 3, "4,10", ""},
    {0, 4, "1,10,1,2,10,1,3,10,1", ""},
    {1, 3, "0,5", ""},
    {2, 3, "4,5", ""},
    {3, 3, "4,5", ""},
    {1, 2, "", ""},
    {2, 2, "", ""},
    {3, 2, "", ""},
    {0, 4, "1,5,1,2,5,1,3,5,1", ""},
    {1, 3, "0,5", ""},
    {2, 3, "4,5", ""},
    {3, 1, "", ""},
    {1, 3, "4,10", ""},
    {2, 3, "4,10", ""},
    {1, 2, "", ""},
    {2, 2, "", ""},
    {0, 4, "1,10,1,2,10,1", ""},
    {1, 7, "0,1", ""},
    {0, 5, "3,3,0,0,0,0,0,0,0,0", seka_showdown},
    {0, 8, "1,65,1", ""},
};

}  // namespace

// What the seats put in adds up to the win in the last row: 2 from each of three, 12 from each of
// three and 10 from each of two make 6 + 36 + 20 = 62.
std::vector<std::string> holdem_commands(unsigned table_id) {
    return commands_of("e_poker_step", 3, table_id, holdem_hand);
}

// Step types are numbered per game: type 4 carries cards in the hold'em rows but values in the
// seka rows, so event, product and rows must be changed together.
std::vector<std::string> seka_commands(unsigned table_id) {
    return commands_of("e_seka_step", 4, table_id, seka_hand);
}

std::string board_data() {
    return R"({"seats":[{"is_free":"0"},{"is_free":"0"},{"is_free":"0"}],"pots":[{},{},{}]})";
}

std::vector<std::string> holdem_script(unsigned table_id) {
    // board_data() goes in as an argument, so its braces are not read as format fields.
    std::vector<std::string> lines{
        fmt::format("table 3 {} 3 11 41:100 42:100 43:100", table_id),
        fmt::format("update {} board {}", table_id, board_data()),
    };
    for (std::string const& command : holdem_commands(table_id)) {
        // The slave's name has the same form as in bound_session::open(). The 30 commands make a
        // script of 33 lines.
        lines.push_back(fmt::format("command table_{} {}", table_id, command));
    }
    lines.push_back(fmt::format("end {}", table_id));
    return lines;
}

}  // namespace road_bench
