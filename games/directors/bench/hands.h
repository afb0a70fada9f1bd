#pragma once

#include <string>
#include <vector>

// The hands the command road is measured on: the server's commands of one hand at
// an open table, and the same hand as a table script, as the client reads it.
namespace road_bench {

// A three-seat hold'em hand from the deal to the win at showdown, 30 commands.
std::vector<std::string> holdem_commands(unsigned table_id);
// A three-seat seka hand from the deal to the win at showdown, 30 commands.
std::vector<std::string> seka_commands(unsigned table_id);

// The whole hand as script lines: the table, its board data, the commands and the
// end line that prints the table's state.
std::vector<std::string> holdem_script(unsigned table_id);

// The board data the server sends before the first step: three seats and pots.
std::string board_data();

}  // namespace road_bench
