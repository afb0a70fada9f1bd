#include <network/manager.h>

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

std::vector<subscription> manager::subscriptions() {
    return recorded();
}

void manager::clear_subscriptions() {
    recorded().clear();
}

}  // namespace network
