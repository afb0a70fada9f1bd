/*
 * Serves one poker table connection by handing each step of its life, from start and connecting to
 * commands, to shared director_design functions that receive the slave itself. The methods add a
 * trace around that work, and the destructor ends the slave's part in events.
 */
#include <holdem_director/poker_table_slave.h>

#include <director_design/table_slave.h>
#include <director_design/traces.h>
#include <globals/stack_tracer.h>

namespace poker::holdem_director {
namespace {

// Passed with every trace below, so that the line number recorded beside it can be found in the
// right source.
constexpr char slave_file[] = "poker_table_slave";

}  // namespace

poker_table_slave::poker_table_slave(void* connection, std::string const& name,
                                     std::string const& extra,
                                     vantorin::database::client_info const& client)
    : slave(connection, name, extra, client) {
    // Opened before start_slave, so the start runs inside this scope.
    director_design::scope const constructing(true, __LINE__, "poker_table_slave", slave_file);
    director_design::start_slave(*this);
}

poker_table_slave::~poker_table_slave() {
    stack_tracer_utility::record_entry(__LINE__, slave_file, "~poker_table_slave");
    // Done in the destructor's body, while the object is still whole; an event arriving after its
    // members are gone would reach a dead slave.
    leave_from_all_events();
}

void poker_table_slave::handle_command(globals::byte_array& command) {
    director_design::scope const handling(true, __LINE__, "handle_command", slave_file);
    director_design::apply_command(*this, command);
}

void poker_table_slave::connecting() {
    director_design::scope const connecting_now(true, __LINE__, "connecting", slave_file);
    director_design::on_connecting(*this);
}

void poker_table_slave::connected() {
    director_design::scope const connected_now(true, __LINE__, "connected", slave_file);
    director_design::on_connected(*this);
}

}  // namespace poker::holdem_director
