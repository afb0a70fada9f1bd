/*
 * Keeps the subscriptions in one list for the whole process, which the manager's methods all reach
 * through recorded() and which is made on the first call.
 */
#include <network/manager.h>

#include <algorithm>

namespace network {
namespace {

std::vector<subscription>& recorded() {
    static std::vector<subscription> made;
    return made;
}

}  // namespace

void manager::subscribe_to_event(void* connection, std::string const& event_name) {
    recorded().push_back({connection, event_name});
}

void manager::end_subscriptions(void* connection) {
    auto& made = recorded();
    // remove_if keeps the others in order, so the list stays oldest first; an unknown handle
    // removes nothing.
    made.erase(std::remove_if(made.begin(), made.end(),
                              [connection](subscription const& held) {
                                  return held.connection == connection;
                              }),
               made.end());
}

std::vector<subscription> manager::subscriptions() {
    return recorded();
}

void manager::clear_subscriptions() {
    recorded().clear();
}

}  // namespace network
