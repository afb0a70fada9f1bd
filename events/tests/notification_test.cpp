/*
 * Builds one-, two- and three-argument events by hand over a set of listener maps and checks which
 * listeners a notification calls, in which order and with what. The fixture joins logging functors
 * to the maps, each call adds one string to a shared log, and the tests compare that log with the
 * full expected sequence. Calls made with null pointers are checked through the entries kept by
 * vt_registrator instead. That recording is switched on and off with static calls, so a test that
 * turns it on has to turn it off again.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <globals/vt_registrator.h>

#include "support.h"

using namespace event_tests;
using globals::byte_array;
using globals::functional::binary;
using globals::functional::generator;
using globals::functional::ternary;
using globals::functional::unary;

namespace {

using located_entries = std::vector<std::pair<std::string, int>>;

// The entries recorded since the last call, as the event file's name and line.
located_entries take_located() {
    located_entries taken;
    for (auto const& record : vt_registrator::recorded()) {
        // When the path has no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name
        // is kept.
        taken.emplace_back(record.file.substr(record.file.rfind('/') + 1), record.line);
    }
    // Without this clear the next call would return these entries a second time.
    vt_registrator::clear_recorded();
    return taken;
}

// Pairs one file name with several lines, keeping order and duplicates: "binary_event" with {756,
// 756} gives two equal entries, which is how repeated steps are counted.
located_entries lines_of(std::string const& file, std::vector<int> const& lines) {
    located_entries located;
    for (int const line : lines) {
        located.emplace_back(file, line);
    }
    return located;
}

// A null table becomes "t-" instead of being dereferenced; a table with id 1 becomes "t1".
std::string text(table const* t) {
    return t != nullptr ? "t" + std::to_string(t->id) : "t-";
}
std::string text(unsigned seat) {
    return "s" + std::to_string(seat);
}
// Leaves the step's values out, so two steps that differ only there look the same in the log.
// Player 2 with type 5 gives "p2.5".
std::string text(step const& s) {
    return "p" + std::to_string(s.current_player) + "." + std::to_string(s.type);
}

// Joins listeners to every map of a wrapper's blocks; each call is logged as the
// listener's name, the map and the arguments it received.
class Notification : public testing::Test {
protected:
    // F is the functor type the map expects and Args are the arguments it still receives, so the
    // two have to agree. The functor captures the fixture by pointer and must not be called once
    // the fixture is gone.
    template <typename F, typename... Args>
    void const* logger(std::string const& label) {
        return make_probe<F>([this, label](Args const&... arguments) {
            // The fold below appends the arguments from left to right: label "alice 1" with seat 3
            // and a step of player 2, type 5 becomes "alice 1 s3 p2.5". With no arguments the
            // label stands alone.
            std::string line = label;
            ((line += " " + text(arguments)), ...);
            m_log.push_back(line);
        });
    }
    // Serializer listeners receive the event as bytes, whichever filter they joined with, so one
    // functor type serves all their maps.
    void const* bytes_logger(std::string const& label) {
        return make_probe<bytes_functor>([this, label](byte_array const& bytes) {
            m_log.push_back(label + " " + bytes.to_string());
        });
    }

    // Joins `listener` to all eight typed and all eight serializer maps of `blocks`,
    // filtered on the values given.
    void join_everywhere(blocks3& b, void const* listener, std::string const& name,
                         table const* const& t, unsigned const& seat, step const& s) {
        // The digits in add1, add12 and so on are the positions of the filtered arguments. A typed
        // functor receives only the others, and the labels repeat the digits so that the log shows
        // which map made the call.
        auto& typed = b.typed;
        using T = event3::typed_listeners;
        typed.add_to_map(
            (logger<ternary<table const*, unsigned, step>, table const*, unsigned, step>(name +
                                                                                         " all")),
            listener, typed.m_map);
        typed.add1(logger<T::F1, unsigned, step>(name + " 1"), listener, &t);
        typed.add2(logger<T::F2, table const*, step>(name + " 2"), listener, &seat);
        typed.add3(logger<T::F3, table const*, unsigned>(name + " 3"), listener, &s);
        typed.add12(logger<T::F12, step>(name + " 12"), listener, &t, &seat);
        typed.add13(logger<T::F13, unsigned>(name + " 13"), listener, &t, &s);
        typed.add23(logger<T::F23, table const*>(name + " 23"), listener, &seat, &s);
        // All three arguments are fixed by the filter, so nothing is left to pass on and the log
        // line is just the label.
        typed.add123(logger<T::F123>(name + " 123"), listener, &t, &seat, &s);

        // The serializer maps take the same filter values as the typed ones, so an event that
        // matches one kind matches the other as well.
        auto& serial = b.serializers;
        serial.add_to_map(bytes_logger(name + " s:all"), listener, serial.m_map);
        serial.add1(bytes_logger(name + " s:1"), listener, &t);
        serial.add2(bytes_logger(name + " s:2"), listener, &seat);
        serial.add3(bytes_logger(name + " s:3"), listener, &s);
        serial.add12(bytes_logger(name + " s:12"), listener, &t, &seat);
        serial.add13(bytes_logger(name + " s:13"), listener, &t, &s);
        serial.add23(bytes_logger(name + " s:23"), listener, &seat, &s);
        serial.add123(bytes_logger(name + " s:123"), listener, &t, &seat, &s);
    }

    // The same for the eight serializer and four typed maps of a two-argument event;
    // `third` is the filter value of the serializer maps keyed by a third argument.
    void join_everywhere(blocks2& b, void const* listener, table const* const& t,
                         step const& s, void* const& third) {
        using T = event2::typed_listeners;
        // No listener name goes into these labels, because the tests that use this overload join a
        // single listener.
        b.typed.add_to_map((logger<binary<table const*, step>, table const*, step>("all")),
                           listener, b.typed.m_map);
        b.typed.add1(logger<T::F1, step>("1"), listener, &t);
        b.typed.add2(logger<T::F2, table const*>("2"), listener, &s);
        b.typed.add12(logger<T::F12>("12"), listener, &t, &s);
        auto& serial = b.serializers;
        serial.add_to_map(bytes_logger("s:all"), listener, serial.m_map);
        serial.add1(bytes_logger("s:1"), listener, &t);
        serial.add2(bytes_logger("s:2"), listener, &s);
        serial.add12(bytes_logger("s:12"), listener, &t, &s);
        // A two-argument event has no third value to compare. These four maps are filled so that a
        // test can show they are not reached.
        serial.add3(bytes_logger("s:3"), listener, &third);
        serial.add13(bytes_logger("s:13"), listener, &t, &third);
        serial.add23(bytes_logger("s:23"), listener, &s, &third);
        serial.add123(bytes_logger("s:123"), listener, &t, &s, &third);
    }

    // Calls are appended in the order they happen, so comparing the whole vector checks order and
    // count as well as content.
    std::vector<std::string> m_log;
    table const m_table{1};
    table const m_other{2};
    // Listeners are identified by address and the integers are not read. m_alice is declared first
    // and therefore has the lower address, which agrees with the expected calls, where alice comes
    // before bob in a map that holds both.
    int const m_alice = 0;
    int const m_bob = 0;
};

// Gives the sixteen calls for a listener joined everywhere, for table 1, seat 3 and a step of
// player 2, type 5. Indexes 0 to 7 are the typed maps in the order all, 1, 2, 3, 12, 13, 23, 123,
// and 8 to 15 are the serializer maps in the same order.
std::vector<std::string> expected_everywhere(std::string const& name, std::string const& bytes) {
    return {name + " all t1 s3 p2.5", name + " 1 s3 p2.5",     name + " 2 t1 p2.5",
            name + " 3 t1 s3",        name + " 12 p2.5",       name + " 13 s3",
            name + " 23 t1",          name + " 123",           name + " s:all " + bytes,
            name + " s:1 " + bytes,   name + " s:2 " + bytes,  name + " s:3 " + bytes,
            name + " s:12 " + bytes,  name + " s:13 " + bytes, name + " s:23 " + bytes,
            name + " s:123 " + bytes};
}

}  // namespace

TEST_F(Notification, ATernaryEventCallsTypedThenSerializerListenersMapByMap) {
    blocks3 b;
    table const* const t = &m_table;
    table const* const other = &m_other;
    step const s = make_step(2, 5, {10.0}, {1, 2});
    step const same_filter = make_step(2, 5, {99.0}, {7, 8});  // differs only in its values
    unsigned const seat = 3;
    unsigned const other_seat = 4;
    join_everywhere(b, &m_alice, "alice", t, seat, same_filter);
    join_everywhere(b, &m_bob, "bob", other, other_seat, s);  // matches on the step alone

    // With the copy flag false the event refers to the variables handed to its setters, so t, seat
    // and s have to outlive the notification.
    event3 event("e_seka_individual_step", false, &b.typed, &b.serializers);
    event.set_argument_1(t);
    event.set_argument_2(seat);
    event.set_argument_3(s);
    event.notify();

    // The expected bytes hold the event's name and none of its arguments, so they are equal for
    // all serializer listeners.
    std::string const bytes = R"({"event":{"name":"e_seka_individual_step"}})";
    std::vector<std::string> expected = expected_everywhere("alice", bytes);
    // Where both match, they are called in the order of their keys (alice's first).
    expected.insert(expected.begin() + 12, "bob s:3 " + bytes);
    expected.insert(expected.begin() + 9, "bob s:all " + bytes);
    expected.insert(expected.begin() + 4, "bob 3 t1 s3");
    expected.insert(expected.begin() + 1, "bob all t1 s3 p2.5");
    EXPECT_EQ(m_log, expected);
}

TEST_F(Notification, TheSkippedListenerIsPassedOverUnlessNotifiedByName) {
    blocks3 b;
    table const* const t = &m_table;
    step const s = make_step(2, 5);
    unsigned const seat = 3;
    join_everywhere(b, &m_alice, "alice", t, seat, s);
    // Bob joins one map only, so a single log line proves that the notification went on past the
    // skipped listener.
    b.typed.add_to_map(
        (logger<ternary<table const*, unsigned, step>, table const*, unsigned, step>("bob all")),
        &m_bob, b.typed.m_map);

    event3 event("e_seka_individual_step", false, &b.typed, &b.serializers);
    event.set_argument_1(t);
    event.set_argument_2(seat);
    event.set_argument_3(s);
    event.set_skip_listener(&m_alice);
    event.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"bob all t1 s3 p2.5"}));

    m_log.clear();
    // Naming the listener overrides the skip set above: alice is called from all sixteen maps,
    // although the event still has her as its skipped listener.
    event.notify(&m_alice);
    EXPECT_EQ(m_log,
              expected_everywhere("alice", R"({"event":{"name":"e_seka_individual_step"}})"));

    m_log.clear();
    // An address that joined nothing is a valid listener that matches no entry. That differs from
    // a null listener, which is recorded.
    int const stranger = 0;
    event.notify(&stranger);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(Notification, ABinaryEventNeverCallsFiltersOnAThirdArgument) {
    blocks2 b;
    table const* const t = &m_table;
    step const s = make_step(1, 2);
    // The filter value itself is null, but its address is passed, so the maps receive a real
    // filter rather than none.
    void* const third = nullptr;
    join_everywhere(b, &m_alice, t, s, third);

    event2 event("e_seka_step", false, &b.typed, &b.serializers);
    event.set_argument_1(t);
    event.set_argument_2(s);
    event.notify();
    // Begins with a space because it is appended directly to labels such as "s:all".
    std::string const bytes = R"( {"event":{"name":"e_seka_step"}})";
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"all t1 p1.2", "1 p1.2", "2 t1", "12", "s:all" + bytes,
                                        "s:1" + bytes, "s:2" + bytes, "s:12" + bytes}));
}

TEST_F(Notification, AUnaryEventCallsItsTwoMapsOfEachKind) {
    blocks1 b;
    table const* const t = &m_table;
    table const* const other = &m_other;
    // The typed block of a one-argument event takes no map here, unlike its serializer block and
    // the blocks of longer events.
    b.typed.add_to_map(logger<unary<table const*>, table const*>("all"), &m_alice);
    b.typed.add1(logger<generator>("1"), &m_alice, &t);
    // Filters on the second table while the event carries the first, so "miss" must not turn up in
    // the log.
    b.typed.add1(logger<generator>("miss"), &m_bob, &other);
    b.serializers.add_to_map(bytes_logger("s:all"), &m_alice, b.serializers.m_map);
    b.serializers.add1(bytes_logger("s:1"), &m_alice, &t);

    event1 event("e_board_private_update", false, &b.typed, &b.serializers);
    event.set_argument(t);
    event.notify();
    std::string const bytes = R"( {"event":{"name":"e_board_private_update"}})";
    EXPECT_EQ(m_log, (std::vector<std::string>{"all t1", "1", "s:all" + bytes, "s:1" + bytes}));
}

TEST_F(Notification, TheCopyFlagDecidesWhetherLaterChangesReachTheListeners) {
    blocks2 b;
    b.typed.add_to_map((logger<binary<table const*, step>, table const*, step>("all")), &m_alice,
                       b.typed.m_map);
    table const* t = &m_table;
    step s = make_step(1, 2);

    event2 pointing("e_seka_step", false, &b.typed, &b.serializers);
    // Held by pointer so that the test can destroy this event, and the values it owns, before
    // `copied` goes out of scope.
    auto copying = std::make_unique<event2>("e_seka_step", true, &b.typed, &b.serializers);
    EXPECT_EQ(copying->get_argument_1(), nullptr);  // owned values start value-initialised
    pointing.set_argument_1(t);
    pointing.set_argument_2(s);
    copying->set_argument_1(t);
    copying->set_argument_2(s);
    // Both variables change after the setters ran. The pointing event reads them again and reports
    // t2 and p1.9, while the copying one still holds t1 and p1.2.
    t = &m_other;
    s.type = 9;
    pointing.notify();
    copying->notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"all t2 p1.9", "all t1 p1.2"}));

    event2 copied("e_seka_step", false, &b.typed, &b.serializers);
    // `copied` does not copy values itself, so it now refers to those owned by `copying`. The log
    // therefore shows t1 and p1.2, not the changed variables.
    copied.copy_arguments(copying.get());
    m_log.clear();
    copied.notify();
    EXPECT_EQ(m_log, (std::vector<std::string>{"all t1 p1.2"}));
    copying.reset();  // frees its copies; `copied` must not be notified any more
}

TEST_F(Notification, AnEventWithoutItsArgumentsNotifiesNobody) {
    blocks3 b;
    b.typed.add_to_map(
        (logger<ternary<table const*, unsigned, step>, table const*, unsigned, step>("all")),
        &m_alice, b.typed.m_map);
    b.serializers.add_to_map(bytes_logger("s:all"), &m_alice, b.serializers.m_map);
    event3 event("e_seka_individual_step", false, &b.typed, &b.serializers);
    table const* const t = &m_table;
    // Only the first of three arguments is set. Both the general notification and the one naming
    // alice then stop before any listener, even an unfiltered one.
    event.set_argument_1(t);
    event.notify();
    event.notify(&m_alice);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(Notification, MissingPointersAreRecordedWithTheirEventsLinesAndCallNobody) {
    using entries = located_entries;
    auto const take = take_located;
    vt_registrator::set_recording(true);
    // Entries left from before this test would otherwise turn up in the first comparison.
    vt_registrator::clear_recorded();

    blocks3 b;
    table const* const t = &m_table;
    unsigned const seat = 3;
    step const s;
    event3 three("e_seka_individual_step", false, &b.typed, &b.serializers);
    three.set_argument_1(t);
    three.set_argument_2(seat);
    three.set_argument_3(s);
    // A null pointer selects the overload that takes one listener; it does not mean "everyone".
    three.notify(nullptr);
    // Entries are compared by file and line, so moving code in the event sources changes these
    // expectations even when behaviour stays the same.
    EXPECT_EQ(take(), (entries{{"ternary_event", 67},
                               {"ternary_event", 914},
                               {"ternary_event", 1264},
                               {"ternary_event", 964},
                               {"ternary_event", 1397}}));

    // An event built without blocks can still take over arguments, but has nowhere to send them.
    // Notifying it and then copying from a null event leave four entries together.
    event3 without_blocks("e_seka_individual_step", false);
    without_blocks.copy_arguments(&three);
    without_blocks.notify();
    without_blocks.copy_arguments(nullptr);
    EXPECT_EQ(take(), (entries{{"ternary_event", 716},
                               {"ternary_event", 815},
                               {"ternary_event", 74},
                               {"ternary_event", 77}}));

    // Three calls, each with a different null: the filter, the listener to remove and the functor.
    // They leave four entries, so one call may record more than once.
    b.typed.add1(logger<event3::typed_listeners::F1, unsigned, step>("never"), &m_alice, nullptr);
    b.typed.leave(nullptr);
    b.typed.add_to_map(nullptr, &m_alice, b.typed.m_map);
    EXPECT_EQ(take(), (entries{{"ternary_event", 375},
                               {"ternary_event", 266},
                               {"ternary_event", 575},
                               {"ternary_event", 447}}));

    event2 two("e_seka_step", false);
    two.notify(nullptr);
    two.notify();  // no arguments: the getters record which
    event1 one("e_board_private_update", false);
    one.notify();
    EXPECT_EQ(take(), (entries{{"binary_event", 100},
                               {"binary_event", 668},
                               {"binary_event", 191},
                               {"binary_event", 226},
                               {"unary_event", 54}}));
    // The EXPECT checks above carry on after a mismatch, so a failed comparison still gets here
    // and recording does not stay on for later tests.
    vt_registrator::set_recording(false);
    EXPECT_TRUE(m_log.empty());
}


// notify with a null listener calls nobody. The event records its own entries and
// each map's step on the road records one: the typed maps whose filters the
// arguments match, then every serializer map reached (the unfiltered one and each
// matching filter; a two-argument event reaches none keyed by a third argument).
TEST_F(Notification, ANullListenerIsRecordedByTheStepOfEveryMapItReaches) {
    table const* const t = &m_table;
    table const* const other = &m_other;
    unsigned const seat = 3;
    step const s = make_step(2, 5);
    step const other_step = make_step(1, 5);
    void* const third = nullptr;
    // Each call builds fresh blocks, lets the callback fill them and fires with a null listener.
    // The joins happen before the entries are taken, so anything they recorded would show up in
    // the result too.
    auto const ternary_after = [&](auto&& join) {
        blocks3 b;
        join(b);
        event3 event("e_seka_individual_step", false, &b.typed, &b.serializers);
        event.set_argument_1(t);
        event.set_argument_2(seat);
        event.set_argument_3(s);
        event.notify(nullptr);
        return take_located();
    };
    auto const binary_after = [&](auto&& join) {
        blocks2 b;
        join(b);
        event2 event("e_seka_step", false, &b.typed, &b.serializers);
        event.set_argument_1(t);
        event.set_argument_2(s);
        event.notify(nullptr);
        return take_located();
    };
    // `notify` does a whole round, from joining to taking the entries, so cases with and without
    // blocks can share one loop.
    struct null_case {
        char const* name;
        std::function<located_entries()> notify;
        located_entries expected;
    };
    null_case const cases[] = {
        {"three arguments, nobody joined", [&] { return ternary_after([](blocks3&) {}); },
         lines_of("ternary_event", {67, 914, 1264, 964, 1397})},
        {"three arguments, every map joined with matching filters",
         [&] {
             // Against the case with nobody joined, the seven typed filters add 1275 to 1341 in
             // steps of eleven. The eight serializer maps share one step, so 1397 appears eight
             // times.
             return ternary_after(
                 [&](blocks3& b) { join_everywhere(b, &m_alice, "alice", t, seat, s); });
         },
         lines_of("ternary_event", {67, 914, 1264, 1275, 1286, 1297, 1308, 1319, 1330, 1341, 964,
                                    1397, 1397, 1397, 1397, 1397, 1397, 1397, 1397})},
        {"three arguments, filters the arguments miss",
         [&] {
             return ternary_after([&](blocks3& b) {
                 // Table, seat (4 instead of 3) and step all differ from the event's, so each
                 // filter misses and the entries equal those with nobody joined.
                 join_everywhere(b, &m_alice, "alice", other, seat + 1, other_step);
             });
         },
         lines_of("ternary_event", {67, 914, 1264, 964, 1397})},
        {"three arguments, a typed filter on 2 and a serializer filter on 1 and 3",
         [&] {
             return ternary_after([&](blocks3& b) {
                 // One matching typed filter adds only 1286. The serializer filter adds a second
                 // 1397 beside the one from the unfiltered map.
                 b.typed.add2(logger<event3::typed_listeners::F2, table const*, step>("2"),
                              &m_alice, &seat);
                 b.serializers.add13(bytes_logger("s:13"), &m_bob, &t, &s);
             });
         },
         lines_of("ternary_event", {67, 914, 1264, 1286, 964, 1397, 1397})},
        {"three arguments, no blocks",
         [&] {
             // Without a serializer block there is no map to step through, so the list ends at 964
             // with no 1397.
             event3 event("e_seka_individual_step", false);
             event.notify(nullptr);
             return take_located();
         },
         lines_of("ternary_event", {67, 914, 1264, 964})},
        {"two arguments, nobody joined", [&] { return binary_after([](blocks2&) {}); },
         lines_of("binary_event", {100, 668, 756})},
        {"two arguments, every map joined with matching filters",
         [&] {
             // Three typed filters add 679, 690 and 701. Of the eight joined serializer maps only
             // the unfiltered one, 1, 2 and 12 are reached, hence four times 756.
             return binary_after([&](blocks2& b) { join_everywhere(b, &m_alice, t, s, third); });
         },
         lines_of("binary_event", {100, 668, 679, 690, 701, 756, 756, 756, 756})},
        {"two arguments, filters the arguments miss",
         [&] {
             return binary_after(
                 [&](blocks2& b) { join_everywhere(b, &m_alice, other, other_step, third); });
         },
         lines_of("binary_event", {100, 668, 756})},
        {"two arguments, no blocks",
         [&] {
             event2 event("e_seka_step", false);
             event.notify(nullptr);
             return take_located();
         },
         lines_of("binary_event", {100, 668})},
    };
    vt_registrator::set_recording(true);
    for (null_case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from nothing, including whatever was recorded while the objects of the
        // previous one were destroyed.
        vt_registrator::clear_recorded();
        EXPECT_EQ(c.notify(), c.expected);
    }
    vt_registrator::set_recording(false);
    EXPECT_TRUE(m_log.empty());
}
