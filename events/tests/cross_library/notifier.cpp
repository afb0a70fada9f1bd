/*
 * Receives an event through its base class and recovers the typed one with a dynamic cast, or
 * joins, fires and leaves by name, so that both the cast and the registry work across a library
 * boundary.
 */
#include "cross_library.h"

#include <events/manager.h>

namespace cross_library {
namespace {

struct receiver {
    void take(int value) { received.push_back(value); }
    std::vector<int> received;
};

}  // namespace

bool notify_as_typed(events::base_event* event) {
    auto* const typed = dynamic_cast<event_tests::event3*>(event);
    if (typed == nullptr) {
        return false;
    }
    typed->notify();
    return true;
}

std::vector<int> join_and_fire_in_notifier(std::string const& name, event_tests::table const* table,
                                           std::vector<event_tests::table const*> const& fired) {
    using events::manager;
    receiver listening;
    manager::join1(manager::event_type_coordinator<quillon::generic::int_to_type<2>>(name),
                   &receiver::take, &listening, table, manager::normal);
    for (auto const* const each : fired) {
        manager::notify<events::binary_event<event_tests::table const*, int>>(name, each, 4);
    }
    // Leaves with the name, table and priority of the join, before the local receiver, joined by
    // address, is destroyed.
    manager::leave1(name, &listening, table, manager::normal);
    return listening.received;
}

}  // namespace cross_library
