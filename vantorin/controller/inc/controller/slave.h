#pragma once

#include <string>

#include <controller/slave_core.h>
#include <globals/stack_tracer.h>
#include <network/manager.h>

namespace vantorin::controller {

// A missing connection is recorded, and the name still goes to the network
// library, which decides what a subscription without a connection means. What
// the network library throws passes to the caller.
inline void slave::subscribe_to_event(std::string const& event_name) {
    if (m_connection == nullptr) {
        stack_tracer_utility::record_entry(85, "vantorin/inc/controller/slave",
                                           "subscribe_to_event");
    }
    network::manager::subscribe_to_event(m_connection, event_name);
}

}  // namespace vantorin::controller
