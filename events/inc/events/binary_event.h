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

    void notify(void const* listener) override {
        if (listener == nullptr) {
            detail::record(at(100, "notify"));
            detail::record(at(668, "run_listener"));
            return;
        }
        visit_every_map(detail::calling_only(listener));
    }

    // Passes over `skipped` when it is set.
    void notify_with_skiping(void const* skipped) { visit_every_map(detail::walking(skipped)); }

private:
    // The wrappers register the argument properties over the arguments themselves.
    template <typename E>
    friend class wrapper;
    template <typename E>
    friend class detail::wrapper_with_blocks;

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
            m_template_listeners->notify_matching(way, a1, a2);
        }
        if (m_serializer_listeners != nullptr) {
            void* const* const no_third = nullptr;
            m_serializer_listeners->notify_matching(*this, way, a1, &a2, no_third);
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
    using map_type = detail::typed_map;

    void add_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F>(map, functor, listener, at(388, "add_to_map"));
    }
    void add1_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F1>(map, functor, listener, at(404, "add1_to_map"));
    }
    void add2_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F2>(map, functor, listener, at(420, "add2_to_map"));
    }
    void add12_to_map(void const* functor, void const* listener, map_type& map) {
        detail::add_shaped<F12>(map, functor, listener, at(436, "add12_to_map"));
    }

    void add1(void const* functor, void const* listener, void const* a1) {
        detail::add_filtered(m_map1.filters(), detail::key_of(static_cast<T1 const*>(a1)),
                             detail::shape_of<F1>(functor), listener, {a1},
                             joining(354, "add1", 404, "add1_to_map"));
    }
    void add2(void const* functor, void const* listener, void const* a2) {
        detail::add_filtered(m_map2.filters(), detail::key_of(static_cast<T2 const*>(a2)),
                             detail::shape_of<F2>(functor), listener, {a2},
                             joining(362, "add2", 420, "add2_to_map"));
    }
    void add12(void const* functor, void const* listener, void const* a1, void const* a2) {
        pair<T1, T2> const lookup = detail::pair_at<T1, T2>(a1, a2);
        detail::add_filtered(m_map12.filters(), detail::key_of(&lookup),
                             detail::shape_of<F12>(functor), listener, {a1, a2},
                             joining(370, "add12", 436, "add12_to_map"));
    }

    void leave_from_map(void const* listener, map_type& map) {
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
            m_map12.leave(detail::pair_at<T1, T2>(a1, a2), listener, at(485, "leave12_from_map"));
        }
    }

    // Notifies, on `way`, the maps whose filters the arguments match, in notification
    // order (all, 1, 2, 12).
    void notify_matching(detail::road const& way, T1 const& a1, T2 const& a2) {
        arguments const given{&a1, &a2};
        detail::travel(way, m_map, {&call_all, &given});
        detail::travel(way, m_map1.find_listeners(a1), {&call_1, &given});
        detail::travel(way, m_map2.find_listeners(a2), {&call_2, &given});
        detail::travel(way, m_map12.find_listeners(pair<T1, T2>(&a1, &a2)), {&call_12, &given});
    }

    map_type m_map;
    detail::filter_map<T1, detail::functor> m_map1;
    detail::filter_map<T2, detail::functor> m_map2;
    detail::filter_map<pair<T1, T2>, detail::functor> m_map12;

private:
    struct arguments {
        T1 const* a1;
        T2 const* a2;
    };

    static constexpr detail::trace_point at(int line, char const* function) {
        return binary_event::at(line, function);
    }
    static constexpr detail::join_points joining(int line, char const* function, int step_line,
                                                 char const* step) {
        return {at(line, function), at(line, function), at(step_line, step),
                at(step_line + 1, step)};
    }

    static arguments const& unpack(void const* given) {
        return *static_cast<arguments const*>(given);
    }
    static void call_all(detail::functor const& functor, void const* given) {
        static_cast<F const&>(functor).call(*unpack(given).a1, *unpack(given).a2);
    }
    static void call_1(detail::functor const& functor, void const* given) {
        static_cast<F1 const&>(functor).call(*unpack(given).a2);
    }
    static void call_2(detail::functor const& functor, void const* given) {
        static_cast<F2 const&>(functor).call(*unpack(given).a1);
    }
    static void call_12(detail::functor const& functor, void const*) {
        static_cast<F12 const&>(functor).call();
    }
};

}  // namespace events
