#pragma once

#include <string>

#include <controller/slave.h>
#include <database/client_info.h>
#include <director_design/logging.h>
#include <events/manager.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/int_to_type.h>
#include <globals/logger.h>
#include <globals/outside_text.h>

// What the four table slaves share. A slave derives from the controller's slave and
// from events::listener over itself, and overrides handle_command, connected() and
// connecting(), which the events below reach through the slave's virtual table.
namespace director_design {

namespace detail {
using two_arguments = events::manager::event_type_coordinator<quillon::generic::int_to_type<2>>;

// The slave's name as its log lines show it, whole and escaped: the framework names a
// connection with text it did not make.
inline std::string shown_name(vantorin::controller::slave const& slave) {
    return globals::escaped_text(slave.get_name());
}
}  // namespace detail

// The construction after the base slave: logs "<name> connected", joins the
// commands of its name and the progress of its connection (each join left again
// when the slave goes), and subscribes the connection to the four table requests.
// handle_command receives the command object the caller fired "e_handle_command"
// with, not a copy of it. A join the registry refuses throws out of the constructor.
template <typename Slave>
void start_slave(Slave& slave) {
    globals::logger->info("{} connected", detail::shown_name(slave));
    slave.join1(detail::two_arguments("e_handle_command"), &Slave::handle_command, slave.get_name(),
                events::manager::normal);
    slave.join12(detail::two_arguments("e_connected"), &Slave::connected, slave.get_connection(),
                 slave.get_name(), events::manager::normal);
    slave.join12(detail::two_arguments("e_connecting"), &Slave::connecting, slave.get_connection(),
                 slave.get_name(), events::manager::normal);
    for (char const* request : {"e_table_open_request", "e_table_close_request",
                                "e_table_sit_request", "e_table_stand_request"}) {
        slave.subscribe_to_event(request);
    }
}

// Applies one command through the controller's slave. A broken rule on the way
// (a refused command, an action a handler refuses) is logged at critical level and
// the command dropped, so the next one is handled; any other exception passes on.
inline void apply_command(vantorin::controller::slave& slave, globals::byte_array& command) {
    try {
        slave.vantorin::controller::slave::handle_command(command);
    } catch (globals::exception const& error) {
        // A refusal may quote what the command brought, escaped where it was quoted:
        // what is still raw is escaped, the escapes stay as they are.
        log_critical("Exception occurred: {}", globals::printable_text(error.message()));
    }
}

// The progress of the slave's connection: "<name> connecting..." or
// "<name> connected ..." at info level, then the controller's slave's own step.
inline void on_connecting(vantorin::controller::slave& slave) {
    globals::logger->info("{} connecting...", detail::shown_name(slave));
    slave.vantorin::controller::slave::connecting();
}

inline void on_connected(vantorin::controller::slave& slave) {
    globals::logger->info("{} connected ...", detail::shown_name(slave));
    slave.vantorin::controller::slave::connected();
}

// The director's slave on the connection with that name, "" and an empty client
// description; null, after a critical line, when it cannot be built.
template <typename Slave>
vantorin::controller::slave* make_slave(void* connection, char const* slave_name) noexcept {
    Slave* made = nullptr;
    runs_without_throwing("building a table slave", [&] {
        made = new Slave(connection, slave_name != nullptr ? slave_name : "", "",
                         vantorin::database::client_info{});
    });
    return made;
}

}  // namespace director_design
