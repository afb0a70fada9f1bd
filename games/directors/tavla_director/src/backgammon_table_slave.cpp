/*
 * Hands the framework's calls for one backgammon connection to the shared table-slave functions,
 * so that a change in how commands are applied belongs there. The slave is started when built and
 * leaves its events when destroyed.
 */
#include <tavla_director/backgammon_table_slave.h>

#include <director_design/table_slave.h>

namespace backgammon::tavla_director {

backgammon_table_slave::backgammon_table_slave(void* connection, std::string const& name,
                                               std::string const& extra,
                                               vantorin::database::client_info const& client)
    : slave(connection, name, extra, client) {
    director_design::start_slave(*this);
}

backgammon_table_slave::~backgammon_table_slave() {
    // An event raised after destruction must not reach this object, so it leaves while its bases
    // still exist.
    leave_from_all_events();
}

void backgammon_table_slave::handle_command(globals::byte_array& command) {
    director_design::apply_command(*this, command);
}

void backgammon_table_slave::connecting() {
    director_design::on_connecting(*this);
}

void backgammon_table_slave::connected() {
    director_design::on_connected(*this);
}

}  // namespace backgammon::tavla_director
