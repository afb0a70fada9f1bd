#pragma once

#include <functional>
#include <string>

#include <events/binary_event.h>
#include <events/event.h>
#include <events/manager.h>
#include <events/ternary_event.h>
#include <events/unary_event.h>
#include <globals/byte_array.h>
#include <globals/vt_registrator.h>

// The framework's own side of the registry: registering the events that no library
// of the system registers (argument-less and one-argument ones) and firing any
// registered event by its argument types.
namespace events::utilities {

namespace detail {

constexpr events::detail::trace_point in_registration(int line, char const* function) {
    return events::detail::trace_point{"events/src/registration", line, function};
}

// The event class of a firing with these argument types.
template <typename... Arguments>
struct event_class;
template <>
struct event_class<> {
    using type = event;
};
template <typename A1>
struct event_class<A1> {
    using type = unary_event<A1>;
};
template <typename A1, typename A2>
struct event_class<A1, A2> {
    using type = binary_event<A1, A2>;
};
template <typename A1, typename A2, typename A3>
struct event_class<A1, A2, A3> {
    using type = ternary_event<A1, A2, A3>;
};

}  // namespace detail

// Five wrappers of the one-argument event; a name already registered keeps its own.
template <typename A1>
void register_unary_event(std::string const& name) {
    manager::register_wrappers(name, &events::detail::make_wrapper<unary_event<A1>>,
                               detail::in_registration(52, "register_unary_event"),
                               detail::in_registration(53, "register_unary_event"),
                               detail::in_registration(54, "register_unary_event"));
}

// Five wrappers of the argument-less event; a name already registered keeps its own.
void register_plain_event(std::string const& name);

// Fires `name` with the registered argument types (given explicitly where the values
// would deduce others: raise<table*, int, std::string>(...)). The name goes to the
// events ring first; the firing is manager::notify's, errors included.
template <typename... Arguments>
void raise(std::string const& name, Arguments const&... arguments) {
    vt_registrator::push_event(name);
    manager::notify<typename detail::event_class<Arguments...>::type>(name, arguments...);
}

// Test hooks: a serializer listener of one priority, called with the event serialized
// ({"event":{"name":..., "argument_1":...}}), under the key `key`.
void join_serializer_listener(std::string const& name, manager::priority at, void const* key,
                              std::function<void(globals::byte_array&)> listener);
void leave_serializer_listener(std::string const& name, manager::priority at, void const* key);

}  // namespace events::utilities
