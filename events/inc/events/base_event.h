#pragma once

#include <string>
#include <type_traits>

#include <events/listener_map.h>
#include <events/listener_store.h>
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

    // Adds an event's argument properties to it (the event, as a serializer).
    using argument_properties = property_builder;
    // The wrappers' events get their argument properties on the first look at their
    // properties, on whatever road it comes (the serializer's own, or a reader or
    // writer that holds the event as a bare serializer): most firings have no
    // serializer listener, and the properties would cost more than the rest of the
    // firing.
    void add_argument_properties_on_first_use(argument_properties add);

protected:
    // Walks the serializer maps that an event's arguments match.
    friend class detail::serializer_store;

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

private:
    friend class live_events;

    // The live events, oldest to newest: the finder look-ups walk them from the newest.
    base_event* m_older = nullptr;
    base_event* m_newer = nullptr;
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

// The serializer listeners of one wrapper over the arguments A1, A2, A3: a
// detail::serializer_store (which tells the design) that compares filter values as
// those types. F is always globals::functional::unary<globals::byte_array>.
template <typename A1, typename A2, typename A3, typename F>
class base_event::listeners : public detail::serializer_store {
    static_assert(std::is_same_v<F, detail::serializer_functor>,
                  "serializer listeners receive the event serialized into bytes");

public:
    listeners()
        : detail::serializer_store(detail::key_type_of<A1>, detail::key_type_of<A2>,
                                   detail::key_type_of<A3>) {}
};

}  // namespace events
