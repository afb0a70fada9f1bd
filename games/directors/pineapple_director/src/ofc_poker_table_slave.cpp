/*
 * Passes the framework's calls on to the shared table-slave functions, with the slave itself as
 * the argument. Construction starts the slave once its base is ready, and destruction ends its
 * joins.
 */
#include <pineapple_director/ofc_poker_table_slave.h>

#include <director_design/table_slave.h>

namespace ofc_poker::pineapple_director {

ofc_poker_table_slave::ofc_poker_table_slave(void* connection, std::string const& name,
                                             std::string const& extra,
                                             vantorin::database::client_info const& client)
    : slave(connection, name, extra, client) {
    director_design::start_slave(*this);
}

ofc_poker_table_slave::~ofc_poker_table_slave() {
    // The joins end in this body because the listener base is still whole here; base destructors
    // run after it.
    leave_from_all_events();
}

void ofc_poker_table_slave::handle_command(globals::byte_array& command) {
    director_design::apply_command(*this, command);
}

void ofc_poker_table_slave::connecting() {
    director_design::on_connecting(*this);
}

void ofc_poker_table_slave::connected() {
    director_design::on_connected(*this);
}

}  // namespace ofc_poker::pineapple_director
