/*
 * Registers events by name, joins listeners through the registry or straight on the wrappers,
 * raises the events and checks what was called, which bytes came out and which trace entries were
 * written. The fixture gives each test its own event name, because the registry is static and
 * nothing here unregisters. Listeners append to calls or serialized, so the order of the strings
 * is the order of delivery. Probe functors count their deletions, which tells whether a refused
 * join freed what it was given.
 */
#include <events/registration.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/exception.h>
#include <globals/vt_registrator.h>

#include "entries.h"
#include "support.h"

using event_tests::make_probe;
using events::manager;
using globals::functional::generator;
using globals::functional::unary;
namespace registration = events::utilities;

namespace {

// Registers names of its own per test and sees the entries and the serializer
// listeners' bytes.
class FrameworkEvent : public RecordingEntries {
protected:
    void SetUp() override {
        RecordingEntries::SetUp();
        // The running test's name makes the event's, so a registration left by one test does not
        // meet the next.
        event = std::string("e_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // Looks up by name and then by priority; at() throws on a missing name, where operator[] would
    // add one.
    events::base_wrapper& wrapper_of(manager::priority at) const {
        return *manager::m_event_wrappers_map.at(event).at(at);
    }

    // Joins a serializer listener at priority 2 that keeps the bytes it receives.
    void keep_serialized() {
        registration::join_serializer_listener(
            event, manager::normal, this,
            [this](globals::byte_array& bytes) { serialized.push_back(bytes.to_string()); });
    }

    std::string event;
    std::vector<std::string> calls;
    std::vector<std::string> serialized;
};

struct counter {
    void take(int value) { calls->push_back("took " + std::to_string(value)); }
    std::vector<std::string>* calls;
};

}  // namespace

// An argument-less event has five wrappers of no argument, notifies its unfiltered
// listeners with nothing and refuses every filter, freeing the functor.
TEST_F(FrameworkEvent, APlainEventCallsItsListenersWithNothingAndRefusesFilters) {
    registration::register_plain_event(event);
    ASSERT_EQ(manager::m_event_wrappers_map.at(event).size(), manager::number_of_priorities);
    EXPECT_EQ(wrapper_of(manager::lowest).get_number_of_arguments(), 0);
    int const key = 0;
    wrapper_of(manager::normal)
        .join_helper(make_probe<generator>([this] { calls.push_back("called"); }), &key);
    keep_serialized();

    registration::raise(event);
    EXPECT_EQ(calls, (std::vector<std::string>{"called"}));
    EXPECT_EQ(serialized, (std::vector<std::string>{R"({"event":{"name":")" + event + "\"}}"}));

    int deletions = 0;
    // The filter addresses are arbitrary: a plain event has no argument to compare them with, so
    // each join deletes its functor and both leaves change nothing.
    wrapper_of(manager::normal).join1_helper(make_probe<generator>([] {}, &deletions), &key, &key);
    wrapper_of(manager::normal)
        .join12_helper(make_probe<generator>([] {}, &deletions), &key, &key, &key);
    wrapper_of(manager::normal).leave1(&key, &key);
    wrapper_of(manager::normal).leave12(&key, &key, &key);
    EXPECT_EQ(deletions, 2);
    std::string const file = "events/inc/events/event";
    // One entry for each refused call, in call order. The numbers are positions in that source, so
    // moving code there changes what is expected here.
    EXPECT_EQ(take_entries(),
              (std::vector<std::string>{file + " add1 97", file + " add12 100", file + " leave1 83",
                                        file + " leave12 86"}));
    // The probe and the serializer listener; the two refused joins were not counted.
    EXPECT_EQ(wrapper_of(manager::normal).get_number_of_joins(), 2);
}

// A one-argument event takes joins through the registry, unfiltered and filtered
// on its argument, and travels with "argument_1".
TEST_F(FrameworkEvent, AOneArgumentEventIsJoinedByNameAndSerializedWithItsArgument) {
    registration::register_unary_event<int>(event);
    EXPECT_EQ(wrapper_of(manager::highest).get_number_of_arguments(), 1);
    counter listening{&calls};
    manager::join(manager::event_type_coordinator<quillon::generic::int_to_type<1>>(event),
                  &counter::take, &listening, manager::normal);
    int const filter = 7;
    int const key = 0;
    // The filter takes the only argument out of the call, so the functor is a generator. At
    // priority low it runs after the unfiltered listener at normal: 7 gives both strings, 8 only
    // "took 8".
    wrapper_of(manager::low)
        .join1_helper(make_probe<generator>([this] { calls.push_back("filtered"); }), &key,
                      &filter);
    keep_serialized();

    registration::raise<int>(event, 7);
    registration::raise<int>(event, 8);
    EXPECT_EQ(calls, (std::vector<std::string>{"took 7", "filtered", "took 8"}));
    EXPECT_EQ(serialized.at(0), R"({"event":{"name":")" + event + R"(","argument_1":"7"}})");

    int deletions = 0;
    wrapper_of(manager::low)
        .join2_helper(make_probe<unary<int>>([](int) {}, &deletions), &key, &filter);
    EXPECT_EQ(deletions, 1);
}

// The events the registry's own register_event makes travel with every argument.
TEST_F(FrameworkEvent, RaiseFiresTwoAndThreeArgumentEventsWithTheirArguments) {
    manager::register_event<int, std::string, bool>(event);
    keep_serialized();
    registration::raise<int, std::string, bool>(event, 3, "poker, seka", true);
    EXPECT_EQ(serialized,
              (std::vector<std::string>{R"({"event":{"name":")" + event +
                                        R"(","argument_1":"3","argument_2":"poker,\u0020seka",)"
                                        R"("argument_3":"1"}})"}));
    registration::leave_serializer_listener(event, manager::normal, this);
    registration::raise<int, std::string, bool>(event, 3, "x", false);
    EXPECT_EQ(serialized.size(), 1u);
}

// A raise names its event in the events ring, also when its types are not the
// registered ones, which it refuses.
TEST_F(FrameworkEvent, ARaiseIsWrittenToTheEventsRingAndWrongTypesAreRefused) {
    registration::register_unary_event<int>(event);
    try {
        registration::raise<unsigned>(event, 1u);
        ADD_FAILURE() << "a raise with other types went through";
    } catch (globals::exception const& error) {
        EXPECT_EQ(std::string(error.what()), "Incorrect event parameters - " + event);
    }
    auto const ring = vt_registrator::event_snapshot();
    ASSERT_GT(ring.size(), 0u);
    EXPECT_EQ(ring.newest(1), event);
}

// A second registration, even with another number of arguments, leaves the first wrapper in place:
// same address, still one argument.
TEST_F(FrameworkEvent, ARepeatedRegistrationKeepsTheFirstWithAnEntry) {
    registration::register_unary_event<int>(event);
    events::base_wrapper* const first = &wrapper_of(manager::normal);
    // Drops the entries so far, so that the one counted below comes from the second registration.
    take_entries();
    registration::register_plain_event(event);
    EXPECT_EQ(&wrapper_of(manager::normal), first);
    EXPECT_EQ(wrapper_of(manager::normal).get_number_of_arguments(), 1);
    auto const recorded = take_entries();
    ASSERT_EQ(recorded.size(), 1u);
    // rfind at position 0 tests the prefix only, which leaves the entry's number free to change.
    EXPECT_EQ(recorded[0].rfind("events/src/registration register_plain_event", 0), 0u);
}
