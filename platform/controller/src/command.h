#pragma once

#include <string>
#include <vector>

#include <database/kinds.h>
#include <globals/byte_array.h>

// The road of a server command, apart from the slave that receives it.
namespace vantorin::controller::detail {

// The longest command read: a step with its lists fits many times over.
constexpr std::size_t max_command_size = 1024 * 1024;

// A command read and resolved; nothing of it has been raised.
struct command {
    std::string event;
    database::table* table = nullptr;
    // Null when the command names no player.
    database::player const* player = nullptr;
    // The compact JSON of each value of "args", in order.
    std::vector<std::string> arguments;
};

// Reads {"event": name, "table": {...}, "player": {...}, "args": [...]} and finds its
// allowed event, its table and its player. Anything it cannot take throws
// globals::exception saying why.
command read_command(globals::byte_array const& bytes);

// Makes the event's object of its highest priority, fills and checks it, and only
// then notifies it; the object of each lower priority is made and filled with the
// same values in its turn, where a listener is joined by then. A refusal throws
// globals::exception before any is notified; a listener's exception passes on. The
// objects are freed on every way out.
void raise_command(command const& read);

}  // namespace vantorin::controller::detail
