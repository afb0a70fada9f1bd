/*
 * Checks what events share whatever their arguments: refusal of a setter past an event's argument
 * count, look-up of live events by name, and the envelope that carries an event as its finder.
 * Events enter the look-up when they are made and drop out when they end, so the tests steer the
 * results through scopes and unique_ptr resets. The fixture sets the template folder, a global
 * that the expected file paths depend on, before each test and clears it afterwards.
 */
#include <events/base_event.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

#include "support.h"

using namespace event_tests;

namespace {

class BaseEvent : public testing::Test {
protected:
    void SetUp() override { events::utilities::xml_path = "events"; }
    void TearDown() override { events::utilities::xml_path.clear(); }
};

}  // namespace

TEST_F(BaseEvent, SettersPastAnEventsArgumentsRefuseWithItsName) {
    event1 one("e_board_private_update", false);
    event2 two("e_seka_step", false);
    event3 three("e_seka_individual_step", false);
    step const value;
    try {
        one.set_argument_2_with_void_pointer(&value);
        FAIL() << "a one-argument event took a second argument";
    } catch (globals::exception const& error) {
        EXPECT_STREQ(error.what(), R"(Event "e_board_private_update" has not 2 arguments)");
    }
    try {
        two.set_argument_3_with_void_pointer(&value);
        FAIL() << "a two-argument event took a third argument";
    } catch (globals::exception const& error) {
        EXPECT_STREQ(error.what(), R"(Event "e_seka_step" has not 3 arguments)");
    }
    // Without the copy flag the event keeps a pointer to the caller's value, so the getter must
    // give back the very address of `value`, which has to outlive the event's use of it.
    three.set_argument_3_with_void_pointer(&value);
    EXPECT_EQ(&three.get_argument_3(), &value);
}

TEST_F(BaseEvent, AFinderCarriesTheEventsNameAndDenotesEventsOfThatName) {
    events::base_event::finder const fresh;
    EXPECT_EQ(fresh.get_name(), "");
    EXPECT_EQ(fresh.get_template_file(), "events/event_finder.xml");
    EXPECT_EQ(fresh.properties().size(), 1u);

    event2 first("e_seka_step", false);
    event2 second("e_seka_step", false);
    event2 other("e_poker_step", false);
    events::base_event::finder const finder = first.generate_finder();
    EXPECT_EQ(finder.serialize(protocol::utilities::json), R"({"name":"e_seka_step"})");
    // Two separate events give finders that denote the same thing, since the name is all that a
    // finder carries.
    EXPECT_TRUE(finder.denotes_same(second.generate_finder()));
    EXPECT_FALSE(finder.denotes_same(other.generate_finder()));
}

TEST_F(BaseEvent, LookUpsFindTheNewestLiveEventOfTheNameAndMakeNone) {
    events::base_event::finder key;
    key.set_name("e_seka_step");
    EXPECT_EQ(events::base_event::get_by_finder(key), nullptr);
    event2 first("e_seka_step", false);
    {
        // The inner scope ends `second` before `first`, so the same key gives `second` inside it
        // and `first` again after it.
        event2 second("e_seka_step", false);
        EXPECT_EQ(events::base_event::get_by_finder(key), &second);
        EXPECT_EQ(events::base_event::create_by_finder(key), &second);
    }
    EXPECT_EQ(events::base_event::creating_by_finder(key), &first);
    key.set_name("e_never_fired");
    EXPECT_EQ(events::base_event::creating_by_finder(key), nullptr);
}

// Events of one firing end in any order: a look-up never reaches one that ended,
// and finds the newest of the name among those left, past events of other names.
TEST_F(BaseEvent, LookUpsFollowEventsEndingInAnyOrder) {
    events::base_event::finder key;
    key.set_name("e_seka_step");
    auto oldest = std::make_unique<event2>("e_seka_step", false);
    auto middle = std::make_unique<event2>("e_seka_step", false);
    auto newest = std::make_unique<event2>("e_seka_step", false);
    // Made after the three others, so each look-up below has to pass over a newer event of another
    // name.
    event2 const other("e_poker_step", false);

    middle.reset();
    EXPECT_EQ(events::base_event::get_by_finder(key), newest.get());
    newest.reset();
    EXPECT_EQ(events::base_event::get_by_finder(key), oldest.get());
    // Joins after the newest has ended, leaving oldest and later; ending the oldest next must not
    // disturb the look-up of the later one.
    auto const later = std::make_unique<event2>("e_seka_step", false);
    EXPECT_EQ(events::base_event::get_by_finder(key), later.get());
    oldest.reset();
    EXPECT_EQ(events::base_event::get_by_finder(key), later.get());
}

TEST_F(BaseEvent, TheEnvelopeRefersToItsEventByFinderAndLeavesItAlive) {
    events::event_owner const fresh;
    EXPECT_EQ(fresh.get_template_file(), "events/event_owner.xml");
    // Stops the test here on a wrong count, because the lines below index the first property.
    ASSERT_EQ(fresh.properties().size(), 1u);
    EXPECT_EQ(fresh.properties()[0].first, "event");
    EXPECT_EQ(fresh.properties()[0].second->get_type(),
              protocol::property::serializer_pointer_type);
    EXPECT_TRUE(fresh.properties()[0].second->is_null());

    auto event = std::make_unique<event2>("e_seka_step", false);
    globals::byte_array bytes;
    {
        events::event_owner const envelope(event.get());
        bytes = envelope.serialize(protocol::utilities::json);
    }
    EXPECT_EQ(bytes, R"({"event":{"name":"e_seka_step"}})");
    EXPECT_EQ(event->get_name(), "e_seka_step");  // the envelope left it alive

    events::event_owner read;
    EXPECT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read.get_event(), event.get());
    event.reset();
    events::event_owner later;
    // Reading succeeds although the name finds no live event: the reference just becomes null, so
    // callers must check get_event() and not only the result of deserialize.
    EXPECT_TRUE(later.deserialize(bytes));
    EXPECT_EQ(later.get_event(), nullptr);  // no live event of the name, and none is made
}

TEST_F(BaseEvent, TemplatePathsJoinTheFolderAndTheFileWithASlash) {
    events::utilities::xml_path = "events/";
    // The slash is added even when the folder already ends in one: "events/" gives
    // "events//event_owner.xml".
    EXPECT_EQ(events::event_owner().get_template_file(), "events//event_owner.xml");
    EXPECT_EQ(events::base_event::finder().get_template_file(), "events//event_finder.xml");
}

TEST_F(BaseEvent, GetByteArrayGivesAFreshBufferPerCall) {
    event3 event("e_seka_individual_step", false);
    events::event_owner envelope(&event);
    globals::byte_array const first = event.getByteArray(&envelope);
    globals::byte_array const second = event.getByteArray(&envelope);
    EXPECT_EQ(first, R"({"event":{"name":"e_seka_individual_step"}})");
    EXPECT_EQ(first, second);
    // Both arrays are still alive here, so equal addresses could only mean a shared buffer, not
    // memory reused after a release.
    EXPECT_NE(first.data(), second.data());

    vt_registrator::set_recording(true);
    // Drops earlier entries, so the count of one below belongs to the null envelope alone.
    vt_registrator::clear_recorded();
    EXPECT_EQ(event.getByteArray(nullptr), "");
    EXPECT_EQ(vt_registrator::recorded().size(), 1u);
    vt_registrator::set_recording(false);
}
