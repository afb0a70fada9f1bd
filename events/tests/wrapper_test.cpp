/*
 * Tests how an event wrapper makes events, counts and drops listeners, and how the events it makes
 * behave as serializers. A wrapper is built for one event shape, listeners are joined under the
 * address of a key, create_event hands out an event the test must free, and notify runs the
 * matching listeners. The copy flag decides how arguments are held: without it the event points at
 * the caller's variables, with it the event has storage of its own. The last test goes through the
 * event manager instead, where a name has to be registered before its events can be created.
 */
#include <events/wrapper.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <events/manager.h>
#include <protocol/serializer.h>

#include "entries.h"
#include "support.h"

using event_tests::make_probe;
using globals::functional::binary;
using globals::functional::generator;
using globals::functional::ternary;
using globals::functional::unary;

namespace {

// A step as the games keep one: a record with properties, ordered for the filters.
struct step_record : protocol::serializer {
    step_record() : protocol::serializer("step.xml") { add_property("type", &type); }
    // A property holds the address of a member, so the copy binds "type" to its own field. Without
    // this the copy's property would not reach the value held by the copy.
    step_record(step_record const& other) : protocol::serializer(other), type(other.type) {
        add_property("type", &type);
    }
    step_record& operator=(step_record const& other) {
        protocol::serializer::operator=(other);
        // The base assignment cannot know a field of the derived record, so the value is carried
        // over here.
        type = other.type;
        return *this;
    }
    bool operator<(step_record const& other) const { return type < other.type; }
    int type = 0;
};

using three_event = events::ternary_event<int, unsigned, std::string>;
using two_event = events::binary_event<bool, step_record>;
using two_unserialized = events::binary_event<event_tests::table const*, event_tests::step>;

// Lists name and type tag in the order properties() yields them. The call to properties() is
// itself a use as a serializer, so it also serves as the first use in the tests below. The result
// holds copies and stays valid after the event is gone.
std::vector<std::pair<std::string, protocol::property::type>> properties_of(
    protocol::serializer const& event) {
    std::vector<std::pair<std::string, protocol::property::type>> found;
    for (auto const& [name, property] : event.properties()) {
        found.emplace_back(name, property->get_type());
    }
    return found;
}

using Wrapper = RecordingEntries;

}  // namespace

// Each argument that a field property could hold becomes the property "argument_N"
// with the tag of its type; others (a plain struct) are passed on unserialized.
TEST_F(Wrapper, AMadeEventExposesItsArgumentsAsTaggedProperties) {
    using listing = std::vector<std::pair<std::string, protocol::property::type>>;
    struct made_case {
        char const* name;
        // A plain function pointer is enough because the lambdas capture nothing. Returning the
        // base type lets one loop check wrappers of different event types.
        std::unique_ptr<events::base_event> (*make)();
        listing expected;
    };
    made_case const cases[] = {
        {"int, unsigned, string",
         [] {
             // The wrapper is destroyed when the lambda returns, so the properties are listed from
             // an event that has outlived its maker.
             events::wrapper<three_event> maker("e_three");
             return std::unique_ptr<events::base_event>(maker.create_event("e_three", false));
         },
         {{"argument_1", protocol::property::integer_type},
          {"argument_2", protocol::property::uinteger_type},
          {"argument_3", protocol::property::string_type}}},
        {"bool, step record",
         [] {
             events::wrapper<two_event> maker("e_two");
             return std::unique_ptr<events::base_event>(maker.create_event("e_two", true));
         },
         {{"argument_1", protocol::property::boolean_type},
          {"argument_2", protocol::property::serializer_type}}},
        {"plain structs",
         [] {
             // One argument is a pointer to a struct and the other a struct that is no serializer,
             // so neither becomes a property and the expected list is empty.
             events::wrapper<two_unserialized> maker("e_plain");
             return std::unique_ptr<events::base_event>(maker.create_event("e_plain", false));
         },
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(properties_of(*c.make()), c.expected);
    }
}

// The properties read the arguments the event points at, and an event made with
// the copy flag takes arguments from bytes into storage of its own.
TEST_F(Wrapper, ArgumentPropertiesWriteAndReadTheEventsArguments) {
    events::wrapper<three_event> maker("e_three");
    std::unique_ptr<three_event> const fired(
        static_cast<three_event*>(maker.create_event("e_three", false)));
    // These are named variables because the event, made without the copy flag, refers to them
    // until it is serialized. A temporary passed to a setter would be gone by then.
    int const a1 = -4;
    unsigned const a2 = 3;
    std::string const a3 = "x";
    fired->set_argument_1(a1);
    fired->set_argument_2(a2);
    fired->set_argument_3(a3);
    globals::byte_array bytes = fired->serialize(protocol::utilities::json);
    EXPECT_EQ(bytes, R"({"argument_1":"-4","argument_2":"3","argument_3":"x"})");

    std::unique_ptr<three_event> const read(
        static_cast<three_event*>(maker.create_event("e_three", true)));
    // Fresh storage starts at zero and the empty string, so the values checked after deserialize
    // can only have come from the bytes.
    EXPECT_EQ(read->get_argument_1(), 0);
    EXPECT_EQ(read->get_argument_3(), "");
    EXPECT_TRUE(read->deserialize(bytes));
    EXPECT_EQ(read->get_argument_1(), -4);
    EXPECT_EQ(read->get_argument_2(), 3u);
    EXPECT_EQ(read->get_argument_3(), "x");
    EXPECT_TRUE(take_entries().empty());

    events::wrapper<two_event> record_maker("e_two");
    std::unique_ptr<two_event> const with_record(
        static_cast<two_event*>(record_maker.create_event("e_two", true)));
    // The "1" must read as true, and the nested object must fill the record through the record's
    // own "type" property, giving 7.
    globals::byte_array record_bytes(R"({"argument_1":"1","argument_2":{"type":"7"}})");
    EXPECT_TRUE(with_record->deserialize(record_bytes));
    EXPECT_TRUE(with_record->get_argument_1());
    EXPECT_EQ(with_record->get_argument_2().type, 7);
}

// A made event gets its argument properties on whichever use as a serializer comes
// first, and only once: every later use sees the same three.
TEST_F(Wrapper, EveryFirstUseAsASerializerSeesTheArgumentProperties) {
    // The first use happens once in an event's life, so the loop makes a new event for each case.
    struct first_use_case {
        char const* name;
        void (*use)(three_event& event);
    };
    first_use_case const cases[] = {
        {"serialize", [](three_event& event) { event.serialize(protocol::utilities::json); }},
        {"serialize by name",
         [](three_event& event) { event.serialize("named", protocol::utilities::json); }},
        {"deserialize",
         [](three_event& event) {
             globals::byte_array bytes(R"({"argument_2":"3"})");
             EXPECT_TRUE(event.deserialize(bytes));
         }},
        {"deserialize by name",
         [](three_event& event) {
             globals::byte_array bytes(R"({"named":{"argument_2":"3"}})");
             EXPECT_TRUE(event.deserialize(bytes, "named"));
         }},
        {"properties", [](three_event& event) { properties_of(event); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        events::wrapper<three_event> maker("e_three");
        std::unique_ptr<three_event> const made(
            static_cast<three_event*>(maker.create_event("e_three", true)));
        c.use(*made);
        // The arguments are set after the first use, for two reasons: a deserialize case would
        // otherwise overwrite argument_2, and the later output shows that the properties follow
        // the event's current values rather than those at the time they were added.
        made->set_argument_1(-4);
        made->set_argument_2(3u);
        made->set_argument_3("x");
        EXPECT_EQ(properties_of(*made).size(), 3u);
        EXPECT_EQ(made->serialize("named", protocol::utilities::json),
                  R"({"named":{"argument_1":"-4","argument_2":"3","argument_3":"x"}})");
    }
    EXPECT_TRUE(take_entries().empty());
}

// Unfiltered listeners count one each; filtered ones one per distinct filter key.
TEST_F(Wrapper, JoinsCountListenersAndDistinctFilterKeys) {
    struct count_case {
        char const* name;
        int second_filter;
        std::int32_t expected;
    };
    // The unfiltered join counts 1. Filters 1 and 1 share a key and add 1, giving 2; filters 1 and
    // 2 are two keys and add 2, giving 3.
    count_case const cases[] = {{"same value", 1, 2}, {"different values", 2, 3}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        events::wrapper<three_event> counted("e_three");
        // Only the addresses identify the listeners, so equal values do no harm; separate elements
        // give three distinct keys.
        int const keys[3] = {};
        int const first_filter = 1;
        counted.join_helper(make_probe<ternary<int, unsigned, std::string>>([](auto&&...) {}),
                            &keys[0]);
        // A join filtered on the first argument takes a functor of the remaining two, since the
        // filter already fixes the first.
        counted.join1_helper(make_probe<binary<unsigned, std::string>>([](auto&&...) {}), &keys[1],
                             &first_filter);
        counted.join1_helper(make_probe<binary<unsigned, std::string>>([](auto&&...) {}), &keys[2],
                             &c.second_filter);
        EXPECT_EQ(counted.get_number_of_joins(), c.expected);
        counted.leave_all(&keys[0]);
        // The number is the same before and after leave_all, so it cannot be used to tell whether
        // a key has left.
        EXPECT_EQ(counted.get_number_of_joins(), c.expected);
    }
}

// leave touches the unfiltered map only: a filtered join of the same key stays.
TEST_F(Wrapper, LeaveRemovesTheUnfilteredJoinOnly) {
    events::wrapper<three_event> maker("e_three");
    int const key = 0;
    int const filter = 4;
    std::vector<std::string> calls;
    maker.join1_helper(make_probe<binary<unsigned, std::string>>(
                           [&calls](unsigned, std::string const& text) { calls.push_back(text); }),
                       &key, &filter);
    maker.leave(&key);
    std::unique_ptr<three_event> const fired(
        static_cast<three_event*>(maker.create_event("e_three", true)));
    // The first argument must equal the filter, 4, for the listener to run; it then receives only
    // the other two, 1 and the text.
    fired->set_argument_1(4);
    fired->set_argument_2(1u);
    fired->set_argument_3("still joined");
    fired->notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"still joined"}));
}

// The forms that filter on a third argument do not exist for a two-argument event:
// they record their entry and free the functor at once. The serializer block keeps
// them, though it never notifies them.
TEST_F(Wrapper, ATwoArgumentWrapperRefusesThirdArgumentFiltersAndFreesTheFunctor) {
    events::wrapper<two_event> maker("e_two");
    int const key = 0;
    step_record const value;
    int deletions = 0;
    int calls = 0;
    // Generic and variadic, so one counter serves functors of two, one and no arguments.
    auto const count = [&calls](auto&&...) { ++calls; };
    maker.join3_helper(make_probe<binary<bool, step_record>>(count, &deletions), &key, &value);
    maker.join13_helper(make_probe<unary<step_record>>(count, &deletions), &key, &value, &value);
    maker.join23_helper(make_probe<unary<bool>>(count, &deletions), &key, &value, &value);
    maker.join123_helper(make_probe<generator>(count, &deletions), &key, &value, &value, &value);
    maker.leave3(&key, &value);
    // Four refused joins free one functor each; leave3 brings no functor and adds nothing.
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(maker.get_number_of_joins(), 0);
    std::string const file = "events/inc/events/binary_event";
    // The entries are compared in call order and as exact text, number included: the four joins,
    // then the leave.
    EXPECT_EQ(take_entries(), (std::vector<std::string>{file + " add3 379", file + " add13 380",
                                                        file + " add23 381", file + " add123 383",
                                                        file + " leave3 341"}));

    // This functor is kept by the wrapper, which is declared before the deletions counter and so
    // destroyed after it. It is therefore given no counter to write to.
    maker.join3_helper_for_serialize(make_probe<event_tests::bytes_functor>(count), &key, &value);
    EXPECT_EQ(maker.get_number_of_joins(), 1);
    std::unique_ptr<two_event> const fired(
        static_cast<two_event*>(maker.create_event("e_two", true)));
    fired->notify();
    EXPECT_EQ(calls, 0);
}

namespace {

// The events of one firing of a registered name, freed with the object.
struct firing {
    explicit firing(std::string const& name, bool copy)
        : events(events::manager::create_events(name, copy)) {}
    ~firing() { events::manager::delete_events(events, 0); }
    // The object owns raw pointers, so a copy would delete the same events twice.
    firing(firing const&) = delete;
    firing& operator=(firing const&) = delete;

    // The cast is unchecked: the name must be registered with int, unsigned and string, and the
    // list must not be empty.
    three_event& first() const { return *static_cast<three_event*>(events.front()); }

    std::vector<events::base_event*> events;
};

}  // namespace

// Whoever holds an event made by the registry as a bare serializer (a reader, a
// writer, a command road) sees its argument properties on whichever road comes
// first, in argument order.
TEST_F(Wrapper, AnEventSeenAsABareSerializerShowsItsArgumentPropertiesOnEveryRoad) {
    std::string const name = "e_wrapper_test_bare";
    std::vector<std::pair<std::string, protocol::property::type>> const arguments = {
        {"argument_1", protocol::property::integer_type},
        {"argument_2", protocol::property::uinteger_type},
        {"argument_3", protocol::property::string_type}};
    events::manager::register_event<int, unsigned, std::string>(name);
    // Lives outside the cases because the event keeps its address as a property and reads it again
    // when the loop serializes.
    unsigned replaced = 8;
    struct road_case {
        char const* name;
        // Takes the road first, on the event seen as a bare serializer.
        std::function<void(protocol::serializer& event)> take;
        char const* written;  // the event's form afterwards
    };
    road_case const cases[] = {
        {"properties()",
         [&arguments](protocol::serializer& event) { EXPECT_EQ(properties_of(event), arguments); },
         R"({"argument_1":"-4","argument_2":"3","argument_3":"x"})"},
        {"a property found by name and replaced in place",
         [&replaced](protocol::serializer& event) { event.add_property("argument_2", &replaced); },
         R"({"argument_1":"-4","argument_2":"8","argument_3":"x"})"},
        {"serialize",
         [](protocol::serializer& event) {
             EXPECT_EQ(event.serialize(protocol::utilities::json),
                       R"({"argument_1":"-4","argument_2":"3","argument_3":"x"})");
         },
         R"({"argument_1":"-4","argument_2":"3","argument_3":"x"})"},
        {"serialize by name",
         [](protocol::serializer& event) {
             EXPECT_EQ(event.serialize("named", protocol::utilities::json),
                       R"({"named":{"argument_1":"-4","argument_2":"3","argument_3":"x"}})");
         },
         R"({"argument_1":"-4","argument_2":"3","argument_3":"x"})"},
        {"deserialize",
         [](protocol::serializer& event) {
             globals::byte_array bytes(R"({"argument_3":"read"})");
             EXPECT_TRUE(event.deserialize(bytes));
         },
         R"({"argument_1":"-4","argument_2":"3","argument_3":"read"})"},
        {"deserialize by name",
         [](protocol::serializer& event) {
             // Only argument_1 is in the input; the other two must keep the values set before the
             // road.
             globals::byte_array bytes(R"({"named":{"argument_1":"12"}})");
             EXPECT_TRUE(event.deserialize(bytes, "named"));
         },
         R"({"argument_1":"12","argument_2":"3","argument_3":"x"})"},
        {"arguments copied from another event",
         [&name](protocol::serializer& event) {
             firing const other(name, true);
             // The other arguments of this event are left at their defaults, so the copy must
             // write 5, 0 and the empty string.
             other.first().set_argument_1(5);
             static_cast<three_event&>(event).copy_arguments(&other.first());
             EXPECT_EQ(event.serialize(protocol::utilities::json),
                       R"({"argument_1":"5","argument_2":"0","argument_3":""})");
             // Puts the starting values back, so the check after the road also shows that the
             // properties still follow the setters after a copy.
             static_cast<three_event&>(event).set_argument_1(-4);
             static_cast<three_event&>(event).set_argument_2(3u);
             static_cast<three_event&>(event).set_argument_3("x");
         },
         R"({"argument_1":"-4","argument_2":"3","argument_3":"x"})"},
    };
    for (road_case const& c : cases) {
        SCOPED_TRACE(c.name);
        firing const fired(name, true);
        // Stops the test before first() would take the front of an empty list.
        ASSERT_EQ(fired.events.size(), 5u);
        fired.first().set_argument_1(-4);
        fired.first().set_argument_2(3u);
        fired.first().set_argument_3("x");
        protocol::serializer& event = fired.first();
        c.take(event);
        // Also holds after argument_2 was replaced: the new property takes the old one's place
        // instead of being appended.
        EXPECT_EQ(properties_of(event), arguments);
        EXPECT_EQ(event.serialize(protocol::utilities::json), c.written);
    }
    EXPECT_TRUE(take_entries().empty());
}
