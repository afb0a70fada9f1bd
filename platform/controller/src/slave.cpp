#include <controller/slave_core.h>

#include <network/manager.h>

#include "command.h"

namespace vantorin::controller {

slave::slave(void* connection, std::string const& name, std::string const&,
             database::client_info const&)
    : m_connection(connection), m_name(name) {}

// One slave per connection: what its connection subscribed to ends with it.
slave::~slave() {
    network::manager::end_subscriptions(m_connection);
}

void slave::handle_command(globals::byte_array& command) {
    detail::raise_command(detail::read_command(command));
}

void slave::connected() {
    ++m_connected_calls;
}

void slave::connecting() {
    ++m_connecting_calls;
}

}  // namespace vantorin::controller
