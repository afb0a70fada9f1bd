#pragma once

#include <optional>
#include <string>

#include <events/argument.h>
#include <events/base_event.h>
#include <events/listener_store.h>
#include <globals/functional.h>

namespace events {

// A firing of a three-argument event. It keeps its arguments (pointers to the
// caller's values, or copies with the copy flag) and notifies its wrapper's typed
// listeners, then its serializer listeners (see notify()). The argument types are
// default-constructible, copyable, assignable and strictly ordered by operator<;
// the order alone decides which filtered listeners an event reaches.
template <typename A1, typename A2, typename A3>
class ternary_event : public base_event {
public:
    template <typename T1, typename T2, typename T3, typename F>
    class template_listeners;

    using typed_listeners =
        template_listeners<A1, A2, A3, globals::functional::ternary<A1, A2, A3>>;
    using serializer_listeners = base_event::listeners<A1, A2, A3, serializer_functor>;

    // The wrapper that makes the event hands in its two blocks, which outlive it.
    ternary_event(std::string const& name, bool copy, typed_listeners* typed = nullptr,
                  serializer_listeners* serializers = nullptr)
        : base_event(name, copy),
          m_argument_1(copy,
                       detail::argument_points_in(file, 95, "get_argument_1", 103, "set_argument_1",
                                                  113, "set_argument_1_with_void_pointer")),
          m_argument_2(
              copy, detail::argument_points_in(file, 130, "get_argument_2", 138, "set_argument_2",
                                               148, "set_argument_2_with_void_pointer")),
          m_argument_3(
              copy, detail::argument_points_in(file, 165, "get_argument_3", 173, "set_argument_3",
                                               183, "set_argument_3_with_void_pointer")),
          m_template_listeners(typed),
          m_serializer_listeners(serializers) {}
    ~ternary_event() override = default;

    void set_argument_1(A1 const& value) { m_argument_1.set(value); }
    void set_argument_2(A2 const& value) { m_argument_2.set(value); }
    void set_argument_3(A3 const& value) { m_argument_3.set(value); }
    A1 const& get_argument_1() const { return m_argument_1.get(); }
    A2 const& get_argument_2() const { return m_argument_2.get(); }
    A3 const& get_argument_3() const { return m_argument_3.get(); }

    void set_argument_1_with_void_pointer(void const* value) override {
        m_argument_1.set_from(value);
    }
    void set_argument_2_with_void_pointer(void const* value) override {
        m_argument_2.set_from(value);
    }
    void set_argument_3_with_void_pointer(void const* value) override {
        m_argument_3.set_from(value);
    }

    // Takes the other event's arguments: pointers to them without the copy flag
    // (the other event must then outlive this one's notification), copies with it.
    void copy_arguments(base_event const* other) override {
        detail::are_given(at(74, "copy_arguments"), {other});
        auto const* const same = dynamic_cast<ternary_event const*>(other);
        if (!detail::are_given(at(77, "copy_arguments"), {same})) {
            return;
        }
        set_argument_1(same->get_argument_1());
        set_argument_2(same->get_argument_2());
        set_argument_3(same->get_argument_3());
    }

    // Typed listeners first, then serializer listeners; with a skip-listener set,
    // both pass over it. A listener's globals::exception stops the notification and
    // leaves as a copy; any other exception leaves unchanged. Either way the map
    // being walked is unlocked first.
    void notify() override {
        if (m_skip_listener != nullptr) {
            notify_listeners_with_skiping();
            notify_serializer_listeners_with_skiping();
        } else {
            notify_listeners();
            notify_serializer_listeners();
        }
    }

    // Only that listener, in every map where it matches; nothing is locked or caught.
    void notify(void const* listener) override {
        detail::are_given(at(67, "notify"), {listener});
        notify_listeners(listener);
        notify_serializer_listeners(listener);
    }

    void notify_listeners() { visit_typed(at(716, "notify_listeners"), detail::walking(nullptr)); }
    void notify_listeners_with_skiping() {
        visit_typed(std::nullopt, detail::walking(m_skip_listener));
    }
    void notify_serializer_listeners() {
        visit_serializers(at(815, "notify_serializer_listeners"), detail::walking(nullptr));
    }
    void notify_serializer_listeners_with_skiping() {
        visit_serializers(std::nullopt, detail::walking(m_skip_listener));
    }

    // A null listener reaches nobody, since no listener joins under null; it is
    // recorded here, for the unfiltered map, and by the step of every filtered map
    // whose filter the arguments match.
    void notify_listeners(void const* listener) {
        if (listener == nullptr) {
            detail::record(at(914, "notify_listeners"));
            detail::record(at(1264, "run_listener"));
        }
        visit_typed(std::nullopt, detail::calling_only(listener));
    }
    // A null listener is recorded here and at every serializer map reached: the
    // unfiltered one and each one whose filter the arguments match.
    void notify_serializer_listeners(void const* listener) {
        if (listener == nullptr) {
            detail::record(at(964, "notify_serializer_listeners"));
        }
        visit_serializers(std::nullopt,
                          detail::calling_only(listener, at(1397, "run_serializer_listener")));
    }

private:
    // The wrappers register the argument properties over the arguments themselves.
    template <typename E>
    friend class wrapper;

    static constexpr char const* file = "events/inc/events/ternary_event";

    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{file, line, function};
    }

    // Notification needs every argument; a missing one is recorded by its getter and
    // nobody is notified.
    bool has_arguments() const {
        if (m_argument_1.is_set() && m_argument_2.is_set() && m_argument_3.is_set()) {
            return true;
        }
        get_argument_1();
        get_argument_2();
        get_argument_3();
        return false;
    }

    // Notifies, on `way`, every typed map that the arguments match; a missing block
    // is recorded at `no_block`, when given.
    void visit_typed(std::optional<detail::trace_point> const& no_block, detail::road const& way) {
        if (m_template_listeners == nullptr) {
            if (no_block) {
                detail::record(*no_block);
            }
        } else if (has_arguments()) {
            m_template_listeners->notify_matching(way, &get_argument_1(), &get_argument_2(),
                                                  &get_argument_3());
        }
    }

    void visit_serializers(std::optional<detail::trace_point> const& no_block,
                           detail::road const& way) {
        if (m_serializer_listeners == nullptr) {
            if (no_block) {
                detail::record(*no_block);
            }
        } else if (has_arguments()) {
            m_serializer_listeners->notify_matching(*this, way, &get_argument_1(),
                                                    &get_argument_2(), &get_argument_3());
        }
    }

    detail::argument<A1> m_argument_1;
    detail::argument<A2> m_argument_2;
    detail::argument<A3> m_argument_3;
    typed_listeners* m_template_listeners;
    serializer_listeners* m_serializer_listeners;
};

namespace detail {

// The functor shapes of a three-argument store: all three arguments for the
// unfiltered map, then the arguments that each filter leaves open.
template <typename T1, typename T2, typename T3>
struct ternary_shapes {
    using F = globals::functional::ternary<T1, T2, T3>;
    using F1 = globals::functional::binary<T2, T3>;
    using F2 = globals::functional::binary<T1, T3>;
    using F3 = globals::functional::binary<T1, T2>;
    using F12 = globals::functional::unary<T3>;
    using F13 = globals::functional::unary<T2>;
    using F23 = globals::functional::unary<T1>;
    using F123 = globals::functional::generator;

    static void call_all(functor const& called, void const* given) {
        static_cast<F const&>(called).call(argument_at<T1>(given, 0), argument_at<T2>(given, 1),
                                           argument_at<T3>(given, 2));
    }
    static void call_1(functor const& called, void const* given) {
        static_cast<F1 const&>(called).call(argument_at<T2>(given, 1), argument_at<T3>(given, 2));
    }
    static void call_2(functor const& called, void const* given) {
        static_cast<F2 const&>(called).call(argument_at<T1>(given, 0), argument_at<T3>(given, 2));
    }
    static void call_3(functor const& called, void const* given) {
        static_cast<F3 const&>(called).call(argument_at<T1>(given, 0), argument_at<T2>(given, 1));
    }
    static void call_12(functor const& called, void const* given) {
        static_cast<F12 const&>(called).call(argument_at<T3>(given, 2));
    }
    static void call_13(functor const& called, void const* given) {
        static_cast<F13 const&>(called).call(argument_at<T2>(given, 1));
    }
    static void call_23(functor const& called, void const* given) {
        static_cast<F23 const&>(called).call(argument_at<T1>(given, 0));
    }
    static void call_123(functor const& called, void const*) {
        static_cast<F123 const&>(called).call();
    }

    static constexpr shape_table table{
        {&take_as<F>, &take_as<F1>, &take_as<F2>, &take_as<F3>, &take_as<F12>, &take_as<F13>,
         &take_as<F23>, &take_as<F123>},
        {&call_all, &call_1, &call_2, &call_3, &call_12, &call_13, &call_23, &call_123}};
};

}  // namespace detail

// The typed listeners of one wrapper: unfiltered (m_map, called with all three
// arguments) or filtered on any subset of the arguments (called with the rest),
// kept by detail::ternary_store over the shapes of T1, T2 and T3.
template <typename A1, typename A2, typename A3>
template <typename T1, typename T2, typename T3, typename F>
class ternary_event<A1, A2, A3>::template_listeners : public detail::ternary_store {
    using shapes = detail::ternary_shapes<T1, T2, T3>;

public:
    using F1 = typename shapes::F1;
    using F2 = typename shapes::F2;
    using F3 = typename shapes::F3;
    using F12 = typename shapes::F12;
    using F13 = typename shapes::F13;
    using F23 = typename shapes::F23;
    using F123 = typename shapes::F123;

    template_listeners()
        : detail::ternary_store(detail::key_type_of<T1>, detail::key_type_of<T2>,
                                detail::key_type_of<T3>, shapes::table) {}
};

}  // namespace events
