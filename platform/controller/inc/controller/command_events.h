#pragma once

#include <string>

namespace vantorin::controller {

// The events that server commands may raise (slave::handle_command): the table
// actions and steps of the games. A game's director allows each such name once it
// has registered it, for the tables of its product, or for every table where its
// handler serves tables of any product. Nothing else is ever raised by a command:
// the framework's creation, deletion and connection events cannot be allowed (the
// attempt records an entry and changes nothing), and a name nobody allowed for the
// command's table is refused.
//
// One thread, as the registry.
inline constexpr unsigned every_product = 0;

void allow_command_event(std::string const& name, unsigned product = every_product);
// Whether a command may raise the event for a table of the product.
bool is_command_event(std::string const& name, unsigned product);
// Whether a command may raise the event for a table of some product.
bool is_command_event(std::string const& name);

// Test hook: forgets every allowed name.
void forget_command_events();

}  // namespace vantorin::controller
