#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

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
    // events point at the caller's values. A listener's exception passes on, after
    // every event of the firing is freed; an event of another class stops the firing
    // with "Incorrect event parameters - <name>".
    template <typename E, typename... Arguments>
    static void notify(std::string const& name, Arguments const&... arguments);

    // Enters `name` with five wrappers of class W, made by `make(priority)`; a name
    // already there keeps its wrappers. The trace points are the caller's.
    template <typename Make>
    static void register_wrappers(std::string const& name, Make const& make,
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

    template <int N>
    static base_wrapper* joinable(std::string const& name, void const* object, priority at,
                                  int first_line, char const* function);

    template <typename E, typename... Arguments>
    static void set_arguments(E& event, Arguments const&... arguments);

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

// The text of a wrong number of arguments for a join of N arguments.
inline char const* arity_word(int expected) {
    switch (expected) {
        case 1:
            return "unary";
        case 2:
            return "binary";
        default:
            return "ternary";
    }
}

}  // namespace detail

template <typename Make>
void manager::register_wrappers(std::string const& name, Make const& make,
                                detail::trace_point const& empty_name,
                                detail::trace_point const& repeated,
                                detail::trace_point const& no_wrapper) {
    if (name.empty()) {
        detail::record(empty_name);
    }
    if (m_event_wrappers_map.count(name) != 0) {
        detail::record(repeated);
        return;
    }
    wrappers made;
    made.reserve(number_of_priorities);
    for (std::uint32_t level = 0; level < number_of_priorities; ++level) {
        base_wrapper* const wrapper = make(static_cast<priority>(level));
        detail::are_given(no_wrapper, {wrapper});
        made.push_back(wrapper);
    }
    m_event_wrappers_map.emplace(name, std::move(made));
}

template <typename A1, typename A2>
void manager::register_event(std::string const& name) {
    register_wrappers(
        name, [&name](priority) { return new wrapper<binary_event<A1, A2>>(name); },
        at(156, "register_event"), at(157, "register_event"), at(162, "register_event"));
}

template <typename A1, typename A2, typename A3>
void manager::register_event(std::string const& name) {
    register_wrappers(
        name, [&name](priority) { return new wrapper<ternary_event<A1, A2, A3>>(name); },
        at(174, "register_event"), at(175, "register_event"), at(181, "register_event"));
}

inline manager::wrappers const& manager::registered(std::string const& name, char const* purpose) {
    auto const found = m_event_wrappers_map.find(name);
    if (found == m_event_wrappers_map.end()) {
        throw globals::exception(
            fmt::format("There is no event with name \"{}\" for {}", name, purpose));
    }
    return found->second;
}

inline base_wrapper* manager::wrapper_at(wrappers const& entry, priority at,
                                         detail::trace_point const& out_of_range,
                                         detail::trace_point const& missing) {
    if (at >= entry.size()) {
        detail::record(out_of_range);
        return nullptr;
    }
    base_wrapper* const wrapper = entry[at];
    if (wrapper == nullptr) {
        detail::record(missing);
    }
    return wrapper;
}

// The checks of every join, at first_line (null object), + 1 (empty name), + 6
// (priority), + 7 (wrapper): the wrapper to join, or null when a check that the
// join cannot go past failed. A name not registered, or of another number of
// arguments, throws; nothing is made then.
template <int N>
base_wrapper* manager::joinable(std::string const& name, void const* object, priority at,
                                int first_line, char const* function) {
    if (object == nullptr) {
        detail::record(manager::at(first_line, function));
        return nullptr;
    }
    if (name.empty()) {
        detail::record(manager::at(first_line + 1, function));
    }
    wrappers const& entry = registered(name, "join");
    base_wrapper* const wrapper = wrapper_at(entry, at, manager::at(first_line + 6, function),
                                             manager::at(first_line + 7, function));
    if (wrapper != nullptr && wrapper->get_number_of_arguments() != N) {
        throw globals::exception(
            fmt::format("The event \"{}\" is not {}", name, detail::arity_word(N)));
    }
    return wrapper;
}

template <typename M, typename T, int N>
void manager::join(event_type_coordinator<quillon::generic::int_to_type<N>> name, M const& method,
                   T* object, priority at) {
    using shape = method_of<M>;
    static_assert(shape::arity == N, "the listener's method takes every argument of the event");
    static int const first_lines[] = {426, 467, 550};
    base_wrapper* const wrapper =
        joinable<N>(name.get_name(), object, at, first_lines[N - 1], "join");
    if (wrapper == nullptr) {
        return;
    }
    if constexpr (N == 1) {
        using functor = globals::functional::unary_helper<quillon::stl::bbinder1st<M>,
                                                          typename shape::template parameter<0>>;
        wrapper->join_helper(new functor(quillon::stl::bbinder1st<M>(method, object)), object);
    } else if constexpr (N == 2) {
        using functor = globals::functional::binary_helper<quillon::stl::tbinder1st<M>,
                                                           typename shape::template parameter<0>,
                                                           typename shape::template parameter<1>>;
        wrapper->join_helper(new functor(quillon::stl::tbinder1st<M>(method, object)), object);
    } else {
        using functor = globals::functional::ternary_helper<
            quillon::stl::qbinder1st<M>, typename shape::template parameter<0>,
            typename shape::template parameter<1>, typename shape::template parameter<2>>;
        wrapper->join_helper(new functor(quillon::stl::qbinder1st<M>(method, object)), object);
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
        joinable<N>(name.get_name(), object, at, N == 2 ? 487 : 570, "join1");
    if (wrapper == nullptr) {
        return;
    }
    if constexpr (N == 2) {
        using functor = globals::functional::unary_helper<quillon::stl::bbinder1st<M>,
                                                          typename shape::template parameter<0>>;
        wrapper->join1_helper(new functor(quillon::stl::bbinder1st<M>(method, object)), object,
                              &value_1);
    } else {
        using functor = globals::functional::binary_helper<quillon::stl::tbinder1st<M>,
                                                           typename shape::template parameter<0>,
                                                           typename shape::template parameter<1>>;
        wrapper->join1_helper(new functor(quillon::stl::tbinder1st<M>(method, object)), object,
                              &value_1);
    }
}

template <typename M, typename T, typename A1, typename A2>
void manager::join12(event_type_coordinator<quillon::generic::int_to_type<2>> name, M const& method,
                     T* object, A1 const& value_1, A2 const& value_2, priority at) {
    static_assert(method_of<M>::arity == 0, "the listener's method of join12 takes nothing");
    base_wrapper* const wrapper = joinable<2>(name.get_name(), object, at, 529, "join12");
    if (wrapper == nullptr) {
        return;
    }
    using functor = globals::functional::generator_helper<quillon::stl::ubinder<M>>;
    wrapper->join12_helper(new functor(quillon::stl::ubinder<M>(method, object)), object, &value_1,
                           &value_2);
}

template <typename A1>
void manager::leave1(std::string const& name, void const* listener, A1 const& value_1,
                     priority at) {
    if (name.empty()) {
        detail::record(manager::at(193, "leave1"));
    }
    wrappers const& entry = registered(name, "leaving");
    if (base_wrapper* const wrapper =
            wrapper_at(entry, at, manager::at(198, "leave1"), manager::at(199, "leave1"))) {
        wrapper->leave1(listener, &value_1);
    }
}

template <typename A1, typename A2>
void manager::leave12(std::string const& name, void const* listener, A1 const& value_1,
                      A2 const& value_2, priority at) {
    if (name.empty()) {
        detail::record(manager::at(236, "leave12"));
    }
    wrappers const& entry = registered(name, "leaving");
    if (base_wrapper* const wrapper =
            wrapper_at(entry, at, manager::at(241, "leave12"), manager::at(242, "leave12"))) {
        wrapper->leave12(listener, &value_1, &value_2);
    }
}

inline std::vector<base_event*> manager::create_events(std::string const& name, bool copy) {
    if (name.empty()) {
        detail::record(at(1116, "create_events"));
    }
    auto const found = m_event_wrappers_map.find(name);
    if (found == m_event_wrappers_map.end()) {
        throw globals::exception("unsupported_event_type " + name);
    }
    wrappers const& entry = found->second;
    std::vector<base_event*> events;
    events.reserve(entry.size());
    for (auto wrapper = entry.rbegin(); wrapper != entry.rend(); ++wrapper) {
        if (*wrapper == nullptr) {
            detail::record(at(1125, "create_events"));
            continue;
        }
        base_event* const event = (*wrapper)->create_event(name, copy);
        detail::are_given(at(1127, "create_events"), {event});
        events.push_back(event);
    }
    return events;
}

inline void manager::delete_events(std::vector<base_event*> const& events, unsigned first) {
    for (std::size_t index = first; index < events.size(); ++index) {
        if (events[index] == nullptr) {
            detail::record(at(1153, "delete_events"));
            continue;
        }
        delete events[index];
    }
}

template <typename E, typename... Arguments>
void manager::set_arguments(E& event, Arguments const&... arguments) {
    static_assert(sizeof...(Arguments) <= 3, "events take at most three arguments");
    [[maybe_unused]] auto const values = std::tie(arguments...);
    if constexpr (sizeof...(Arguments) == 1) {
        event.set_argument(std::get<0>(values));
    } else if constexpr (sizeof...(Arguments) >= 2) {
        event.set_argument_1(std::get<0>(values));
        event.set_argument_2(std::get<1>(values));
        if constexpr (sizeof...(Arguments) == 3) {
            event.set_argument_3(std::get<2>(values));
        }
    }
}

template <typename E, typename... Arguments>
void manager::notify(std::string const& name, Arguments const&... arguments) {
    // Frees the events not yet notified, the failing one included, on every way out.
    struct unnotified {
        std::vector<base_event*> events;
        unsigned next = 0;
        ~unnotified() { delete_events(events, next); }
    } firing{create_events(name, false)};

    while (firing.next < firing.events.size()) {
        base_event* const event = firing.events[firing.next];
        if (event == nullptr) {
            detail::record(at(903, "notify"));
        }
        auto* const typed = dynamic_cast<E*>(event);
        if (typed == nullptr) {
            throw globals::exception("Incorrect event parameters - " + name);
        }
        set_arguments(*typed, arguments...);
        typed->notify();
        ++firing.next;
        delete typed;
    }
}

}  // namespace events
