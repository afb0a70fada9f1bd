#pragma once

#include <optional>
#include <string>

#include <events/argument.h>
#include <events/base_event.h>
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

    // A null listener is recorded and nobody is called: no listener joins under null.
    void notify_listeners(void const* listener) {
        if (listener == nullptr) {
            detail::record(at(914, "notify_listeners"));
            detail::record(at(1264, "run_listener"));
            return;
        }
        visit_typed(std::nullopt, detail::calling_only(listener));
    }
    void notify_serializer_listeners(void const* listener) {
        if (listener == nullptr) {
            detail::record(at(964, "notify_serializer_listeners"));
            detail::record(at(1397, "run_serializer_listener"));
            return;
        }
        visit_serializers(std::nullopt, detail::calling_only(listener));
    }

private:
    // The wrappers register the argument properties over the arguments themselves.
    template <typename E>
    friend class wrapper;
    template <typename E>
    friend class detail::wrapper_with_blocks;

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
            m_template_listeners->notify_matching(way, get_argument_1(), get_argument_2(),
                                                  get_argument_3());
        }
    }

    void visit_serializers(std::optional<detail::trace_point> const& no_block,
                           detail::road const& way) {
        if (m_serializer_listeners == nullptr) {
            if (no_block) {
                detail::record(*no_block);
            }
        } else if (has_arguments()) {
            m_serializer_listeners->notify_matching(*this, way, get_argument_1(), &get_argument_2(),
                                                    &get_argument_3());
        }
    }

    detail::argument<A1> m_argument_1;
    detail::argument<A2> m_argument_2;
    detail::argument<A3> m_argument_3;
    typed_listeners* m_template_listeners;
    serializer_listeners* m_serializer_listeners;
};

// The typed listeners of one wrapper: unfiltered (m_map, called with all three
// arguments) or filtered on any subset of the arguments (called with the rest).
// Joins and leaves behave as in base_event::listeners, whose design it shares; the
// entries carry this file's lines. Every map holds its functors as the shape in
// the table below, which only this block knows.
template <typename A1, typename A2, typename A3>
template <typename T1, typename T2, typename T3, typename F>
class ternary_event<A1, A2, A3>::template_listeners {
public:
    using F1 = globals::functional::binary<T2, T3>;
    using F2 = globals::functional::binary<T1, T3>;
    using F3 = globals::functional::binary<T1, T2>;
    using F12 = globals::functional::unary<T3>;
    using F13 = globals::functional::unary<T2>;
    using F23 = globals::functional::unary<T1>;
    using F123 = globals::functional::generator;
    using key123 = pair<pair<T1, T2>, T3>;
    using map_type = detail::typed_map;

    void add_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F>(map, functor, listener, at(447, "add_to_map"));
    }
    void add1_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F1>(map, functor, listener, at(463, "add1_to_map"));
    }
    void add2_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F2>(map, functor, listener, at(479, "add2_to_map"));
    }
    void add3_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F3>(map, functor, listener, at(495, "add3_to_map"));
    }
    void add12_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F12>(map, functor, listener, at(511, "add12_to_map"));
    }
    void add13_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F13>(map, functor, listener, at(527, "add13_to_map"));
    }
    void add23_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F23>(map, functor, listener, at(543, "add23_to_map"));
    }
    void add123_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F123>(map, functor, listener, at(559, "add123_to_map"));
    }

    void add1(void const* functor, void const* listener, void const* a1) {
        detail::add_filtered(m_map1.filters(), detail::key_of(static_cast<T1 const*>(a1)),
                             detail::shape_of<F1>(functor), listener, {a1},
                             joining(375, 375, "add1", 463, "add1_to_map"));
    }
    void add2(void const* functor, void const* listener, void const* a2) {
        detail::add_filtered(m_map2.filters(), detail::key_of(static_cast<T2 const*>(a2)),
                             detail::shape_of<F2>(functor), listener, {a2},
                             joining(383, 383, "add2", 479, "add2_to_map"));
    }
    void add3(void const* functor, void const* listener, void const* a3) {
        detail::add_filtered(m_map3.filters(), detail::key_of(static_cast<T3 const*>(a3)),
                             detail::shape_of<F3>(functor), listener, {a3},
                             joining(391, 391, "add3", 495, "add3_to_map"));
    }
    void add12(void const* functor, void const* listener, void const* a1, void const* a2) {
        pair<T1, T2> const lookup = detail::pair_at<T1, T2>(a1, a2);
        detail::add_filtered(m_map12.filters(), detail::key_of(&lookup),
                             detail::shape_of<F12>(functor), listener, {a1, a2},
                             joining(399, 399, "add12", 511, "add12_to_map"));
    }
    void add13(void const* functor, void const* listener, void const* a1, void const* a3) {
        pair<T1, T3> const lookup = detail::pair_at<T1, T3>(a1, a3);
        detail::add_filtered(m_map13.filters(), detail::key_of(&lookup),
                             detail::shape_of<F13>(functor), listener, {a1, a3},
                             joining(410, 410, "add13", 527, "add13_to_map"));
    }
    void add23(void const* functor, void const* listener, void const* a2, void const* a3) {
        pair<T2, T3> const lookup = detail::pair_at<T2, T3>(a2, a3);
        detail::add_filtered(m_map23.filters(), detail::key_of(&lookup),
                             detail::shape_of<F23>(functor), listener, {a2, a3},
                             joining(421, 421, "add23", 543, "add23_to_map"));
    }
    void add123(void const* functor, void const* listener, void const* a1, void const* a2,
                void const* a3) {
        pair<T1, T2> const first = detail::pair_at<T1, T2>(a1, a2);
        key123 const lookup(&first, static_cast<T3 const*>(a3));
        detail::add_filtered(m_map123.filters(), detail::key_of(&lookup),
                             detail::shape_of<F123>(functor), listener, {a1, a2, a3},
                             joining(433, 434, "add123", 559, "add123_to_map"));
    }

    void leave_from_map(void const* listener, map_type& map) {
        detail::leave_checked(map, listener, at(575, "leave_from_map"));
    }
    void leave(void const* listener) {
        detail::are_given(at(266, "leave"), {listener});
        leave_from_map(listener, m_map);
    }
    void leave1(void const* listener, void const* a1) {
        if (detail::is_leave_given(at(272, "leave1"), at(273, "leave1"), listener, {a1})) {
            m_map1.leave(detail::value_of<T1>(a1), listener, at(586, "leave1_from_map"));
        }
    }
    void leave2(void const* listener, void const* a2) {
        if (detail::is_leave_given(at(285, "leave2"), at(286, "leave2"), listener, {a2})) {
            m_map2.leave(detail::value_of<T2>(a2), listener, at(597, "leave2_from_map"));
        }
    }
    void leave3(void const* listener, void const* a3) {
        if (detail::is_leave_given(at(298, "leave3"), at(299, "leave3"), listener, {a3})) {
            m_map3.leave(detail::value_of<T3>(a3), listener, at(608, "leave3_from_map"));
        }
    }
    void leave12(void const* listener, void const* a1, void const* a2) {
        if (detail::is_leave_given(at(311, "leave12"), at(311, "leave12"), listener, {a1, a2})) {
            m_map12.leave(detail::pair_at<T1, T2>(a1, a2), listener, at(619, "leave12_from_map"));
        }
    }
    void leave13(void const* listener, void const* a1, void const* a3) {
        if (detail::is_leave_given(at(325, "leave13"), at(325, "leave13"), listener, {a1, a3})) {
            m_map13.leave(detail::pair_at<T1, T3>(a1, a3), listener, at(630, "leave13_from_map"));
        }
    }
    void leave23(void const* listener, void const* a2, void const* a3) {
        if (detail::is_leave_given(at(339, "leave23"), at(339, "leave23"), listener, {a2, a3})) {
            m_map23.leave(detail::pair_at<T2, T3>(a2, a3), listener, at(641, "leave23_from_map"));
        }
    }
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) {
        if (detail::is_leave_given(at(353, "leave123"), at(353, "leave123"), listener,
                                   {a1, a2, a3})) {
            pair<T1, T2> const first = detail::pair_at<T1, T2>(a1, a2);
            m_map123.leave(key123(&first, static_cast<T3 const*>(a3)), listener,
                           at(652, "leave123_from_map"));
        }
    }

    // Notifies, on `way`, the maps whose filters the arguments match, in notification
    // order; each map's functors receive the arguments its filter leaves open.
    void notify_matching(detail::road const& way, T1 const& a1, T2 const& a2, T3 const& a3) {
        arguments const given{&a1, &a2, &a3};
        detail::travel(way, m_map, {&call_all, &given});
        detail::travel(way, m_map1.find_listeners(a1), {&call_1, &given});
        detail::travel(way, m_map2.find_listeners(a2), {&call_2, &given});
        detail::travel(way, m_map3.find_listeners(a3), {&call_3, &given});
        pair<T1, T2> const key12(&a1, &a2);
        detail::travel(way, m_map12.find_listeners(key12), {&call_12, &given});
        detail::travel(way, m_map13.find_listeners(pair<T1, T3>(&a1, &a3)), {&call_13, &given});
        detail::travel(way, m_map23.find_listeners(pair<T2, T3>(&a2, &a3)), {&call_23, &given});
        detail::travel(way, m_map123.find_listeners(key123(&key12, &a3)), {&call_123, &given});
    }

    map_type m_map;
    detail::filter_map<T1, detail::functor> m_map1;
    detail::filter_map<T2, detail::functor> m_map2;
    detail::filter_map<T3, detail::functor> m_map3;
    detail::filter_map<pair<T1, T2>, detail::functor> m_map12;
    detail::filter_map<pair<T1, T3>, detail::functor> m_map13;
    detail::filter_map<pair<T2, T3>, detail::functor> m_map23;
    detail::filter_map<key123, detail::functor> m_map123;

private:
    struct arguments {
        T1 const* a1;
        T2 const* a2;
        T3 const* a3;
    };

    static constexpr detail::trace_point at(int line, char const* function) {
        return ternary_event::at(line, function);
    }
    static constexpr detail::join_points joining(int line, int value_line, char const* function,
                                                 int step_line, char const* step) {
        return {at(line, function), at(value_line, function), at(step_line, step),
                at(step_line + 1, step)};
    }

    static arguments const& unpack(void const* given) {
        return *static_cast<arguments const*>(given);
    }
    static void call_all(detail::functor const& functor, void const* given) {
        auto const& a = unpack(given);
        static_cast<F const&>(functor).call(*a.a1, *a.a2, *a.a3);
    }
    static void call_1(detail::functor const& functor, void const* given) {
        static_cast<F1 const&>(functor).call(*unpack(given).a2, *unpack(given).a3);
    }
    static void call_2(detail::functor const& functor, void const* given) {
        static_cast<F2 const&>(functor).call(*unpack(given).a1, *unpack(given).a3);
    }
    static void call_3(detail::functor const& functor, void const* given) {
        static_cast<F3 const&>(functor).call(*unpack(given).a1, *unpack(given).a2);
    }
    static void call_12(detail::functor const& functor, void const* given) {
        static_cast<F12 const&>(functor).call(*unpack(given).a3);
    }
    static void call_13(detail::functor const& functor, void const* given) {
        static_cast<F13 const&>(functor).call(*unpack(given).a2);
    }
    static void call_23(detail::functor const& functor, void const* given) {
        static_cast<F23 const&>(functor).call(*unpack(given).a1);
    }
    static void call_123(detail::functor const& functor, void const*) {
        static_cast<F123 const&>(functor).call();
    }
};

}  // namespace events
