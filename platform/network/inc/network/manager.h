#pragma once

#include <string>
#include <vector>

namespace network {

// One subscription as it was asked for.
struct subscription {
    void* connection;
    std::string event_name;

    bool operator==(subscription const& other) const {
        return connection == other.connection && event_name == other.event_name;
    }
};

// The network layer of the table connections. No connection carries traffic here:
// a subscription is only recorded, in order, until its connection ends. One thread
// only.
class manager {
public:
    // Subscribes the connection to the named server event. Any handle and any
    // name, null and empty included, are taken as they come.
    static void subscribe_to_event(void* connection, std::string const& event_name);
    // Ends every subscription of the connection; its table slave calls this as it
    // ends, so a client that opens table after table keeps only the live ones.
    static void end_subscriptions(void* connection);

    // Test hooks: the subscriptions since the last clear, oldest first.
    static std::vector<subscription> subscriptions();
    static void clear_subscriptions();
};

}  // namespace network
