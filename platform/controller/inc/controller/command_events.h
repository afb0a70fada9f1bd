#pragma once

#include <string>

namespace vantorin::controller {

// The events that server commands may raise (slave::handle_command): the table
// actions and steps of the games. A game's director allows each such name once it
// has registered it. Nothing else is ever raised by a command: the framework's
// creation, deletion and connection events cannot be allowed (the attempt records
// an entry and changes nothing), and a name nobody allowed is refused.
//
// One thread, as the registry.
void allow_command_event(std::string const& name);
bool is_command_event(std::string const& name);

// Test hook: forgets every allowed name.
void forget_command_events();

}  // namespace vantorin::controller
