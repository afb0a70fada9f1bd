#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include <events/argument.h>
#include <events/base_event.h>
#include <events/base_wrapper.h>
#include <events/binary_event.h>
#include <events/listener_store.h>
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

// Adds the properties "argument_1", "argument_2", ... over the held arguments.
template <typename... A>
void add_argument_properties(base_event& event, argument<A>&... held) {
    int number = 0;
    (add_argument_property(event, "argument_" + std::to_string(++number), held), ...);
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

// The part every typed wrapper shares: the serializer listeners, which receive the
// event serialized, unfiltered or filtered on any of the three arguments. The store
// belongs to the deriving wrapper, which outlives this part.
class wrapper_with_serializers : public base_wrapper {
public:
    wrapper_with_serializers(std::int32_t number_of_arguments, std::string const& name,
                             serializer_store& serializers);

    void leave_all(void const* listener) override;
    void leave_from_serialize(void const* listener) override;
    void leave1_from_serialize(void const* listener, void const* a1) override;
    void leave2_from_serialize(void const* listener, void const* a2) override;
    void leave3_from_serialize(void const* listener, void const* a3) override;
    void leave12_from_serialize(void const* listener, void const* a1, void const* a2) override;
    void leave13_from_serialize(void const* listener, void const* a1, void const* a3) override;
    void leave23_from_serialize(void const* listener, void const* a2, void const* a3) override;
    void leave123_from_serialize(void const* listener, void const* a1, void const* a2,
                                 void const* a3) override;
    void join_helper_for_serialize(void const* functor, void const* listener) override;
    void join1_helper_for_serialize(void const* functor, void const* listener,
                                    void const* a1) override;
    void join2_helper_for_serialize(void const* functor, void const* listener,
                                    void const* a2) override;
    void join3_helper_for_serialize(void const* functor, void const* listener,
                                    void const* a3) override;
    void join12_helper_for_serialize(void const* functor, void const* listener, void const* a1,
                                     void const* a2) override;
    void join13_helper_for_serialize(void const* functor, void const* listener, void const* a1,
                                     void const* a3) override;
    void join23_helper_for_serialize(void const* functor, void const* listener, void const* a2,
                                     void const* a3) override;
    void join123_helper_for_serialize(void const* functor, void const* listener, void const* a1,
                                      void const* a2, void const* a3) override;

protected:
    ~wrapper_with_serializers();

    std::int32_t serializer_joins() const;

private:
    serializer_store& m_serializers;
};

// The typed part of a three-argument wrapper: every filter of its store.
class ternary_wrapper : public wrapper_with_serializers {
public:
    ternary_wrapper(std::string const& name, ternary_store& typed, serializer_store& serializers);

    // The unfiltered typed listener only; its filtered joins stay.
    void leave(void const* listener) override;
    void leave1(void const* listener, void const* a1) override;
    void leave2(void const* listener, void const* a2) override;
    void leave3(void const* listener, void const* a3) override;
    void leave12(void const* listener, void const* a1, void const* a2) override;
    void leave13(void const* listener, void const* a1, void const* a3) override;
    void leave23(void const* listener, void const* a2, void const* a3) override;
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) override;
    std::int32_t get_number_of_joins() const override;
    void join_helper(void const* functor, void const* listener) override;
    void join1_helper(void const* functor, void const* listener, void const* a1) override;
    void join2_helper(void const* functor, void const* listener, void const* a2) override;
    void join3_helper(void const* functor, void const* listener, void const* a3) override;
    void join12_helper(void const* functor, void const* listener, void const* a1,
                       void const* a2) override;
    void join13_helper(void const* functor, void const* listener, void const* a1,
                       void const* a3) override;
    void join23_helper(void const* functor, void const* listener, void const* a2,
                       void const* a3) override;
    void join123_helper(void const* functor, void const* listener, void const* a1, void const* a2,
                        void const* a3) override;

protected:
    ~ternary_wrapper();

private:
    ternary_store& m_typed;
};

// The typed part of a two-argument wrapper: its store has the filters on 1, 2 and
// 12; the forms that filter on a third argument record their entry and free the
// functor. Its serializer store takes every filter, though a two-argument event
// never notifies those on a third.
class binary_wrapper : public wrapper_with_serializers {
public:
    binary_wrapper(std::string const& name, binary_store& typed, serializer_store& serializers);

    void leave(void const* listener) override;
    void leave1(void const* listener, void const* a1) override;
    void leave2(void const* listener, void const* a2) override;
    void leave3(void const* listener, void const* a3) override;
    void leave12(void const* listener, void const* a1, void const* a2) override;
    void leave13(void const* listener, void const* a1, void const* a3) override;
    void leave23(void const* listener, void const* a2, void const* a3) override;
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) override;
    std::int32_t get_number_of_joins() const override;
    void join_helper(void const* functor, void const* listener) override;
    void join1_helper(void const* functor, void const* listener, void const* a1) override;
    void join2_helper(void const* functor, void const* listener, void const* a2) override;
    void join3_helper(void const* functor, void const* listener, void const* a3) override;
    void join12_helper(void const* functor, void const* listener, void const* a1,
                       void const* a2) override;
    void join13_helper(void const* functor, void const* listener, void const* a1,
                       void const* a3) override;
    void join23_helper(void const* functor, void const* listener, void const* a2,
                       void const* a3) override;
    void join123_helper(void const* functor, void const* listener, void const* a1, void const* a2,
                        void const* a3) override;

protected:
    ~binary_wrapper();

private:
    binary_store& m_typed;
};

// The two stores of a wrapper of the event class E. A wrapper derives from it
// before its operations' part, so the stores are made before that part refers to
// them and go after it.
template <typename E>
struct stores_of {
    // A new event of class E over these stores, which gets its argument properties
    // from `add` on first use.
    base_event* make_event(std::string const& name, bool copy,
                           base_event::argument_properties add) {
        auto* const event = new E(name, copy, &m_template_listeners, &m_serializer_listeners);
        event->add_argument_properties_on_first_use(add);
        return event;
    }

    typename E::typed_listeners m_template_listeners;
    typename E::serializer_listeners m_serializer_listeners;
};

}  // namespace detail

// The wrapper of a three-argument event: it makes the events, with the properties
// "argument_1" to "argument_3" (added on first use); its operations are
// detail::ternary_wrapper's.
template <typename A1, typename A2, typename A3>
class wrapper<ternary_event<A1, A2, A3>> : private detail::stores_of<ternary_event<A1, A2, A3>>,
                                           public detail::ternary_wrapper {
public:
    using event_type = ternary_event<A1, A2, A3>;

    explicit wrapper(std::string const& name)
        : detail::ternary_wrapper(name, this->m_template_listeners, this->m_serializer_listeners) {}
    virtual ~wrapper() = default;

    base_event* create_event(std::string const& name, bool copy) override {
        return this->make_event(name, copy, &add_argument_properties);
    }

private:
    static void add_argument_properties(protocol::serializer& made) {
        auto& event = static_cast<event_type&>(made);
        detail::add_argument_properties(event, event.m_argument_1, event.m_argument_2,
                                        event.m_argument_3);
    }
};

// The wrapper of a two-argument event: it makes the events, with the properties
// "argument_1" and "argument_2" (added on first use); its operations are
// detail::binary_wrapper's.
template <typename A1, typename A2>
class wrapper<binary_event<A1, A2>> : private detail::stores_of<binary_event<A1, A2>>,
                                      public detail::binary_wrapper {
public:
    using event_type = binary_event<A1, A2>;

    explicit wrapper(std::string const& name)
        : detail::binary_wrapper(name, this->m_template_listeners, this->m_serializer_listeners) {}
    virtual ~wrapper() = default;

    base_event* create_event(std::string const& name, bool copy) override {
        return this->make_event(name, copy, &add_argument_properties);
    }

private:
    static void add_argument_properties(protocol::serializer& made) {
        auto& event = static_cast<event_type&>(made);
        detail::add_argument_properties(event, event.m_argument_1, event.m_argument_2);
    }
};

}  // namespace events
