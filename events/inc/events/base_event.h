#pragma once

#include <string>

#include <fmt/format.h>

#include <events/listener_map.h>
#include <events/pair.h>
#include <events/utilities.h>
#include <globals/byte_array.h>
#include <globals/exception.h>
#include <globals/functional.h>
#include <protocol/serializer.h>

namespace events {

class event_owner;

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
    using serializer_functor = globals::functional::unary<globals::byte_array>;
    using serializer_map = detail::listener_map<serializer_functor>;

    // The two roads of a notification through the serializer maps, as steps for the
    // block's visit_matching: every listener (passing over `skipped`; each non-empty
    // map serializes the event anew), or only `listener`.
    auto serializer_walking(void const* skipped) {
        return [this, skipped](serializer_map& map) { run_serializer_listeners(map, skipped); };
    }
    auto serializer_calling_only(void const* listener) {
        return [this, listener](serializer_map& map) { run_serializer_listener(map, listener); };
    }

    // Serializes this event, unless the map is empty, and calls its listeners.
    void run_serializer_listeners(serializer_map& map, void const* skipped);
    // Serializes this event and calls that one listener, if the map holds it.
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
    finder() : protocol::serializer(utilities::xml_path + "/event_finder.xml") {
        register_properties();
    }
    // A copy registers "name" over its own field.
    finder(finder const& other) : protocol::serializer(other), m_name(other.m_name) {
        register_properties();
    }
    finder& operator=(finder const& other) {
        protocol::serializer::operator=(other);
        m_name = other.m_name;
        return *this;
    }
    ~finder() override = default;

    bool denotes_same(finder const& other) const { return m_name == other.m_name; }
    std::string const& get_name() const { return m_name; }
    void set_name(std::string const& name) { m_name = name; }

private:
    void register_properties() { add_property("name", &m_name); }

    std::string m_name;
};

// The envelope in which an event is serialized for the serializer listeners: one
// reference property "event" over an event it does not own.
class event_owner : public protocol::serializer {
public:
    event_owner() : protocol::serializer(utilities::xml_path + "/event_owner.xml") {
        create_property("event",
                        new protocol::property_value<base_event*>(
                            protocol::property::serializer_pointer_type, "event", &m_event, true));
    }
    explicit event_owner(base_event* event) : event_owner() { m_event = event; }
    event_owner(event_owner const&) = delete;
    event_owner& operator=(event_owner const&) = delete;
    ~event_owner() override = default;

    base_event* get_event() const { return m_event; }

private:
    base_event* m_event = nullptr;
};

inline void base_event::set_argument_2_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 2 arguments", m_name));
}

inline void base_event::set_argument_3_with_void_pointer(void const*) {
    throw globals::exception(fmt::format("Event \"{}\" has not 3 arguments", m_name));
}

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
public:
    using map_type = detail::listener_map<F>;

    void add_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_checked(map, functor, listener, detail::in_base_event(377, "add_to_map"),
                            detail::in_base_event(378, "add_to_map"));
    }

    void leave_from_map(void const* listener, map_type& map) {
        detail::leave_checked(map, listener, detail::in_base_event(393, "leave_from_map"));
    }

    void leave(void const* listener) {
        detail::are_given(detail::in_base_event(204, "leave"), {listener});
        leave_from_map(listener, m_map);
    }

    void add1(void const* functor, void const* listener, void const* a1) {
        if (is_join_given(313, "add1", functor, listener, {a1})) {
            add_to_map(functor, listener, m_map1.listeners_of(detail::value_of<A1>(a1)));
        }
    }
    void add2(void const* functor, void const* listener, void const* a2) {
        if (is_join_given(320, "add2", functor, listener, {a2})) {
            add_to_map(functor, listener, m_map2.listeners_of(detail::value_of<A2>(a2)));
        }
    }
    void add3(void const* functor, void const* listener, void const* a3) {
        if (is_join_given(327, "add3", functor, listener, {a3})) {
            add_to_map(functor, listener, m_map3.listeners_of(detail::value_of<A3>(a3)));
        }
    }
    void add12(void const* functor, void const* listener, void const* a1, void const* a2) {
        if (is_join_given(334, "add12", functor, listener, {a1, a2})) {
            add_to_map(functor, listener, m_map12.listeners_of(detail::stored_key<A1, A2>(a1, a2)));
        }
    }
    void add13(void const* functor, void const* listener, void const* a1, void const* a3) {
        if (is_join_given(344, "add13", functor, listener, {a1, a3})) {
            add_to_map(functor, listener, m_map13.listeners_of(detail::stored_key<A1, A3>(a1, a3)));
        }
    }
    void add23(void const* functor, void const* listener, void const* a2, void const* a3) {
        if (is_join_given(354, "add23", functor, listener, {a2, a3})) {
            add_to_map(functor, listener, m_map23.listeners_of(detail::stored_key<A2, A3>(a2, a3)));
        }
    }
    void add123(void const* functor, void const* listener, void const* a1, void const* a2,
                void const* a3) {
        if (!detail::is_join_given<F>(detail::in_base_event(365, "add123"),
                                      detail::in_base_event(366, "add123"), functor, listener,
                                      {a1, a2, a3})) {
            return;
        }
        key123 const stored(detail::stored_key<A1, A2>(a1, a2), detail::value_of<A3>(a3));
        add_to_map(functor, listener, m_map123.listeners_of(stored));
    }

    void leave1(void const* listener, void const* a1) {
        if (is_leave_given(210, 211, "leave1", listener, a1)) {
            leave_filter(m_map1, detail::value_of<A1>(a1), listener);
        }
    }
    void leave2(void const* listener, void const* a2) {
        if (is_leave_given(223, 224, "leave2", listener, a2)) {
            leave_filter(m_map2, detail::value_of<A2>(a2), listener);
        }
    }
    void leave3(void const* listener, void const* a3) {
        if (is_leave_given(236, 237, "leave3", listener, a3)) {
            leave_filter(m_map3, detail::value_of<A3>(a3), listener);
        }
    }
    void leave12(void const* listener, void const* a1, void const* a2) {
        if (detail::are_given(detail::in_base_event(249, "leave12"), {listener, a1, a2})) {
            leave_filter(m_map12, detail::lookup_key<A1, A2>(a1, a2), listener);
        }
    }
    void leave13(void const* listener, void const* a1, void const* a3) {
        if (detail::are_given(detail::in_base_event(263, "leave13"), {listener, a1, a3})) {
            leave_filter(m_map13, detail::lookup_key<A1, A3>(a1, a3), listener);
        }
    }
    void leave23(void const* listener, void const* a2, void const* a3) {
        if (detail::are_given(detail::in_base_event(277, "leave23"), {listener, a2, a3})) {
            leave_filter(m_map23, detail::lookup_key<A2, A3>(a2, a3), listener);
        }
    }
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) {
        if (detail::are_given(detail::in_base_event(291, "leave123"), {listener, a1, a2, a3})) {
            pair<A1, A2> const first = detail::lookup_key<A1, A2>(a1, a2);
            leave_filter(m_map123, key123(&first, static_cast<A3 const*>(a3)), listener);
        }
    }

    // The maps whose filters the arguments match, in notification order: all, then
    // those filtered on 1, 2, 3, 12, 13, 23, 123. An event with fewer arguments
    // passes null for the missing ones, and only the maps of its own are visited.
    template <typename Visit>
    void visit_matching(A1 const& a1, A2 const* a2, A3 const* a3, Visit const& visit) {
        visit(m_map);
        visit_filter(m_map1, a1, visit);
        if (a2 == nullptr) {
            return;
        }
        visit_filter(m_map2, *a2, visit);
        if (a3 != nullptr) {
            visit_filter(m_map3, *a3, visit);
        }
        pair<A1, A2> const key12(&a1, a2);
        visit_filter(m_map12, key12, visit);
        if (a3 != nullptr) {
            visit_filter(m_map13, pair<A1, A3>(&a1, a3), visit);
            visit_filter(m_map23, pair<A2, A3>(a2, a3), visit);
            visit_filter(m_map123, key123(&key12, a3), visit);
        }
    }

    using key123 = pair<pair<A1, A2>, A3>;

    map_type m_map;
    detail::filter_map<A1, F> m_map1;
    detail::filter_map<A2, F> m_map2;
    detail::filter_map<A3, F> m_map3;
    detail::filter_map<pair<A1, A2>, F> m_map12;
    detail::filter_map<pair<A1, A3>, F> m_map13;
    detail::filter_map<pair<A2, A3>, F> m_map23;
    detail::filter_map<key123, F> m_map123;

private:
    static bool is_join_given(int line, char const* function, void const* functor,
                              void const* listener, std::initializer_list<void const*> values) {
        auto const at = detail::in_base_event(line, function);
        return detail::is_join_given<F>(at, at, functor, listener, values);
    }

    static bool is_leave_given(int listener_line, int value_line, char const* function,
                               void const* listener, void const* value) {
        return detail::is_leave_given(detail::in_base_event(listener_line, function),
                                      detail::in_base_event(value_line, function), listener,
                                      {value});
    }

    template <typename Key>
    void leave_filter(detail::filter_map<Key, F>& filters, Key const& lookup,
                      void const* listener) {
        filters.leave(lookup, listener, detail::in_base_event(393, "leave_from_map"));
    }

    template <typename Key, typename Visit>
    static void visit_filter(detail::filter_map<Key, F>& filters, Key const& lookup,
                             Visit const& visit) {
        if (map_type* const matching = filters.find_listeners(lookup)) {
            visit(*matching);
        }
    }
};

inline void base_event::run_serializer_listeners(serializer_map& map, void const* skipped) {
    if (map.empty()) {
        return;
    }
    event_owner envelope(this);
    globals::byte_array const bytes = getByteArray(&envelope);
    detail::walk(map, skipped,
                 [&bytes](serializer_functor const& functor) { functor.call(bytes); });
}

inline void base_event::run_serializer_listener(serializer_map& map, void const* listener) {
    detail::run_one(map, listener, [this](serializer_functor const& functor) {
        event_owner envelope(this);
        functor.call(getByteArray(&envelope));
    });
}

}  // namespace events
