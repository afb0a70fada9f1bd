/*
 * Checks that a slave's event subscriptions reach the network manager under the slave's
 * connection, and that they disappear when the slave is destroyed. table_slave subscribes while it
 * is being built, and the tests compare the manager's complete list with an expected one, so order
 * and surplus entries count too. That list belongs to the manager and not to a slave, which is why
 * the fixture clears it before and after each test, around the set-up and tear-down of its base.
 */
#include <controller/slave.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/client_info.h>
#include <globals/vt_registrator.h>
#include <test_support/records_traces.h>
#include <network/manager.h>

namespace network {

// Has to stand in the namespace of subscription, because the test library finds it by
// argument-dependent look-up; a failed comparison then shows readable pairs.
inline void PrintTo(subscription const& made, std::ostream* out) {
    *out << "(" << made.connection << ", \"" << made.event_name << "\")";
}

}  // namespace network

namespace {

// Used both for subscribing and for the expected list, so the order here is the order that is
// compared.
char const* const table_requests[] = {"e_table_open_request", "e_table_close_request",
                                      "e_table_sit_request", "e_table_stand_request"};

// Subscribes while it is built, as each game's table slave does.
class table_slave : public vantorin::controller::slave {
public:
    explicit table_slave(void* connection)
        : slave(connection, "poker_table_21", "", vantorin::database::client_info{}) {
        for (char const* request : table_requests) {
            // The base class is complete by now and has the connection that each request is
            // subscribed under.
            subscribe_to_event(request);
        }
    }
};

std::vector<network::subscription> table_subscriptions(void* connection) {
    std::vector<network::subscription> expected;
    for (char const* request : table_requests) {
        expected.push_back({connection, request});
    }
    return expected;
}

class Subscription : public test_support::RecordsTraces {
protected:
    void SetUp() override {
        network::manager::clear_subscriptions();
        RecordsTraces::SetUp();
    }
    void TearDown() override {
        RecordsTraces::TearDown();
        network::manager::clear_subscriptions();
    }
};

}  // namespace

TEST_F(Subscription, ASlaveSubscribesItsConnectionToTheFourTableRequestsInOrder) {
    // Only the address matters, as a distinct connection value; the number itself is not used.
    int connection = 0;
    table_slave const slave(&connection);
    EXPECT_EQ(slave.get_connection(), &connection);
    EXPECT_EQ(slave.get_name(), "poker_table_21");
    EXPECT_EQ(network::manager::subscriptions(), table_subscriptions(&connection));
    // With a connection present, subscribing leaves no log entry.
    EXPECT_TRUE(vt_registrator::recorded().empty());
}

TEST_F(Subscription, ANullConnectionIsRecordedOncePerCallAndStillSubscribed) {
    table_slave const slave(nullptr);
    EXPECT_EQ(network::manager::subscriptions(), table_subscriptions(nullptr));
    std::vector<VTLogInfo> const entries = vt_registrator::recorded();
    // One entry for each of the four calls, and none for building the slave or reading the list.
    ASSERT_EQ(entries.size(), 4u);
    for (VTLogInfo const& entry : entries) {
        // Line, file and function identify the logging place in subscribe_to_event and are
        // compared as exact values.
        EXPECT_EQ(entry.line, 85);
        EXPECT_EQ(entry.file, "vantorin/inc/controller/slave");
        EXPECT_EQ(entry.function, "subscribe_to_event");
        EXPECT_EQ(entry.label, "");
        EXPECT_EQ(entry.detail, "");
    }
}

TEST_F(Subscription, AnEmptyNameIsPassedOnUnchanged) {
    int connection = 0;
    // A plain slave subscribes to nothing by itself, so the list below holds just the one entry
    // with the empty name.
    vantorin::controller::slave plain(&connection, "plain", "", vantorin::database::client_info{});
    plain.subscribe_to_event("");
    EXPECT_EQ(network::manager::subscriptions(),
              (std::vector<network::subscription>{{&connection, ""}}));
}

// A client opens and ends tables all day: what a slave subscribed ends with it,
// and the other slaves' subscriptions stay as they were.
TEST_F(Subscription, ASlavesSubscriptionsEndWithItAndOthersStay) {
    int first_connection = 0;
    int second_connection = 0;
    // Held by pointer so that it can end while the later slave is alive; two locals would end in
    // reverse order.
    auto first = std::make_unique<table_slave>(&first_connection);
    {
        table_slave const second(&second_connection);
        // Eight entries become four. Those of the first slave stand in front, so the rest must
        // move up without changing their order.
        first.reset();
        EXPECT_EQ(network::manager::subscriptions(), table_subscriptions(&second_connection));
    }
    EXPECT_TRUE(network::manager::subscriptions().empty());

    { table_slave const without_connection(nullptr); }
    // A null connection does not keep the entries from being removed when their slave ends.
    EXPECT_TRUE(network::manager::subscriptions().empty());
}
