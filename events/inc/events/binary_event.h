#pragma once

#include <string>

#include <events/argument.h>
#include <events/base_event.h>
#include <events/listener_store.h>
#include <globals/functional.h>

namespace events {

// A firing of a two-argument event; as ternary_event with two arguments. Its
// serializer block has void* as the third argument type, and the maps keyed by a
// third value are never notified.
template <typename A1, typename A2>
class binary_event : public base_event {
public:
    template <typename T1, typename T2, typename F>
    class template_listeners;

    using typed_listeners = template_listeners<A1, A2, globals::functional::binary<A1, A2>>;
    using serializer_listeners = base_event::listeners<A1, A2, void*, serializer_functor>;

    binary_event(std::string const& name, bool copy, typed_listeners* typed = nullptr,
                 serializer_listeners* serializers = nullptr)
        : base_event(name, copy),
          m_argument_1(
              copy, detail::argument_points_in(file, 191, "get_argument_1", 199, "set_argument_1",
                                               209, "set_argument_1_with_void_pointer")),
          m_argument_2(
              copy, detail::argument_points_in(file, 226, "get_argument_2", 234, "set_argument_2",
                                               244, "set_argument_2_with_void_pointer")),
          m_template_listeners(typed),
          m_serializer_listeners(serializers) {}
    ~binary_event() override = default;

    void set_argument_1(A1 const& value) { m_argument_1.set(value); }
    void set_argument_2(A2 const& value) { m_argument_2.set(value); }
    A1 const& get_argument_1() const { return m_argument_1.get(); }
    A2 const& get_argument_2() const { return m_argument_2.get(); }

    void set_argument_1_with_void_pointer(void const* value) override {
        m_argument_1.set_from(value);
    }
    void set_argument_2_with_void_pointer(void const* value) override {
        m_argument_2.set_from(value);
    }

    void copy_arguments(base_event const* other) override {
        detail::are_given(at(138, "copy_arguments"), {other});
        auto const* const same = dynamic_cast<binary_event const*>(other);
        if (!detail::are_given(at(141, "copy_arguments"), {same})) {
            return;
        }
        set_argument_1(same->get_argument_1());
        set_argument_2(same->get_argument_2());
    }

    // As ternary_event::notify: typed listeners (all, 1, 2, 12), then serializer
    // listeners (the same filters).
    void notify() override { notify_with_skiping(m_skip_listener); }

    // A null listener reaches nobody, since no listener joins under null; it is
    // recorded here, and by the step of every map reached past the unfiltered typed
    // one (without blocks, none is).
    void notify(void const* listener) override {
        if (listener == nullptr) {
            detail::record(at(100, "notify"));
            detail::record(at(668, "run_listener"));
            if (m_template_listeners == nullptr && m_serializer_listeners == nullptr) {
                return;
            }
        }
        visit_every_map(detail::calling_only(listener, at(756, "run_serializer_listener")));
    }

    // Passes over `skipped` when it is set.
    void notify_with_skiping(void const* skipped) { visit_every_map(detail::walking(skipped)); }

private:
    // The wrappers register the argument properties over the arguments themselves.
    template <typename E>
    friend class wrapper;

    static constexpr char const* file = "events/inc/events/binary_event";

    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{file, line, function};
    }

    // Notifies, on `way`, every typed map that the arguments match, then every
    // serializer map.
    void visit_every_map(detail::road const& way) {
        if (!has_arguments()) {
            return;
        }
        A1 const& a1 = get_argument_1();
        A2 const& a2 = get_argument_2();
        if (m_template_listeners != nullptr) {
            m_template_listeners->notify_matching(way, &a1, &a2);
        }
        if (m_serializer_listeners != nullptr) {
            m_serializer_listeners->notify_matching(*this, way, &a1, &a2, nullptr);
        }
    }

    bool has_arguments() const {
        if (m_argument_1.is_set() && m_argument_2.is_set()) {
            return true;
        }
        get_argument_1();
        get_argument_2();
        return false;
    }

    detail::argument<A1> m_argument_1;
    detail::argument<A2> m_argument_2;
    typed_listeners* m_template_listeners;
    serializer_listeners* m_serializer_listeners;
};

namespace detail {

// The functor shapes of a two-argument store: both arguments for the unfiltered
// map, then the argument that each filter leaves open.
template <typename T1, typename T2>
struct binary_shapes {
    using F = globals::functional::binary<T1, T2>;
    using F1 = globals::functional::unary<T2>;
    using F2 = globals::functional::unary<T1>;
    using F12 = globals::functional::generator;

    static void call_all(functor const& called, void const* given) {
        static_cast<F const&>(called).call(argument_at<T1>(given, 0), argument_at<T2>(given, 1));
    }
    static void call_1(functor const& called, void const* given) {
        static_cast<F1 const&>(called).call(argument_at<T2>(given, 1));
    }
    static void call_2(functor const& called, void const* given) {
        static_cast<F2 const&>(called).call(argument_at<T1>(given, 0));
    }
    static void call_12(functor const& called, void const*) {
        static_cast<F12 const&>(called).call();
    }

    static constexpr shape_table table{{&take_as<F>, &take_as<F1>, &take_as<F2>, &take_as<F12>},
                                       {&call_all, &call_1, &call_2, &call_12}};
};

}  // namespace detail

// The typed listeners of one two-argument wrapper: unfiltered (called with both
// arguments), filtered on 1 (called with argument 2), on 2 (with argument 1), or on
// both (called with none), kept by detail::binary_store over the shapes of T1, T2.
template <typename A1, typename A2>
template <typename T1, typename T2, typename F>
class binary_event<A1, A2>::template_listeners : public detail::binary_store {
    using shapes = detail::binary_shapes<T1, T2>;

public:
    using F1 = typename shapes::F1;
    using F2 = typename shapes::F2;
    using F12 = typename shapes::F12;

    template_listeners()
        : detail::binary_store(detail::key_type_of<T1>, detail::key_type_of<T2>, shapes::table) {}
};

}  // namespace events
