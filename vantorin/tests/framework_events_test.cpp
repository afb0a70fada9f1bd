/*
 * Checks that registering the framework events makes them known to events::manager with the right
 * argument counts and property tags, and that a raised event reaches a serializer listener as
 * JSON. The fixture empties the store and registers the events before each test. The first two
 * tests look at the manager's wrappers and at events made from them, while the last one raises
 * e_table_sit on objects from the store and compares the bytes received.
 */
#include <database/framework_events.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/model_objects.h>
#include <database/multi_parent_finder.h>
#include <database/store.h>
#include <events/registration.h>

namespace db = vantorin::database;
using events::manager;
using protocol::property;

// This is checked at compile time, so a container that loses its listener base stops the build
// before a test can run.
static_assert(
    std::is_base_of_v<events::listener<db::cash_game>, db::cash_game> &&
        std::is_base_of_v<events::listener<db::tournament>, db::tournament> &&
        std::is_base_of_v<events::listener<db::cyclone_distributor>, db::cyclone_distributor>,
    "the table containers listen to events");

namespace {

class FrameworkEvents : public testing::Test {
protected:
    // This runs before each test, so in a shared process the events are registered repeatedly, and
    // the counts checked below have to hold after that too.
    void SetUp() override {
        db::store::reset();
        db::register_framework_events();
    }
    void TearDown() override { db::store::reset(); }
};

}  // namespace

// Every framework event is there with the number of arguments its listeners take.
TEST_F(FrameworkEvents, RegistersEachEventWithItsNumberOfArguments) {
    std::pair<char const*, std::int32_t> const expected[] = {
        {"e_cash_game_table_options_create", 1},
        {"e_cyclone_table_options_create", 1},
        {"e_tournament_table_options_create", 3},
        {"e_table_category_options_create", 3},
        {"e_cash_game_table_create", 3},
        {"e_board_create", 3},
        {"e_match_create", 3},
        {"e_match_delete", 2},
        {"e_game_create", 3},
        {"e_game_delete", 2},
        {"e_table_sit", 3},
        {"e_table_player_change_state", 3},
        {"e_board_private_update", 1},
        {"e_handle_command", 2},
        {"e_connected", 2},
        {"e_connecting", 2},
    };
    for (auto const& [name, arguments] : expected) {
        SCOPED_TRACE(name);
        auto const found = manager::m_event_wrappers_map.find(name);
        // A missing name has to end the test here, because the next line dereferences the iterator
        // and end() must not be dereferenced.
        ASSERT_NE(found, manager::m_event_wrappers_map.end());
        // An event has one wrapper for each priority, and the loop below expects the same argument
        // count from all of them.
        ASSERT_EQ(found->second.size(), manager::number_of_priorities);
        for (auto const* const wrapper : found->second) {
            EXPECT_EQ(wrapper->get_number_of_arguments(), arguments);
        }
    }
}

// The made events carry their model objects as references (tag 10) and their values
// with their own tags; objects without an identity of their own are not serialized.
TEST_F(FrameworkEvents, MadeEventsExposeTheirArgumentsWithTheirTags) {
    using listing = std::vector<std::pair<std::string, property::type>>;
    // A property keeps the number of its argument's position when an earlier argument is left out.
    // For example, e_game_create takes three arguments but lists only argument_2 and argument_3;
    // nothing is renumbered.
    std::pair<char const*, listing> const expected[] = {
        {"e_table_sit",
         {{"argument_1", property::serializer_pointer_type},
          {"argument_2", property::serializer_pointer_type},
          {"argument_3", property::uinteger_type}}},
        {"e_match_create",
         {{"argument_1", property::serializer_pointer_type},
          {"argument_2", property::integer_type},
          {"argument_3", property::string_type}}},
        {"e_game_create",
         {{"argument_2", property::uinteger_type}, {"argument_3", property::string_type}}},
        {"e_handle_command",
         {{"argument_1", property::string_type}, {"argument_2", property::stream_type}}},
        {"e_connected", {{"argument_2", property::string_type}}},
        {"e_cash_game_table_options_create", {{"argument_1", property::serializer_pointer_type}}},
    };
    for (auto const& [name, properties] : expected) {
        SCOPED_TRACE(name);
        std::vector<events::base_event*> const made = manager::create_events(name, true);
        listing found;
        for (auto const& [property_name, value] : made.front()->properties()) {
            found.emplace_back(property_name, value->get_type());
        }
        // The names and types were copied into found, so the events can be deleted before the
        // comparison.
        manager::delete_events(made, 0);
        EXPECT_EQ(found, properties);
    }
}

// A raised framework event reaches its serializer listeners with the table and the
// player as their finders.
TEST_F(FrameworkEvents, ARaisedEventTravelsWithItsObjectsFinders) {
    db::product* const poker = db::store::add_product(3, "poker");
    db::table* const table =
        db::store::add_table(db::store::add_cash_game(poker, 5, "holdem"), 9, "t9");
    db::player const* const player =
        db::store::add_player(db::store::add_partner(1, "acme"), 42, "bob");
    std::vector<std::string> received;
    // Only the address of key matters: it identifies the listener, so joining and leaving have to
    // pass the same one, with the same event name and priority.
    int const key = 0;
    events::utilities::join_serializer_listener(
        "e_table_sit", manager::low, &key,
        [&received](globals::byte_array& bytes) { received.push_back(bytes.to_string()); });
    // The argument types are spelled out rather than deduced, and 3u fits the unsigned third
    // argument that the listing above tags as uinteger_type.
    events::utilities::raise<db::table*, db::player const*, unsigned>("e_table_sit", table, player,
                                                                      3u);
    // The listener holds a reference to received, so it has to leave before that vector goes out
    // of scope. The comparison comes after this, so the bytes must have been delivered by now.
    events::utilities::leave_serializer_listener("e_table_sit", manager::low, &key);

    auto const json = protocol::utilities::json;
    // One raise gives exactly one entry. The two finders are nested as JSON objects, while the
    // number 3 is written as the quoted text "3".
    EXPECT_EQ(received, (std::vector<std::string>{
                            R"({"event":{"name":"e_table_sit","argument_1":)" +
                            table->generate_finder().serialize(json) + R"(,"argument_2":)" +
                            player->generate_finder().serialize(json) + R"(,"argument_3":"3"}})"}));
}
