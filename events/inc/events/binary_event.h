#pragma once

#include <string>

#include <events/argument.h>
#include <events/base_event.h>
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
          m_argument_1(copy),
          m_argument_2(copy),
          m_template_listeners(typed),
          m_serializer_listeners(serializers) {}
    ~binary_event() override = default;

    void set_argument_1(A1 const& value) { m_argument_1.set(value, at(199, "set_argument_1")); }
    void set_argument_2(A2 const& value) { m_argument_2.set(value, at(234, "set_argument_2")); }
    A1 const& get_argument_1() const { return m_argument_1.get(at(191, "get_argument_1")); }
    A2 const& get_argument_2() const { return m_argument_2.get(at(226, "get_argument_2")); }

    void set_argument_1_with_void_pointer(void const* value) override {
        m_argument_1.set(value, at(209, "set_argument_1_with_void_pointer"),
                         at(211, "set_argument_1_with_void_pointer"));
    }
    void set_argument_2_with_void_pointer(void const* value) override {
        m_argument_2.set(value, at(244, "set_argument_2_with_void_pointer"),
                         at(246, "set_argument_2_with_void_pointer"));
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

    void notify(void const* listener) override {
        if (listener == nullptr) {
            detail::record(at(100, "notify"));
            detail::record(at(668, "run_listener"));
            return;
        }
        visit_every_map(detail::calling_only(listener), serializer_calling_only(listener));
    }

    // Passes over `skipped` when it is set.
    void notify_with_skiping(void const* skipped) {
        visit_every_map(detail::walking(skipped), serializer_walking(skipped));
    }

private:
    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{"events/inc/events/binary_event", line, function};
    }

    // Runs the typed step over every typed map that the arguments match, then the
    // serializer step over every serializer map.
    template <typename RunTyped, typename RunSerializer>
    void visit_every_map(RunTyped const& run_typed, RunSerializer const& run_serializer) {
        if (!has_arguments()) {
            return;
        }
        A1 const& a1 = get_argument_1();
        A2 const& a2 = get_argument_2();
        if (m_template_listeners != nullptr) {
            m_template_listeners->visit_matching(a1, a2, run_typed);
        }
        if (m_serializer_listeners != nullptr) {
            void* const* const no_third = nullptr;
            m_serializer_listeners->visit_matching(a1, &a2, no_third, run_serializer);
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

// The typed listeners of one two-argument wrapper: unfiltered (called with both
// arguments), filtered on 1 (called with argument 2), on 2 (with argument 1), or on
// both (called with none).
template <typename A1, typename A2>
template <typename T1, typename T2, typename F>
class binary_event<A1, A2>::template_listeners {
public:
    using F1 = globals::functional::unary<T2>;
    using F2 = globals::functional::unary<T1>;
    using F12 = globals::functional::generator;

    void add_to_map(void const* functor, void const* listener, detail::listener_map<F>& map) {
        detail::add_checked(map, functor, listener, at(388, "add_to_map"), at(389, "add_to_map"));
    }
    void add1_to_map(void const* functor, void const* listener, detail::listener_map<F1>& map) {
        detail::add_checked(map, functor, listener, at(404, "add1_to_map"), at(405, "add1_to_map"));
    }
    void add2_to_map(void const* functor, void const* listener, detail::listener_map<F2>& map) {
        detail::add_checked(map, functor, listener, at(420, "add2_to_map"), at(421, "add2_to_map"));
    }
    void add12_to_map(void const* functor, void const* listener, detail::listener_map<F12>& map) {
        detail::add_checked(map, functor, listener, at(436, "add12_to_map"),
                            at(437, "add12_to_map"));
    }

    void add1(void const* functor, void const* listener, void const* a1) {
        if (detail::is_join_given<F1>(at(354, "add1"), at(354, "add1"), functor, listener, {a1})) {
            add1_to_map(functor, listener, m_map1.listeners_of(detail::value_of<T1>(a1)));
        }
    }
    void add2(void const* functor, void const* listener, void const* a2) {
        if (detail::is_join_given<F2>(at(362, "add2"), at(362, "add2"), functor, listener, {a2})) {
            add2_to_map(functor, listener, m_map2.listeners_of(detail::value_of<T2>(a2)));
        }
    }
    void add12(void const* functor, void const* listener, void const* a1, void const* a2) {
        if (detail::is_join_given<F12>(at(370, "add12"), at(370, "add12"), functor, listener,
                                       {a1, a2})) {
            add12_to_map(functor, listener,
                         m_map12.listeners_of(detail::stored_key<T1, T2>(a1, a2)));
        }
    }

    void leave_from_map(void const* listener, detail::listener_map<F>& map) {
        detail::leave_checked(map, listener, at(452, "leave_from_map"));
    }
    void leave(void const* listener) {
        detail::are_given(at(297, "leave"), {listener});
        leave_from_map(listener, m_map);
    }
    void leave1(void const* listener, void const* a1) {
        if (detail::is_leave_given(at(303, "leave1"), at(304, "leave1"), listener, {a1})) {
            m_map1.leave(detail::value_of<T1>(a1), listener, at(463, "leave1_from_map"));
        }
    }
    void leave2(void const* listener, void const* a2) {
        if (detail::is_leave_given(at(316, "leave2"), at(317, "leave2"), listener, {a2})) {
            m_map2.leave(detail::value_of<T2>(a2), listener, at(474, "leave2_from_map"));
        }
    }
    void leave12(void const* listener, void const* a1, void const* a2) {
        if (detail::is_leave_given(at(329, "leave12"), at(329, "leave12"), listener, {a1, a2})) {
            m_map12.leave(detail::lookup_key<T1, T2>(a1, a2), listener,
                          at(485, "leave12_from_map"));
        }
    }

    // The maps whose filters the arguments match, in notification order (all, 1, 2,
    // 12), each with the call of its functors: run(map, call).
    template <typename Run>
    void visit_matching(T1 const& a1, T2 const& a2, Run const& run) {
        run(m_map, [&](F const& functor) { functor.call(a1, a2); });
        if (auto* const map = m_map1.find_listeners(a1)) {
            run(*map, [&](F1 const& functor) { functor.call(a2); });
        }
        if (auto* const map = m_map2.find_listeners(a2)) {
            run(*map, [&](F2 const& functor) { functor.call(a1); });
        }
        if (auto* const map = m_map12.find_listeners(pair<T1, T2>(&a1, &a2))) {
            run(*map, [](F12 const& functor) { functor.call(); });
        }
    }

    detail::listener_map<F> m_map;
    detail::filter_map<T1, F1> m_map1;
    detail::filter_map<T2, F2> m_map2;
    detail::filter_map<pair<T1, T2>, F12> m_map12;

private:
    static constexpr detail::trace_point at(int line, char const* function) {
        return binary_event::at(line, function);
    }
};

}  // namespace events
