#pragma once

#include <string>

#include <events/argument.h>
#include <events/base_event.h>
#include <globals/functional.h>

namespace events {

// A firing of a one-argument event; as ternary_event with one argument. Its typed
// listeners are unfiltered (called with the argument) or filtered on it (called with
// nothing); its serializer block has void* as the second and third argument types,
// and only its unfiltered map and the one keyed by the argument are notified.
template <typename A1>
class unary_event : public base_event {
public:
    class template_listeners;
    using serializer_listeners = base_event::listeners<A1, void*, void*, serializer_functor>;

    unary_event(std::string const& name, bool copy, template_listeners* typed = nullptr,
                serializer_listeners* serializers = nullptr)
        : base_event(name, copy),
          m_argument(copy,
                     detail::argument_points_in(file, 250, "get_argument", 258, "set_argument", 268,
                                                "set_argument_1_with_void_pointer")),
          m_template_listeners(typed),
          m_serializer_listeners(serializers) {}
    ~unary_event() override = default;

    void set_argument(A1 const& value) { m_argument.set(value); }
    A1 const& get_argument() const { return m_argument.get(); }

    void set_argument_1_with_void_pointer(void const* value) override {
        m_argument.set_from(value);
    }

    void copy_arguments(base_event const* other) override {
        detail::are_given(at(162, "copy_arguments"), {other});
        auto const* const same = dynamic_cast<unary_event const*>(other);
        if (detail::are_given(at(164, "copy_arguments"), {same})) {
            set_argument(same->get_argument());
        }
    }

    void notify() override {
        if (m_skip_listener != nullptr) {
            notify_with_skiping();
            return;
        }
        if (detail::are_given(at(54, "notify"), {m_template_listeners})) {
            visit_every_map(detail::walking(nullptr));
        }
    }

    void notify_with_skiping() {
        if (detail::are_given(at(171, "notify_with_skiping"), {m_template_listeners})) {
            visit_every_map(detail::walking(m_skip_listener));
        }
    }

    void notify(void const* listener) override {
        if (detail::are_given(at(123, "notify"), {listener})) {
            visit_every_map(detail::calling_only(listener));
        }
    }

private:
    // Its wrapper registers the argument property over the argument itself.
    template <typename E>
    friend class wrapper;

    static constexpr char const* file = "events/inc/events/unary_event";

    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{file, line, function};
    }

    // Notifies, on `way`, every typed map that the argument matches, then every
    // serializer map.
    void visit_every_map(detail::road const& way) {
        if (!m_argument.is_set()) {
            get_argument();
            return;
        }
        A1 const& a1 = get_argument();
        if (m_template_listeners != nullptr) {
            m_template_listeners->notify_matching(way, a1);
        }
        if (m_serializer_listeners != nullptr) {
            void* const* const no_more = nullptr;
            m_serializer_listeners->notify_matching(*this, way, a1, no_more, no_more);
        }
    }

    detail::argument<A1> m_argument;
    template_listeners* m_template_listeners;
    serializer_listeners* m_serializer_listeners;
};

// The typed listeners of one one-argument wrapper: unfiltered, or filtered on the
// argument. Joins and leaves behave as in base_event::listeners.
template <typename A1>
class unary_event<A1>::template_listeners {
public:
    using F = globals::functional::unary<A1>;
    using F1 = globals::functional::generator;
    using map_type = detail::typed_map;

    void add_to_map(void const* functor, void const* listener) {
        detail::add_checked(m_map, detail::shape_of<F>(functor), listener, at(104, "add_to_map"),
                            at(105, "add_to_map"));
    }
    void add1(void const* functor, void const* listener, void const* a1) {
        auto const at_add1 = at(108, "add1");
        detail::add_filtered(m_map1.filters(), detail::key_of(static_cast<A1 const*>(a1)),
                             detail::shape_of<F1>(functor), listener, {a1},
                             {at_add1, at_add1, at_add1, at_add1});
    }
    void leave(void const* listener) { detail::leave_checked(m_map, listener, at(115, "leave")); }
    void leave1(void const* listener, void const* a1) {
        if (detail::is_leave_given(at(118, "leave1"), at(118, "leave1"), listener, {a1})) {
            m_map1.leave(detail::value_of<A1>(a1), listener, at(120, "leave1"));
        }
    }

    // Notifies, on `way`, the unfiltered map with the argument, then the map of its
    // filter with nothing.
    void notify_matching(detail::road const& way, A1 const& a1) {
        detail::travel(way, m_map, {&call_all, &a1});
        if (auto* const map = m_map1.find_listeners(a1)) {
            detail::travel(way, *map, {&call_1, nullptr});
        }
    }

    map_type m_map;
    detail::filter_map<A1, detail::functor> m_map1;

private:
    static constexpr detail::trace_point at(int line, char const* function) {
        return unary_event::at(line, function);
    }

    static void call_all(detail::functor const& functor, void const* a1) {
        static_cast<F const&>(functor).call(detail::value_of<A1>(a1));
    }
    static void call_1(detail::functor const& functor, void const*) {
        static_cast<F1 const&>(functor).call();
    }
};

}  // namespace events
