#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <events/base_event.h>
#include <events/base_wrapper.h>
#include <events/listener_map.h>
#include <events/wrapper.h>
#include <globals/binders.h>
#include <globals/exception.h>
#include <globals/functional.h>
#include <globals/int_to_type.h>

namespace events {

// The event registry: named events, each with one wrapper per priority, shared by
// every library of the process (the map itself lives in the events library). Names
// are registered once and never removed; listeners join and leave by name, and a
// firing makes one event per priority, 4 first, and notifies each completely before
// the next. Across libraries only an event's number of arguments is checked: the
// registering and the joining side agree on the argument types of every name, and a
// listener's parameter types, without references and const, are the registered ones.
// A parameter taken by non-const reference receives the object the event holds
// itself (the caller's, or the event's copy), which the listener may change; its
// functor has the shape of the registered types, as every functor in a store does.
//
// One thread at a time, no lock. Listeners may join, leave and fire, the same name
// included, while they are being notified; the stores defer what would disturb a walk.
class manager {
public:
    // Stored as an index: the numbers are fixed.
    enum priority : std::uint32_t {
        lowest = 0,
        low = 1,
        normal = 2,
        high = 3,
        highest = 4,
    };

    static constexpr std::size_t number_of_priorities = 5;

    using wrappers = std::vector<base_wrapper*>;

    // The name of a join with the number of arguments N that the joiner expects.
    template <typename Arity>
    class event_type_coordinator;

    template <typename A1, typename A2>
    static void register_event(std::string const& name);
    template <typename A1, typename A2, typename A3>
    static void register_event(std::string const& name);

    // The listener's method receives every argument of an event of 1, 2 or 3 arguments.
    template <typename M, typename T, int N>
    static void join(event_type_coordinator<quillon::generic::int_to_type<N>> name, M const& method,
                     T* object, priority at);
    // Filtered on argument 1 of an event of 2 or 3 arguments; the method receives the rest.
    template <typename M, typename T, typename A1, int N>
    static void join1(event_type_coordinator<quillon::generic::int_to_type<N>> name,
                      M const& method, T* object, A1 const& value_1, priority at);
    // Filtered on both arguments of a two-argument event; the method receives nothing.
    template <typename M, typename T, typename A1, typename A2>
    static void join12(event_type_coordinator<quillon::generic::int_to_type<2>> name,
                       M const& method, T* object, A1 const& value_1, A2 const& value_2,
                       priority at);

    template <typename A1>
    static void leave1(std::string const& name, void const* listener, A1 const& value_1,
                       priority at);
    template <typename A1, typename A2>
    static void leave12(std::string const& name, void const* listener, A1 const& value_1,
                        A2 const& value_2, priority at);

    // One event per wrapper, priority 4 first; the caller owns them.
    static std::vector<base_event*> create_events(std::string const& name, bool copy);
    // Deletes the events from `first` on; the vector itself is left to the caller.
    static void delete_events(std::vector<base_event*> const& events, unsigned first);

    // Fires the event E (the registered class of the name) with the arguments; the
    // events point at the caller's values, which a listener taking a reference may
    // change, so the caller passes objects that may change. A listener's exception
    // passes on, after every event of the firing is freed; an event of another class
    // stops the firing with "Incorrect event parameters - <name>".
    template <typename E, typename... Arguments>
    static void notify(std::string const& name, Arguments const&... arguments);

    // Makes one wrapper of a name.
    using wrapper_maker = base_wrapper* (*)(std::string const& name);

    // Enters `name` with five wrappers, made by `make`; a name already there keeps
    // its wrappers. The trace points are the caller's.
    static void register_wrappers(std::string const& name, wrapper_maker make,
                                  detail::trace_point const& empty_name,
                                  detail::trace_point const& repeated,
                                  detail::trace_point const& no_wrapper);

    // The wrappers of a registered name; a name not registered throws "There is no
    // event with name "<name>" for <purpose>".
    static wrappers const& registered(std::string const& name, char const* purpose);
    // The wrapper of one priority, or null after the entry for a priority out of
    // range or a missing wrapper.
    static base_wrapper* wrapper_at(wrappers const& entry, priority at,
                                    detail::trace_point const& out_of_range,
                                    detail::trace_point const& missing);

    // name -> the wrappers of priorities 0 to 4; defined in the events library. It is
    // never destroyed, so its wrappers outlive every listener that may still leave
    // them while the process ends.
    static std::map<std::string, wrappers>& m_event_wrappers_map;

private:
    template <typename M>
    struct method_of;

    // The checks of every join, at first_line (null object), + 1 (empty name), + 6
    // (priority), + 7 (wrapper): the wrapper to join, or null when a check that the
    // join cannot go past failed. A name not registered, or of another number of
    // arguments than `expected`, throws; nothing is made then.
    static base_wrapper* joinable(std::string const& name, void const* object, priority at,
                                  int expected, int first_line, char const* function);

    // The checks of every leave, at first_line (empty name), + 5 (priority), + 6
    // (wrapper): the wrapper to leave, or null. A name not registered throws.
    static base_wrapper* leavable(std::string const& name, priority at, int first_line,
                                  char const* function);

    // Notifies one event of a firing as the event class of the firing, with the
    // arguments `arguments` points at; false when the event is of another class.
    using typed_notification = bool (*)(base_event* event, void const* arguments);

    // The firing of notify<E>, whatever E: every event of the name, priority 4 first.
    static void fire(std::string const& name, typed_notification notify_as, void const* arguments);

    template <typename E, typename Arguments>
    static bool notify_as(base_event* event, void const* arguments);

    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{"events/inc/events/manager", line, function};
    }
};

template <int N>
class manager::event_type_coordinator<quillon::generic::int_to_type<N>> {
    static_assert(N >= 1 && N <= 3, "events are joined with 1, 2 or 3 arguments");

public:
    event_type_coordinator(std::string const& name) : m_name(name) {}
    event_type_coordinator(char const* name) : m_name(name) {}
    std::string const& get_name() const { return m_name; }

private:
    std::string m_name;
};

// The listener class and the parameter types of a listener's method, without
// references and const: the argument types of the functor it is wrapped in.
template <typename C, typename... Parameters>
struct manager::method_of<void (C::*)(Parameters...)> {
    template <std::size_t I>
    using parameter = std::decay_t<std::tuple_element_t<I, std::tuple<Parameters...>>>;
    static constexpr std::size_t arity = sizeof...(Parameters);
};

namespace detail {

template <typename E>
base_wrapper* make_wrapper(std::string const& name) {
    return new wrapper<E>(name);
}

}  // namespace detail

template <typename A1, typename A2>
void manager::register_event(std::string const& name) {
    register_wrappers(name, &detail::make_wrapper<binary_event<A1, A2>>, at(156, "register_event"),
                      at(157, "register_event"), at(162, "register_event"));
}

template <typename A1, typename A2, typename A3>
void manager::register_event(std::string const& name) {
    register_wrappers(name, &detail::make_wrapper<ternary_event<A1, A2, A3>>,
                      at(174, "register_event"), at(175, "register_event"),
                      at(181, "register_event"));
}

template <typename M, typename T, int N>
void manager::join(event_type_coordinator<quillon::generic::int_to_type<N>> name, M const& method,
                   T* object, priority at) {
    using shape = method_of<M>;
    static_assert(shape::arity == N, "the listener's method takes every argument of the event");
    static int const first_lines[] = {426, 467, 550};
    base_wrapper* const wrapper =
        joinable(name.get_name(), object, at, N, first_lines[N - 1], "join");
    if (wrapper == nullptr) {
        return;
    }
    if constexpr (N == 1) {
        using P1 = typename shape::template parameter<0>;
        using functor = globals::functional::unary_helper<quillon::stl::bbinder1st<M>, P1>;
        globals::functional::unary<P1> const* const made =
            new functor(quillon::stl::bbinder1st<M>(method, object));
        wrapper->join_helper(made, object);
    } else if constexpr (N == 2) {
        using P1 = typename shape::template parameter<0>;
        using P2 = typename shape::template parameter<1>;
        using functor = globals::functional::binary_helper<quillon::stl::tbinder1st<M>, P1, P2>;
        globals::functional::binary<P1, P2> const* const made =
            new functor(quillon::stl::tbinder1st<M>(method, object));
        wrapper->join_helper(made, object);
    } else {
        using P1 = typename shape::template parameter<0>;
        using P2 = typename shape::template parameter<1>;
        using P3 = typename shape::template parameter<2>;
        using functor =
            globals::functional::ternary_helper<quillon::stl::qbinder1st<M>, P1, P2, P3>;
        globals::functional::ternary<P1, P2, P3> const* const made =
            new functor(quillon::stl::qbinder1st<M>(method, object));
        wrapper->join_helper(made, object);
    }
}

template <typename M, typename T, typename A1, int N>
void manager::join1(event_type_coordinator<quillon::generic::int_to_type<N>> name, M const& method,
                    T* object, A1 const& value_1, priority at) {
    static_assert(N == 2 || N == 3, "join1 filters an event of two or three arguments");
    using shape = method_of<M>;
    static_assert(shape::arity == N - 1,
                  "the listener's method takes the arguments after the first");
    base_wrapper* const wrapper =
        joinable(name.get_name(), object, at, N, N == 2 ? 487 : 570, "join1");
    if (wrapper == nullptr) {
        return;
    }
    if constexpr (N == 2) {
        using P2 = typename shape::template parameter<0>;
        using functor = globals::functional::unary_helper<quillon::stl::bbinder1st<M>, P2>;
        globals::functional::unary<P2> const* const made =
            new functor(quillon::stl::bbinder1st<M>(method, object));
        wrapper->join1_helper(made, object, &value_1);
    } else {
        using P2 = typename shape::template parameter<0>;
        using P3 = typename shape::template parameter<1>;
        using functor = globals::functional::binary_helper<quillon::stl::tbinder1st<M>, P2, P3>;
        globals::functional::binary<P2, P3> const* const made =
            new functor(quillon::stl::tbinder1st<M>(method, object));
        wrapper->join1_helper(made, object, &value_1);
    }
}

template <typename M, typename T, typename A1, typename A2>
void manager::join12(event_type_coordinator<quillon::generic::int_to_type<2>> name, M const& method,
                     T* object, A1 const& value_1, A2 const& value_2, priority at) {
    static_assert(method_of<M>::arity == 0, "the listener's method of join12 takes nothing");
    base_wrapper* const wrapper = joinable(name.get_name(), object, at, 2, 529, "join12");
    if (wrapper == nullptr) {
        return;
    }
    using functor = globals::functional::generator_helper<quillon::stl::ubinder<M>>;
    globals::functional::generator const* const made =
        new functor(quillon::stl::ubinder<M>(method, object));
    wrapper->join12_helper(made, object, &value_1, &value_2);
}

template <typename A1>
void manager::leave1(std::string const& name, void const* listener, A1 const& value_1,
                     priority at) {
    if (base_wrapper* const wrapper = leavable(name, at, 193, "leave1")) {
        wrapper->leave1(listener, &value_1);
    }
}

template <typename A1, typename A2>
void manager::leave12(std::string const& name, void const* listener, A1 const& value_1,
                      A2 const& value_2, priority at) {
    if (base_wrapper* const wrapper = leavable(name, at, 236, "leave12")) {
        wrapper->leave12(listener, &value_1, &value_2);
    }
}

template <typename E, typename Arguments>
bool manager::notify_as(base_event* event, void const* arguments) {
    auto* const typed = dynamic_cast<E*>(event);
    if (typed == nullptr) {
        return false;
    }
    [[maybe_unused]] auto const& values = *static_cast<Arguments const*>(arguments);
    if constexpr (std::tuple_size_v<Arguments> == 1) {
        typed->set_argument(std::get<0>(values));
    } else if constexpr (std::tuple_size_v<Arguments> >= 2) {
        typed->set_argument_1(std::get<0>(values));
        typed->set_argument_2(std::get<1>(values));
        if constexpr (std::tuple_size_v<Arguments> == 3) {
            typed->set_argument_3(std::get<2>(values));
        }
    }
    typed->notify();
    return true;
}

template <typename E, typename... Arguments>
void manager::notify(std::string const& name, Arguments const&... arguments) {
    static_assert(sizeof...(Arguments) <= 3, "events take at most three arguments");
    auto const values = std::tie(arguments...);
    fire(name, &notify_as<E, std::tuple<Arguments const&...>>, &values);
}

}  // namespace events
