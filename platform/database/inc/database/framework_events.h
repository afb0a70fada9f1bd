#pragma once

#include <string>

#include <events/binary_event.h>
#include <events/event.h>
#include <events/ternary_event.h>
#include <events/unary_event.h>
#include <events/wrapper.h>
#include <globals/byte_array.h>

namespace vantorin::database {

class board;
class cash_game;
class cyclone_distributor;
class match;
class player;
class table;
class table_category;
class tournament;

// Registers the framework's own events, with the argument types that their listeners
// in the game libraries take: the creation events of options, tables, boards,
// matches and games, "e_table_sit", "e_table_player_change_state",
// "e_board_private_update", "e_handle_command", "e_connected" and "e_connecting".
// A name already registered keeps its registration.
void register_framework_events();

}  // namespace vantorin::database

// The event shapes of those events: each event class and its wrapper is built once,
// in this library (framework_event_shapes.cpp), and only used elsewhere.
namespace events {

extern template class unary_event<vantorin::database::cash_game*>;
extern template class wrapper<unary_event<vantorin::database::cash_game*>>;
extern template class unary_event<vantorin::database::cyclone_distributor*>;
extern template class wrapper<unary_event<vantorin::database::cyclone_distributor*>>;
extern template class unary_event<vantorin::database::board const*>;
extern template class wrapper<unary_event<vantorin::database::board const*>>;

extern template class ternary_event<vantorin::database::tournament*, int, std::string>;
extern template class wrapper<ternary_event<vantorin::database::tournament*, int, std::string>>;
extern template class ternary_event<vantorin::database::table_category*, int, std::string>;
extern template class wrapper<ternary_event<vantorin::database::table_category*, int, std::string>>;
extern template class ternary_event<vantorin::database::cash_game*, int, std::string>;
extern template class wrapper<ternary_event<vantorin::database::cash_game*, int, std::string>>;
extern template class ternary_event<vantorin::database::table*, int, std::string>;
extern template class wrapper<ternary_event<vantorin::database::table*, int, std::string>>;
extern template class ternary_event<vantorin::database::match*, unsigned, std::string>;
extern template class wrapper<ternary_event<vantorin::database::match*, unsigned, std::string>>;
extern template class ternary_event<vantorin::database::table*, vantorin::database::player const*,
                                    unsigned>;
extern template class wrapper<
    ternary_event<vantorin::database::table*, vantorin::database::player const*, unsigned>>;

extern template class binary_event<vantorin::database::table*, int>;
extern template class wrapper<binary_event<vantorin::database::table*, int>>;
extern template class binary_event<vantorin::database::match*, unsigned>;
extern template class wrapper<binary_event<vantorin::database::match*, unsigned>>;
extern template class binary_event<std::string, globals::byte_array>;
extern template class wrapper<binary_event<std::string, globals::byte_array>>;
extern template class binary_event<void*, std::string>;
extern template class wrapper<binary_event<void*, std::string>>;

}  // namespace events
