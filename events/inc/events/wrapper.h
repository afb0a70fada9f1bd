#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

#include <events/base_event.h>
#include <events/base_wrapper.h>
#include <events/argument.h>
#include <events/binary_event.h>
#include <events/ternary_event.h>
#include <globals/functional.h>
#include <protocol/property_method.h>

namespace events {

// The wrapper of the event class E, made by the library that registers a name; it
// casts the type-erased pointers of base_wrapper back to E's argument types without
// a check, so every caller passes values of the registered types. Specialised per
// event shape: here the two- and three-argument events; the events library adds the
// argument-less and the one-argument ones.
template <typename E>
class wrapper;

namespace detail {

template <typename T, typename = void>
struct has_finder : std::false_type {};
template <typename T>
struct has_finder<T, std::void_t<typename std::remove_cv_t<std::remove_pointer_t<T>>::finder>>
    : std::true_type {};

// An argument travels as a property when a field property could hold it: a plain
// value, a record, or a reference to an object that has a finder. Others (void*,
// objects without an identity) are passed to listeners but not serialized.
template <typename A>
constexpr bool is_argument_property = protocol::detail::tag_of<A>() != protocol::property::max_type
                                      && (!std::is_pointer_v<A> || has_finder<A>::value);

// Registers the argument as the method property `name` of the new event, over the
// argument's accessors, which are the event's. The property is the same class for
// every event with an argument of type A.
template <typename A>
void add_argument_property(base_event& event, std::string const& name, argument<A>& held) {
    if constexpr (is_argument_property<A>) {
        event.create_property(name, new protocol::property_method<argument<A>, A>(
                                        protocol::detail::tag_of<A>(), name, &held,
                                        &argument<A>::get, &argument<A>::set, false));
    }
}

// The properties of the plain argument types that most events share are built once,
// in the events library; a library that registers events of other argument types
// builds those where it instantiates its event shapes.
extern template void add_argument_property(base_event&, std::string const&, argument<bool>&);
extern template void add_argument_property(base_event&, std::string const&, argument<int>&);
extern template void add_argument_property(base_event&, std::string const&, argument<unsigned>&);
extern template void add_argument_property(base_event&, std::string const&, argument<std::string>&);
extern template void add_argument_property(base_event&, std::string const&,
                                           argument<globals::byte_array>&);

// Number of top-level entries of maps of the given sizes: listeners of an
// unfiltered map, filter keys of a filtered one. Queued changes are not counted.
inline std::int32_t count_entries(std::initializer_list<std::size_t> sizes) {
    std::size_t entries = 0;
    for (std::size_t const size : sizes) {
        entries += size;
    }
    return static_cast<std::int32_t>(entries);
}

constexpr char const* binary_event_file = "events/inc/events/binary_event";

// The part every typed wrapper shares: the serializer listeners, which receive the
// event serialized, unfiltered or filtered on any of the three arguments. The
// typed block and the event class are the deriving wrapper's.
template <typename SerializerBlock>
class wrapper_with_serializers : public base_wrapper {
public:
    using base_wrapper::base_wrapper;

    void leave_all(void const*) override {}

    void leave_from_serialize(void const* listener) override {
        m_serializer_listeners.leave(listener);
    }
    void leave1_from_serialize(void const* listener, void const* a1) override {
        m_serializer_listeners.leave1(listener, a1);
    }
    void leave2_from_serialize(void const* listener, void const* a2) override {
        m_serializer_listeners.leave2(listener, a2);
    }
    void leave3_from_serialize(void const* listener, void const* a3) override {
        m_serializer_listeners.leave3(listener, a3);
    }
    void leave12_from_serialize(void const* listener, void const* a1, void const* a2) override {
        m_serializer_listeners.leave12(listener, a1, a2);
    }
    void leave13_from_serialize(void const* listener, void const* a1, void const* a3) override {
        m_serializer_listeners.leave13(listener, a1, a3);
    }
    void leave23_from_serialize(void const* listener, void const* a2, void const* a3) override {
        m_serializer_listeners.leave23(listener, a2, a3);
    }
    void leave123_from_serialize(void const* listener, void const* a1, void const* a2,
                                 void const* a3) override {
        m_serializer_listeners.leave123(listener, a1, a2, a3);
    }

    void join_helper_for_serialize(void const* functor, void const* listener) override {
        m_serializer_listeners.add_to_map(functor, listener, m_serializer_listeners.m_map);
    }
    void join1_helper_for_serialize(void const* functor, void const* listener,
                                    void const* a1) override {
        m_serializer_listeners.add1(functor, listener, a1);
    }
    void join2_helper_for_serialize(void const* functor, void const* listener,
                                    void const* a2) override {
        m_serializer_listeners.add2(functor, listener, a2);
    }
    void join3_helper_for_serialize(void const* functor, void const* listener,
                                    void const* a3) override {
        m_serializer_listeners.add3(functor, listener, a3);
    }
    void join12_helper_for_serialize(void const* functor, void const* listener, void const* a1,
                                     void const* a2) override {
        m_serializer_listeners.add12(functor, listener, a1, a2);
    }
    void join13_helper_for_serialize(void const* functor, void const* listener, void const* a1,
                                     void const* a3) override {
        m_serializer_listeners.add13(functor, listener, a1, a3);
    }
    void join23_helper_for_serialize(void const* functor, void const* listener, void const* a2,
                                     void const* a3) override {
        m_serializer_listeners.add23(functor, listener, a2, a3);
    }
    void join123_helper_for_serialize(void const* functor, void const* listener, void const* a1,
                                      void const* a2, void const* a3) override {
        m_serializer_listeners.add123(functor, listener, a1, a2, a3);
    }

protected:
    ~wrapper_with_serializers() = default;

    std::int32_t serializer_joins() const {
        auto const& block = m_serializer_listeners;
        return count_entries({block.m_map.size(), block.m_map1.size(), block.m_map2.size(),
                              block.m_map3.size(), block.m_map12.size(), block.m_map13.size(),
                              block.m_map23.size(), block.m_map123.size()});
    }

    SerializerBlock m_serializer_listeners;
};

// The typed part of the two- and three-argument wrappers: the typed block of their
// event class E, its joins and leaves unfiltered and filtered on 1, 2 and 12, and
// the making of events with their first two argument properties.
template <typename E>
class wrapper_with_blocks : public wrapper_with_serializers<typename E::serializer_listeners> {
public:
    wrapper_with_blocks(std::int32_t number_of_arguments, std::string const& name)
        : wrapper_with_serializers<typename E::serializer_listeners>(number_of_arguments, name) {}

    void leave(void const* listener) override { m_template_listeners.leave(listener); }
    void leave1(void const* listener, void const* a1) override {
        m_template_listeners.leave1(listener, a1);
    }
    void leave2(void const* listener, void const* a2) override {
        m_template_listeners.leave2(listener, a2);
    }
    void leave12(void const* listener, void const* a1, void const* a2) override {
        m_template_listeners.leave12(listener, a1, a2);
    }

    void join_helper(void const* functor, void const* listener) override {
        m_template_listeners.add_to_map(functor, listener, m_template_listeners.m_map);
    }
    void join1_helper(void const* functor, void const* listener, void const* a1) override {
        m_template_listeners.add1(functor, listener, a1);
    }
    void join2_helper(void const* functor, void const* listener, void const* a2) override {
        m_template_listeners.add2(functor, listener, a2);
    }
    void join12_helper(void const* functor, void const* listener, void const* a1,
                       void const* a2) override {
        m_template_listeners.add12(functor, listener, a1, a2);
    }

protected:
    ~wrapper_with_blocks() = default;

    // A new event over this wrapper's blocks, with "argument_1" and "argument_2".
    std::unique_ptr<E> make_event(std::string const& name, bool copy) {
        auto event =
            std::make_unique<E>(name, copy, &m_template_listeners, &this->m_serializer_listeners);
        add_argument_property(*event, "argument_1", event->m_argument_1);
        add_argument_property(*event, "argument_2", event->m_argument_2);
        return event;
    }

    typename E::typed_listeners m_template_listeners;
};

}  // namespace detail

// The wrapper of a three-argument event: every filter of the typed block.
template <typename A1, typename A2, typename A3>
class wrapper<ternary_event<A1, A2, A3>>
    : public detail::wrapper_with_blocks<ternary_event<A1, A2, A3>> {
public:
    using event_type = ternary_event<A1, A2, A3>;

    explicit wrapper(std::string const& name) : detail::wrapper_with_blocks<event_type>(3, name) {}
    virtual ~wrapper() = default;

    base_event* create_event(std::string const& name, bool copy) override {
        auto event = this->make_event(name, copy);
        detail::add_argument_property(*event, "argument_3", event->m_argument_3);
        return event.release();
    }

    void leave3(void const* listener, void const* a3) override {
        this->m_template_listeners.leave3(listener, a3);
    }
    void leave13(void const* listener, void const* a1, void const* a3) override {
        this->m_template_listeners.leave13(listener, a1, a3);
    }
    void leave23(void const* listener, void const* a2, void const* a3) override {
        this->m_template_listeners.leave23(listener, a2, a3);
    }
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) override {
        this->m_template_listeners.leave123(listener, a1, a2, a3);
    }

    std::int32_t get_number_of_joins() const override {
        auto const& typed = this->m_template_listeners;
        return detail::count_entries({typed.m_map.size(), typed.m_map1.size(), typed.m_map2.size(),
                                      typed.m_map3.size(), typed.m_map12.size(),
                                      typed.m_map13.size(), typed.m_map23.size(),
                                      typed.m_map123.size()}) +
               this->serializer_joins();
    }

    void join3_helper(void const* functor, void const* listener, void const* a3) override {
        this->m_template_listeners.add3(functor, listener, a3);
    }
    void join13_helper(void const* functor, void const* listener, void const* a1,
                       void const* a3) override {
        this->m_template_listeners.add13(functor, listener, a1, a3);
    }
    void join23_helper(void const* functor, void const* listener, void const* a2,
                       void const* a3) override {
        this->m_template_listeners.add23(functor, listener, a2, a3);
    }
    void join123_helper(void const* functor, void const* listener, void const* a1, void const* a2,
                        void const* a3) override {
        this->m_template_listeners.add123(functor, listener, a1, a2, a3);
    }
};

// The wrapper of a two-argument event: its typed block has the filters on 1, 2 and
// 12; the forms that filter on a third argument are refused. Its serializer block
// takes every filter, though a two-argument event never notifies those on a third.
template <typename A1, typename A2>
class wrapper<binary_event<A1, A2>> : public detail::wrapper_with_blocks<binary_event<A1, A2>> {
public:
    using event_type = binary_event<A1, A2>;

    explicit wrapper(std::string const& name) : detail::wrapper_with_blocks<event_type>(2, name) {}
    virtual ~wrapper() = default;

    base_event* create_event(std::string const& name, bool copy) override {
        return this->make_event(name, copy).release();
    }

    void leave3(void const*, void const*) override { detail::record(at(341, "leave3")); }
    void leave13(void const*, void const*, void const*) override {
        detail::record(at(342, "leave13"));
    }
    void leave23(void const*, void const*, void const*) override {
        detail::record(at(343, "leave23"));
    }
    void leave123(void const*, void const*, void const*, void const*) override {
        detail::record(at(344, "leave123"));
    }

    std::int32_t get_number_of_joins() const override {
        auto const& typed = this->m_template_listeners;
        return detail::count_entries({typed.m_map.size(), typed.m_map1.size(), typed.m_map2.size(),
                                      typed.m_map12.size()}) +
               this->serializer_joins();
    }

    void join3_helper(void const* functor, void const*, void const*) override {
        detail::refuse_join(at(379, "add3"), detail::shape_of<binary<A1, A2>>(functor));
    }
    void join13_helper(void const* functor, void const*, void const*, void const*) override {
        detail::refuse_join(at(380, "add13"), detail::shape_of<unary<A2>>(functor));
    }
    void join23_helper(void const* functor, void const*, void const*, void const*) override {
        detail::refuse_join(at(381, "add23"), detail::shape_of<unary<A1>>(functor));
    }
    void join123_helper(void const* functor, void const*, void const*, void const*,
                        void const*) override {
        detail::refuse_join(at(383, "add123"), detail::shape_of<generator>(functor));
    }

private:
    using generator = globals::functional::generator;
    template <typename A>
    using unary = globals::functional::unary<A>;
    template <typename X, typename Y>
    using binary = globals::functional::binary<X, Y>;

    static constexpr detail::trace_point at(int line, char const* function) {
        return detail::trace_point{detail::binary_event_file, line, function};
    }
};

}  // namespace events
