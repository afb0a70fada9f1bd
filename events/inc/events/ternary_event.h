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
          m_argument_1(copy),
          m_argument_2(copy),
          m_argument_3(copy),
          m_template_listeners(typed),
          m_serializer_listeners(serializers) {}
    ~ternary_event() override = default;

    void set_argument_1(A1 const& value) { m_argument_1.set(value, at(103, "set_argument_1")); }
    void set_argument_2(A2 const& value) { m_argument_2.set(value, at(138, "set_argument_2")); }
    void set_argument_3(A3 const& value) { m_argument_3.set(value, at(173, "set_argument_3")); }
    A1 const& get_argument_1() const { return m_argument_1.get(at(95, "get_argument_1")); }
    A2 const& get_argument_2() const { return m_argument_2.get(at(130, "get_argument_2")); }
    A3 const& get_argument_3() const { return m_argument_3.get(at(165, "get_argument_3")); }

    void set_argument_1_with_void_pointer(void const* value) override {
        m_argument_1.set(value, at(113, "set_argument_1_with_void_pointer"),
                         at(115, "set_argument_1_with_void_pointer"));
    }
    void set_argument_2_with_void_pointer(void const* value) override {
        m_argument_2.set(value, at(148, "set_argument_2_with_void_pointer"),
                         at(150, "set_argument_2_with_void_pointer"));
    }
    void set_argument_3_with_void_pointer(void const* value) override {
        m_argument_3.set(value, at(183, "set_argument_3_with_void_pointer"),
                         at(185, "set_argument_3_with_void_pointer"));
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
        visit_serializers(at(815, "notify_serializer_listeners"), serializer_walking(nullptr));
    }
    void notify_serializer_listeners_with_skiping() {
        visit_serializers(std::nullopt, serializer_walking(m_skip_listener));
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
        visit_serializers(std::nullopt, serializer_calling_only(listener));
    }

private:
    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{"events/inc/events/ternary_event", line, function};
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

    // Runs `run` over every typed map that the arguments match; a missing block is
    // recorded at `no_block`, when given.
    template <typename Run>
    void visit_typed(std::optional<detail::trace_point> const& no_block, Run const& run) {
        if (m_template_listeners == nullptr) {
            if (no_block) {
                detail::record(*no_block);
            }
        } else if (has_arguments()) {
            m_template_listeners->visit_matching(get_argument_1(), get_argument_2(),
                                                 get_argument_3(), run);
        }
    }

    template <typename Run>
    void visit_serializers(std::optional<detail::trace_point> const& no_block, Run const& run) {
        if (m_serializer_listeners == nullptr) {
            if (no_block) {
                detail::record(*no_block);
            }
        } else if (has_arguments()) {
            m_serializer_listeners->visit_matching(get_argument_1(), &get_argument_2(),
                                                   &get_argument_3(), run);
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
// entries carry this file's lines.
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

    void add_to_map(void const* functor, void const* listener, detail::listener_map<F>& map) {
        detail::add_checked(map, functor, listener, at(447, "add_to_map"), at(448, "add_to_map"));
    }
    void add1_to_map(void const* functor, void const* listener, detail::listener_map<F1>& map) {
        detail::add_checked(map, functor, listener, at(463, "add1_to_map"), at(464, "add1_to_map"));
    }
    void add2_to_map(void const* functor, void const* listener, detail::listener_map<F2>& map) {
        detail::add_checked(map, functor, listener, at(479, "add2_to_map"), at(480, "add2_to_map"));
    }
    void add3_to_map(void const* functor, void const* listener, detail::listener_map<F3>& map) {
        detail::add_checked(map, functor, listener, at(495, "add3_to_map"), at(496, "add3_to_map"));
    }
    void add12_to_map(void const* functor, void const* listener, detail::listener_map<F12>& map) {
        detail::add_checked(map, functor, listener, at(511, "add12_to_map"),
                            at(512, "add12_to_map"));
    }
    void add13_to_map(void const* functor, void const* listener, detail::listener_map<F13>& map) {
        detail::add_checked(map, functor, listener, at(527, "add13_to_map"),
                            at(528, "add13_to_map"));
    }
    void add23_to_map(void const* functor, void const* listener, detail::listener_map<F23>& map) {
        detail::add_checked(map, functor, listener, at(543, "add23_to_map"),
                            at(544, "add23_to_map"));
    }
    void add123_to_map(void const* functor, void const* listener, detail::listener_map<F123>& map) {
        detail::add_checked(map, functor, listener, at(559, "add123_to_map"),
                            at(560, "add123_to_map"));
    }

    void add1(void const* functor, void const* listener, void const* a1) {
        if (detail::is_join_given<F1>(at(375, "add1"), at(375, "add1"), functor, listener, {a1})) {
            add1_to_map(functor, listener, m_map1.listeners_of(detail::value_of<T1>(a1)));
        }
    }
    void add2(void const* functor, void const* listener, void const* a2) {
        if (detail::is_join_given<F2>(at(383, "add2"), at(383, "add2"), functor, listener, {a2})) {
            add2_to_map(functor, listener, m_map2.listeners_of(detail::value_of<T2>(a2)));
        }
    }
    void add3(void const* functor, void const* listener, void const* a3) {
        if (detail::is_join_given<F3>(at(391, "add3"), at(391, "add3"), functor, listener, {a3})) {
            add3_to_map(functor, listener, m_map3.listeners_of(detail::value_of<T3>(a3)));
        }
    }
    void add12(void const* functor, void const* listener, void const* a1, void const* a2) {
        if (detail::is_join_given<F12>(at(399, "add12"), at(399, "add12"), functor, listener,
                                       {a1, a2})) {
            add12_to_map(functor, listener,
                         m_map12.listeners_of(detail::stored_key<T1, T2>(a1, a2)));
        }
    }
    void add13(void const* functor, void const* listener, void const* a1, void const* a3) {
        if (detail::is_join_given<F13>(at(410, "add13"), at(410, "add13"), functor, listener,
                                       {a1, a3})) {
            add13_to_map(functor, listener,
                         m_map13.listeners_of(detail::stored_key<T1, T3>(a1, a3)));
        }
    }
    void add23(void const* functor, void const* listener, void const* a2, void const* a3) {
        if (detail::is_join_given<F23>(at(421, "add23"), at(421, "add23"), functor, listener,
                                       {a2, a3})) {
            add23_to_map(functor, listener,
                         m_map23.listeners_of(detail::stored_key<T2, T3>(a2, a3)));
        }
    }
    void add123(void const* functor, void const* listener, void const* a1, void const* a2,
                void const* a3) {
        if (!detail::is_join_given<F123>(at(433, "add123"), at(434, "add123"), functor, listener,
                                         {a1, a2, a3})) {
            return;
        }
        key123 const stored(detail::stored_key<T1, T2>(a1, a2), detail::value_of<T3>(a3));
        add123_to_map(functor, listener, m_map123.listeners_of(stored));
    }

    void leave_from_map(void const* listener, detail::listener_map<F>& map) {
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
            m_map12.leave(detail::lookup_key<T1, T2>(a1, a2), listener,
                          at(619, "leave12_from_map"));
        }
    }
    void leave13(void const* listener, void const* a1, void const* a3) {
        if (detail::is_leave_given(at(325, "leave13"), at(325, "leave13"), listener, {a1, a3})) {
            m_map13.leave(detail::lookup_key<T1, T3>(a1, a3), listener,
                          at(630, "leave13_from_map"));
        }
    }
    void leave23(void const* listener, void const* a2, void const* a3) {
        if (detail::is_leave_given(at(339, "leave23"), at(339, "leave23"), listener, {a2, a3})) {
            m_map23.leave(detail::lookup_key<T2, T3>(a2, a3), listener,
                          at(641, "leave23_from_map"));
        }
    }
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) {
        if (detail::is_leave_given(at(353, "leave123"), at(353, "leave123"), listener,
                                   {a1, a2, a3})) {
            pair<T1, T2> const first = detail::lookup_key<T1, T2>(a1, a2);
            m_map123.leave(key123(&first, static_cast<T3 const*>(a3)), listener,
                           at(652, "leave123_from_map"));
        }
    }

    // The maps whose filters the arguments match, in notification order, each with
    // the call of its functors: run(map, call).
    template <typename Run>
    void visit_matching(T1 const& a1, T2 const& a2, T3 const& a3, Run const& run) {
        run(m_map, [&](F const& functor) { functor.call(a1, a2, a3); });
        if (auto* const map = m_map1.find_listeners(a1)) {
            run(*map, [&](F1 const& functor) { functor.call(a2, a3); });
        }
        if (auto* const map = m_map2.find_listeners(a2)) {
            run(*map, [&](F2 const& functor) { functor.call(a1, a3); });
        }
        if (auto* const map = m_map3.find_listeners(a3)) {
            run(*map, [&](F3 const& functor) { functor.call(a1, a2); });
        }
        pair<T1, T2> const key12(&a1, &a2);
        if (auto* const map = m_map12.find_listeners(key12)) {
            run(*map, [&](F12 const& functor) { functor.call(a3); });
        }
        if (auto* const map = m_map13.find_listeners(pair<T1, T3>(&a1, &a3))) {
            run(*map, [&](F13 const& functor) { functor.call(a2); });
        }
        if (auto* const map = m_map23.find_listeners(pair<T2, T3>(&a2, &a3))) {
            run(*map, [&](F23 const& functor) { functor.call(a1); });
        }
        if (auto* const map = m_map123.find_listeners(key123(&key12, &a3))) {
            run(*map, [](F123 const& functor) { functor.call(); });
        }
    }

    detail::listener_map<F> m_map;
    detail::filter_map<T1, F1> m_map1;
    detail::filter_map<T2, F2> m_map2;
    detail::filter_map<T3, F3> m_map3;
    detail::filter_map<pair<T1, T2>, F12> m_map12;
    detail::filter_map<pair<T1, T3>, F13> m_map13;
    detail::filter_map<pair<T2, T3>, F23> m_map23;
    detail::filter_map<key123, F123> m_map123;

private:
    static constexpr detail::trace_point at(int line, char const* function) {
        return ternary_event::at(line, function);
    }
};

}  // namespace events
