#pragma once

#include <string>

#include <events/argument.h>
#include <events/base_event.h>
#include <events/listener_store.h>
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
    using typed_listeners = template_listeners;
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
            m_template_listeners->notify_matching(way, &a1);
        }
        if (m_serializer_listeners != nullptr) {
            m_serializer_listeners->notify_matching(*this, way, &a1, nullptr, nullptr);
        }
    }

    detail::argument<A1> m_argument;
    template_listeners* m_template_listeners;
    serializer_listeners* m_serializer_listeners;
};

namespace detail {

// The functor shapes of a one-argument store: the argument for the unfiltered map,
// nothing for the map of its filter.
template <typename T1>
struct unary_shapes {
    using F = globals::functional::unary<T1>;
    using F1 = globals::functional::generator;

    static void call_all(functor const& called, void const* given) {
        static_cast<F const&>(called).call(argument_at<T1>(given, 0));
    }
    static void call_1(functor const& called, void const*) {
        static_cast<F1 const&>(called).call();
    }

    static constexpr shape_table table{{&take_as<F>, &take_as<F1>}, {&call_all, &call_1}};
};

}  // namespace detail

// The typed listeners of one one-argument wrapper: unfiltered, or filtered on the
// argument, kept by detail::unary_store over the shapes of A1.
template <typename A1>
class unary_event<A1>::template_listeners : public detail::unary_store {
    using shapes = detail::unary_shapes<A1>;

public:
    using F = typename shapes::F;
    using F1 = typename shapes::F1;

    template_listeners() : detail::unary_store(detail::key_type_of<A1>, shapes::table) {}
};

}  // namespace events
