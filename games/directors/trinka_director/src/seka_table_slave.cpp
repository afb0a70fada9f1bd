/*
 * Hands each stage of a seka table connection, from start through commands to connecting, to the
 * shared director functions, passing itself as the argument.
 */
#include <trinka_director/seka_table_slave.h>

#include <director_design/table_slave.h>

namespace seka::trinka_director {

seka_table_slave::seka_table_slave(void* connection, std::string const& name,
                                   std::string const& extra,
                                   vantorin::database::client_info const& client)
    : slave(connection, name, extra, client) {
    director_design::start_slave(*this);
}

seka_table_slave::~seka_table_slave() {
    // Leaves while the object is still whole; an event delivered after destruction would call into
    // a dead listener.
    leave_from_all_events();
}

void seka_table_slave::handle_command(globals::byte_array& command) {
    director_design::apply_command(*this, command);
}

void seka_table_slave::connecting() {
    director_design::on_connecting(*this);
}

void seka_table_slave::connected() {
    director_design::on_connected(*this);
}

}  // namespace seka::trinka_director
