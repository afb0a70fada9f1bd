#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>

#include <events/listener_map.h>
#include <events/pair.h>
#include <events/utilities.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/functional.h>
#include <protocol/serializer.h>

namespace events {

class event_owner;

// The makers of the typed events (wrapper.h).
template <typename E>
class wrapper;
namespace detail {
template <typename E>
class wrapper_with_blocks;
}  // namespace detail

// One firing of a named event, and a serializer: it can be written out whole for the
// serializer listeners and referred to by its finder (its name).
//
// The typed events (unary_event, binary_event, ternary_event) add the arguments,
// their listener blocks and notification; the registry's wrappers and the firing
// code reach them only through the virtual operations here. The constructor, the
// destructor, getByteArray and the finder look-ups belong to the events library,
// which keeps every live event in its live-event map.
//
// An event lives for one firing and never owns its listeners, which live in its
// wrapper's blocks. One thread: the one that fires it.
class base_event : public protocol::serializer {
public:
    class finder;
    template <typename A1, typename A2, typename A3, typename F>
    class listeners;

    base_event(std::string const& name, bool copy);
    ~base_event() override;
    base_event(base_event const&) = delete;
    base_event& operator=(base_event const&) = delete;

    virtual void notify() = 0;
    // Only that listener, wherever it matches; the skip-listener is not consulted.
    virtual void notify(void const* listener) = 0;
    virtual void copy_arguments(base_event const* other) = 0;
    virtual void set_argument_1_with_void_pointer(void const* argument) = 0;
    // Events with fewer arguments keep these defaults, which refuse.
    virtual void set_argument_2_with_void_pointer(void const* argument);
    virtual void set_argument_3_with_void_pointer(void const* argument);

    // The event serialized in its envelope: {"event":{"name":..., <arguments>}}, in a
    // fresh buffer per call, so a nested firing cannot overwrite a caller's bytes.
    globals::byte_array getByteArray(event_owner* owner) const;

    finder generate_finder() const;
    // The newest live event of the finder's name, or null; no event is ever made.
    static base_event* get_by_finder(finder& key);
    static base_event* create_by_finder(finder& key);
    static base_event* creating_by_finder(finder& key);

    std::string const& get_name() const { return m_name; }
    bool is_copy() const { return m_copy; }
    // Test hook: notification passes over this listener.
    void set_skip_listener(void const* listener);

protected:
    using serializer_functor = detail::serializer_functor;
    using serializer_map = detail::serializer_map;

    // Runs the serializer listeners of one map on `way`: a walk serializes this event
    // once, unless the map is empty, and calls every listener; a call of one listener
    // serializes it for that listener, if the map holds it.
    void run_serializers(detail::road const& way, serializer_map& map);
    void run_serializer_listeners(serializer_map& map, void const* skipped);
    void run_serializer_listener(serializer_map& map, void const* listener);

    std::string m_name;
    // Set: notify() passes over the listener joined under this key.
    void const* m_skip_listener = nullptr;
    // Set: the typed event owns copies of its arguments; clear: it points at the
    // caller's values, which outlive the notification.
    bool m_copy;
};

// An event's identity: its name. Two finders denote one event when the names are
// equal byte for byte.
class base_event::finder : public protocol::serializer {
public:
    finder();
    // A copy registers "name" over its own field.
    finder(finder const& other);
    finder& operator=(finder const& other);
    ~finder() override;

    bool denotes_same(finder const& other) const { return m_name == other.m_name; }
    std::string const& get_name() const { return m_name; }
    void set_name(std::string const& name) { m_name = name; }

private:
    void register_properties();

    std::string m_name;
};

// The envelope in which an event is serialized for the serializer listeners: one
// reference property "event" over an event it does not own.
class event_owner : public protocol::serializer {
public:
    event_owner();
    explicit event_owner(base_event* event);
    event_owner(event_owner const&) = delete;
    event_owner& operator=(event_owner const&) = delete;
    ~event_owner() override;

    base_event* get_event() const { return m_event; }

private:
    base_event* m_event = nullptr;
};

namespace detail {
constexpr char const* base_event_file = "events/inc/events/base_event";

constexpr trace_point in_base_event(int line, char const* function) {
    return trace_point{base_event_file, line, function};
}
}  // namespace detail

// The serializer listeners of one wrapper: listeners that receive the whole event
// serialized (F is globals::functional::unary<globals::byte_array>), unfiltered or
// filtered on any subset of the arguments A1, A2, A3 (a two-argument event has void*
// as A3, and its notification never reads the maps keyed by a third value).
//
// The store owns its functors. One listener has at most one functor per map; a
// second join replaces the first, a leave switches the functor off at once. A
// join, leave or value with a missing pointer records its entry and stores or
// removes nothing.
template <typename A1, typename A2, typename A3, typename F>
class base_event::listeners {
    static_assert(std::is_same_v<F, detail::serializer_functor>,
                  "serializer listeners receive the event serialized into bytes");

public:
    using map_type = detail::listener_map<F>;
    using key123 = pair<pair<A1, A2>, A3>;

    void add_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_checked(map, detail::shape_of<F>(functor), listener, at(377, "add_to_map"),
                            at(378, "add_to_map"));
    }

    void leave_from_map(void const* listener, map_type& map) {
        detail::leave_checked(map, listener, at(393, "leave_from_map"));
    }

    void leave(void const* listener) {
        detail::are_given(at(204, "leave"), {listener});
        leave_from_map(listener, m_map);
    }

    void add1(void const* functor, void const* listener, void const* a1) {
        add(m_map1.filters(), detail::key_of(static_cast<A1 const*>(a1)), functor, listener, {a1},
            joining(313, 313, "add1"));
    }
    void add2(void const* functor, void const* listener, void const* a2) {
        add(m_map2.filters(), detail::key_of(static_cast<A2 const*>(a2)), functor, listener, {a2},
            joining(320, 320, "add2"));
    }
    void add3(void const* functor, void const* listener, void const* a3) {
        add(m_map3.filters(), detail::key_of(static_cast<A3 const*>(a3)), functor, listener, {a3},
            joining(327, 327, "add3"));
    }
    void add12(void const* functor, void const* listener, void const* a1, void const* a2) {
        pair<A1, A2> const lookup = detail::pair_at<A1, A2>(a1, a2);
        add(m_map12.filters(), detail::key_of(&lookup), functor, listener, {a1, a2},
            joining(334, 334, "add12"));
    }
    void add13(void const* functor, void const* listener, void const* a1, void const* a3) {
        pair<A1, A3> const lookup = detail::pair_at<A1, A3>(a1, a3);
        add(m_map13.filters(), detail::key_of(&lookup), functor, listener, {a1, a3},
            joining(344, 344, "add13"));
    }
    void add23(void const* functor, void const* listener, void const* a2, void const* a3) {
        pair<A2, A3> const lookup = detail::pair_at<A2, A3>(a2, a3);
        add(m_map23.filters(), detail::key_of(&lookup), functor, listener, {a2, a3},
            joining(354, 354, "add23"));
    }
    void add123(void const* functor, void const* listener, void const* a1, void const* a2,
                void const* a3) {
        pair<A1, A2> const first = detail::pair_at<A1, A2>(a1, a2);
        key123 const lookup(&first, static_cast<A3 const*>(a3));
        add(m_map123.filters(), detail::key_of(&lookup), functor, listener, {a1, a2, a3},
            joining(365, 366, "add123"));
    }

    void leave1(void const* listener, void const* a1) {
        if (is_leave_given(210, 211, "leave1", listener, a1)) {
            m_map1.leave(detail::value_of<A1>(a1), listener, left_map());
        }
    }
    void leave2(void const* listener, void const* a2) {
        if (is_leave_given(223, 224, "leave2", listener, a2)) {
            m_map2.leave(detail::value_of<A2>(a2), listener, left_map());
        }
    }
    void leave3(void const* listener, void const* a3) {
        if (is_leave_given(236, 237, "leave3", listener, a3)) {
            m_map3.leave(detail::value_of<A3>(a3), listener, left_map());
        }
    }
    void leave12(void const* listener, void const* a1, void const* a2) {
        if (detail::are_given(at(249, "leave12"), {listener, a1, a2})) {
            m_map12.leave(detail::pair_at<A1, A2>(a1, a2), listener, left_map());
        }
    }
    void leave13(void const* listener, void const* a1, void const* a3) {
        if (detail::are_given(at(263, "leave13"), {listener, a1, a3})) {
            m_map13.leave(detail::pair_at<A1, A3>(a1, a3), listener, left_map());
        }
    }
    void leave23(void const* listener, void const* a2, void const* a3) {
        if (detail::are_given(at(277, "leave23"), {listener, a2, a3})) {
            m_map23.leave(detail::pair_at<A2, A3>(a2, a3), listener, left_map());
        }
    }
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) {
        if (detail::are_given(at(291, "leave123"), {listener, a1, a2, a3})) {
            pair<A1, A2> const first = detail::pair_at<A1, A2>(a1, a2);
            m_map123.leave(key123(&first, static_cast<A3 const*>(a3)), listener, left_map());
        }
    }

    // Runs `event`'s serializer listeners of the maps whose filters the arguments
    // match, in notification order: all, then those filtered on 1, 2, 3, 12, 13, 23,
    // 123. An event with fewer arguments passes null for the missing ones, and only
    // the maps of its own are visited.
    void notify_matching(base_event& event, detail::road const& way, A1 const& a1, A2 const* a2,
                         A3 const* a3) {
        event.run_serializers(way, m_map);
        run_filter(event, way, m_map1.find_listeners(a1));
        if (a2 == nullptr) {
            return;
        }
        run_filter(event, way, m_map2.find_listeners(*a2));
        if (a3 != nullptr) {
            run_filter(event, way, m_map3.find_listeners(*a3));
        }
        pair<A1, A2> const key12(&a1, a2);
        run_filter(event, way, m_map12.find_listeners(key12));
        if (a3 != nullptr) {
            run_filter(event, way, m_map13.find_listeners(pair<A1, A3>(&a1, a3)));
            run_filter(event, way, m_map23.find_listeners(pair<A2, A3>(a2, a3)));
            run_filter(event, way, m_map123.find_listeners(key123(&key12, a3)));
        }
    }

    map_type m_map;
    detail::filter_map<A1, F> m_map1;
    detail::filter_map<A2, F> m_map2;
    detail::filter_map<A3, F> m_map3;
    detail::filter_map<pair<A1, A2>, F> m_map12;
    detail::filter_map<pair<A1, A3>, F> m_map13;
    detail::filter_map<pair<A2, A3>, F> m_map23;
    detail::filter_map<key123, F> m_map123;

private:
    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::in_base_event(line, function);
    }
    static constexpr detail::join_points joining(int line, int value_line, char const* function) {
        return {at(line, function), at(value_line, function), at(377, "add_to_map"),
                at(378, "add_to_map")};
    }
    static constexpr detail::trace_point left_map() { return at(393, "leave_from_map"); }

    static void add(detail::filter_map_core<F>& filters, detail::filter_key const& lookup,
                    void const* functor, void const* listener,
                    std::initializer_list<void const*> values, detail::join_points const& at) {
        detail::add_filtered(filters, lookup, detail::shape_of<F>(functor), listener, values, at);
    }

    static bool is_leave_given(int listener_line, int value_line, char const* function,
                               void const* listener, void const* value) {
        return detail::is_leave_given(at(listener_line, function), at(value_line, function),
                                      listener, {value});
    }

    static void run_filter(base_event& event, detail::road const& way, map_type* map) {
        if (map != nullptr) {
            event.run_serializers(way, *map);
        }
    }
};

}  // namespace events
