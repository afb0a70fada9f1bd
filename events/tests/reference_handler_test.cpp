/*
 * Checks that a handler taking its argument by non-const reference works on the very object an
 * event carries, not on a passing copy. The handlers append a mark to a command, and the tests
 * look for it after firing. The first test goes through several join forms of the manager and the
 * listener mix-in and expects the caller's own command to change. The second fires events that own
 * copies and expects the mark in the event's copy alone.
 */
#include <events/listener.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <events/registration.h>
#include <globals/byte_array.h>

using events::manager;
using globals::byte_array;
using quillon::generic::int_to_type;

namespace {

using one = manager::event_type_coordinator<int_to_type<1>>;
using two = manager::event_type_coordinator<int_to_type<2>>;
using three = manager::event_type_coordinator<int_to_type<3>>;

// A slave-like listener: each handler takes the command by non-const reference and
// marks it, so the caller sees whether the handler received its object or a copy.
class marking : public events::listener<marking> {
public:
    void handle(byte_array& command) { mark(command); }
    // The handlers differ in which arguments come before the command, since a filtered join passes
    // on only those it does not filter on. The checks make sure that the others arrive in their
    // places.
    void handle_named(std::string const& name, byte_array& command) {
        EXPECT_EQ(name, "t1");
        mark(command);
    }
    void handle_counted(int count, byte_array& command) {
        EXPECT_EQ(count, 7);
        mark(command);
    }
    void handle_all(std::string const& name, int count, byte_array& command) {
        EXPECT_EQ(name, "t1");
        EXPECT_EQ(count, 7);
        mark(command);
    }

private:
    // Appends rather than assigns, so a second call would show too: "command" becomes
    // "command+handled" after one call and would gain another "+handled" after two.
    static void mark(byte_array& command) { command += byte_array("+handled", -1); }
};

class ReferenceHandler : public testing::Test {
protected:
    // Puts the running test's name into the event name, for example
    // "e_AnEventHoldingCopiesHandsTheHandlerItsOwnCopy_copied". The manager's registrations are
    // static, so equal names in two tests would share one event and its listeners.
    std::string name(std::string const& suffix) const {
        auto const* const test = testing::UnitTest::GetInstance()->current_test_info();
        return std::string("e_") + test->name() + "_" + suffix;
    }

    marking listener;
};

}  // namespace

// A handler that takes a non-const reference joins with every join form that hands
// it arguments, and changes the object that the caller fired the event with.
TEST_F(ReferenceHandler, EveryJoinFormHandsTheHandlerTheCallersObject) {
    using command_of_one = events::unary_event<byte_array>;
    using named_command = events::binary_event<std::string, byte_array>;
    using counted_command = events::ternary_event<std::string, int, byte_array>;
    // Keeps registering and firing apart so that the loop can build the command in between and
    // look at it afterwards. `fire` takes it by reference, as a copy would hide the handler's
    // change.
    struct join_case {
        char const* name;
        std::function<void(std::string const&)> register_and_join;
        std::function<void(std::string const&, byte_array&)> fire;
    };
    join_case const cases[] = {
        {"join, one argument",
         [this](std::string const& event) {
             events::utilities::register_unary_event<byte_array>(event);
             manager::join(one(event), &marking::handle, &listener, manager::normal);
         },
         [](std::string const& event, byte_array& command) {
             // The event class named here has to match the types the event was registered with.
             manager::notify<command_of_one>(event, command);
         }},
        {"join, two arguments",
         [this](std::string const& event) {
             manager::register_event<std::string, byte_array>(event);
             manager::join(two(event), &marking::handle_named, &listener, manager::normal);
         },
         [](std::string const& event, byte_array& command) {
             manager::notify<named_command>(event, std::string("t1"), command);
         }},
        {"join, three arguments",
         [this](std::string const& event) {
             manager::register_event<std::string, int, byte_array>(event);
             manager::join(three(event), &marking::handle_all, &listener, manager::normal);
         },
         [](std::string const& event, byte_array& command) {
             manager::notify<counted_command>(event, std::string("t1"), 7, command);
         }},
        {"join1, two arguments",
         [this](std::string const& event) {
             manager::register_event<std::string, byte_array>(event);
             // The filter uses up the first argument, so the handler is the form that takes the
             // command alone.
             manager::join1(two(event), &marking::handle, &listener, std::string("t1"),
                            manager::normal);
         },
         [](std::string const& event, byte_array& command) {
             manager::notify<named_command>(event, std::string("t1"), command);
         }},
        {"join1, three arguments",
         [this](std::string const& event) {
             manager::register_event<std::string, int, byte_array>(event);
             // With "t1" as the filter, the count 7 and the command remain, in that order.
             manager::join1(three(event), &marking::handle_counted, &listener, std::string("t1"),
                            manager::normal);
         },
         [](std::string const& event, byte_array& command) {
             manager::notify<counted_command>(event, std::string("t1"), 7, command);
         }},
        {"the listener mix-in's join1",
         [this](std::string const& event) {
             manager::register_event<std::string, byte_array>(event);
             // The mix-in supplies the listening object itself and takes the plain event name,
             // without a coordinator for the number of arguments.
             listener.join1(event, &marking::handle, std::string("t1"), manager::normal);
         },
         [](std::string const& event, byte_array& command) {
             manager::notify<named_command>(event, std::string("t1"), command);
         }},
    };
    int index = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new event for each case keeps the handlers of earlier cases out. On a shared name they
        // would mark the command as well and the comparison would fail.
        std::string const event = name(std::to_string(index++));
        c.register_and_join(event);
        byte_array command("command", -1);
        c.fire(event, command);
        EXPECT_EQ(command, byte_array("command+handled", -1));
    }
}

// A slave's command arrives in events that hold copies of their arguments: the
// handler changes the event's own command, which the firing code reads afterwards,
// and the bytes it was copied from stay as they were.
TEST_F(ReferenceHandler, AnEventHoldingCopiesHandsTheHandlerItsOwnCopy) {
    using named_command = events::binary_event<std::string, byte_array>;
    std::string const event = name("copied");
    manager::register_event<std::string, byte_array>(event);
    listener.join1(event, &marking::handle, std::string("t1"), manager::normal);

    std::string const slave = "t1";
    byte_array const received("command", -1);
    // The flag asks for events that own copies. One event comes back per priority, highest first,
    // and the caller has to hand them to delete_events.
    std::vector<events::base_event*> const made = manager::create_events(event, true);
    std::vector<std::string> commands;
    for (events::base_event* const fired : made) {
        // A void pointer carries no type, so the compiler cannot check these two. They must point
        // to the exact registered types, which is why `slave` is a std::string and not a literal.
        fired->set_argument_1_with_void_pointer(&slave);
        fired->set_argument_2_with_void_pointer(&received);
        fired->notify();
        // Reads the command back before the events are deleted. The cast to a reference throws if
        // the event is of another class, so a wrong type cannot pass unnoticed.
        commands.push_back(dynamic_cast<named_command&>(*fired).get_argument_2().to_string());
    }
    manager::delete_events(made, 0);
    // The handler joined at normal, the middle one of five priorities, so only the third event's
    // copy is marked. The unmarked entries also show that the events do not share one command.
    EXPECT_EQ(commands, (std::vector<std::string>{"command", "command", "command+handled",
                                                  "command", "command"}));
    EXPECT_EQ(received, byte_array("command", -1));
}
