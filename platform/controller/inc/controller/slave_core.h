#pragma once

#include <functional>
#include <string>

#include <database/client_info.h>
#include <globals/byte_array.h>

namespace vantorin::controller {

// The framework's table slave: one per table connection, made and destroyed by the
// framework side. It keeps the connection's handle, which it does not own, and a
// name by which commands reach it; the subscriptions of its connection end with it.
// Include <controller/slave.h>, which completes the class with subscribe_to_event.
class slave {
public:
    // The third argument and the client are taken and not used.
    slave(void* connection, std::string const& name, std::string const&,
          database::client_info const&);
    slave(slave const&) = delete;
    slave& operator=(slave const&) = delete;

    // Applies one server command: raises the table action or step it names
    // (<controller/command_events.h>) for its table and player, with its arguments:
    //   {"event": name,
    //    "table": {"owner": "cash_game" | "tournament" | "cyclone_distributor",
    //              "owner_id": n, "id": n, "product": n (only where needed)},
    //    "player": {"partner": n, "id": n},  (when the event takes a player)
    //    "args": [value, ...]}               (the event's further arguments)
    // Each value has the form the event's property reads ("5", a step's object, a
    // finder). The event must be one allowed for the table's product
    // (<controller/command_events.h>). The command is outside input: every part of
    // it is checked before anything is raised, and a command refused for any reason
    // throws globals::exception saying why (a refused value is named as the command
    // writes it, "args[0]" or "args[0].values[1]", with what it takes) and raises
    // nothing. A listener's exception passes on.
    virtual void handle_command(globals::byte_array& command);
    // The connection's progress: each call is counted.
    virtual void connected();
    virtual void connecting();
    virtual ~slave();

    void* get_connection() const { return m_connection; }
    std::string const& get_name() const { return m_name; }

    // Asks the network layer to deliver the named server event on this connection
    // (defined in <controller/slave.h>).
    inline void subscribe_to_event(std::string const& event_name);

    // Test hooks: the calls of connected() and connecting() so far.
    unsigned connected_calls() const { return m_connected_calls; }
    unsigned connecting_calls() const { return m_connecting_calls; }

private:
    // The first field: the header code of subscribe_to_event reads it.
    void* m_connection;
    std::string m_name;
    unsigned m_connected_calls = 0;
    unsigned m_connecting_calls = 0;
};

// The road by which whoever commands the slaves learns why a command came to
// nothing: the listener hears the reason of each command that handle_command
// refuses, and of each broken rule (globals::exception) that a listener of the
// raised event throws, before the exception leaves the base slave. A table slave
// drops such a command after its critical log line; this is the caller's side. An
// empty listener tells no one, as at the start. Gives the listener it replaces.
// One thread, as the commands.
using refusal_listener = std::function<void(std::string const& reason)>;
refusal_listener set_refusal_listener(refusal_listener listener);

}  // namespace vantorin::controller
