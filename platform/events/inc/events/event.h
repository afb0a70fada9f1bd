/*
 * Fires events that carry no argument and keeps the listeners of argument-less and one-argument
 * events. For the argument-less event, the wrapper holds the listener maps and create_event makes
 * an event that points at them; firing it walks the typed listeners first and the serializer ones
 * after. A join or leave made between creation and firing therefore still counts for that firing,
 * and the wrapper must outlive its events. The one-argument wrapper is split in two: a plain class
 * does the joins and leaves without knowing the argument type, and a thin template over it
 * supplies the stores and makes the events.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <events/base_event.h>
#include <events/unary_event.h>
#include <events/wrapper.h>
#include <globals/functional.h>

namespace events {

// The framework's argument-less event: its listeners are called with nothing, and
// none of them is filtered. It lives for one firing, pointed at its wrapper's block.
class event : public base_event {
public:
    // One wrapper's listeners: typed ones called with nothing, serializer ones with the
    // event serialized.
    struct listener_block {
        // Walked before the serializers. The entries take a globals::functional::generator, which
        // is called with nothing.
        detail::typed_map typed;
        // Walked second. The event is turned into bytes once per firing, and not at all when this
        // map has no listener to call.
        detail::serializer_map serializers;
    };

    // The block is borrowed and not deleted with the event. It may be left null at construction,
    // so both notify forms check it before they reach into it.
    event(std::string const& name, bool copy, listener_block* listeners = nullptr);
    ~event() override;

    // Calls the listeners of both maps, passing over the one set with set_skip_listener.
    void notify() override;
    // Calls one listener instead of walking the maps. If the same key is in both maps, its typed
    // functor runs first and its serializer one second.
    void notify(void const* listener) override;
    // Does nothing, as there is no argument to take over; other is not read, so its type and value
    // do not matter here.
    void copy_arguments(base_event const* other) override;
    // There is no argument to set: refused with globals::exception.
    void set_argument_1_with_void_pointer(void const* argument) override;

private:
    // Not owned: it points into the wrapper that made the event.
    listener_block* m_listeners;
};

// The wrapper of the argument-less event: unfiltered joins only, typed and
// serializer; every filtered form records its entry, and a join frees its functor.
template <>
class wrapper<event> : public base_wrapper {
public:
    explicit wrapper(std::string const& name);
    virtual ~wrapper();

    // The event comes from a plain new, so the caller has to delete it, and before the wrapper
    // goes. Its name is the one given here, not the wrapper's own.
    base_event* create_event(std::string const& name, bool copy) override;
    void leave_all(void const* listener) override;
    // Removes the typed entry only. A listener that also joined with a serializer stays in that
    // map until leave_from_serialize.
    void leave(void const* listener) override;
    // This and the other filtered leaves touch no map: they add a trace entry and return normally,
    // so the caller sees no error.
    void leave1(void const* listener, void const* a1) override;
    void leave2(void const* listener, void const* a2) override;
    void leave3(void const* listener, void const* a3) override;
    void leave12(void const* listener, void const* a1, void const* a2) override;
    void leave13(void const* listener, void const* a1, void const* a3) override;
    void leave23(void const* listener, void const* a2, void const* a3) override;
    void leave123(void const* listener, void const* a1, void const* a2, void const* a3) override;
    void leave_from_serialize(void const* listener) override;
    void leave1_from_serialize(void const* listener, void const* a1) override;
    void leave2_from_serialize(void const* listener, void const* a2) override;
    void leave3_from_serialize(void const* listener, void const* a3) override;
    void leave12_from_serialize(void const* listener, void const* a1, void const* a2) override;
    void leave13_from_serialize(void const* listener, void const* a1, void const* a3) override;
    void leave23_from_serialize(void const* listener, void const* a2, void const* a3) override;
    void leave123_from_serialize(void const* listener, void const* a1, void const* a2,
                                 void const* a3) override;
    // Adds up both maps, so a listener that joined typed and with a serializer counts as 2.
    std::int32_t get_number_of_joins() const override;
    // The functor arrives without its type and is taken to be a globals::functional::generator. A
    // functor of another kind would be called through the wrong type at the next firing.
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
    // Here the functor must be a unary one that takes a globals::byte_array, as it is handed the
    // serialized event.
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

private:
    // Events made by create_event hold the address of this member, so it must stay in place while
    // one of them is alive.
    event::listener_block m_listeners;
};

namespace detail {
// The line is whatever number the caller passes, a label for the trace and not the place of the
// call in the source. The plain wrapper and the one-argument one share the path, so number and
// function tell their entries apart: leave2 is 73 in the first and 128 in the second.
constexpr trace_point in_framework_event(int line, char const* function) {
    return trace_point{"events/inc/events/event", line, function};
}
}  // namespace detail

namespace detail {

// The typed part of a one-argument wrapper: its store has the argument-1 filter;
// the forms that filter on a second or third argument record their entry, and a
// join frees its functor.
class unary_wrapper : public wrapper_with_serializers {
public:
    // Both stores belong to the derived class and are kept by reference, so they must be
    // constructed before this part and destroyed after it.
    unary_wrapper(std::string const& name, unary_store& typed, serializer_store& serializers);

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
    // Protected, so that an object cannot be deleted through a pointer to this class; destruction
    // has to go through the derived wrapper, which also holds the stores.
    ~unary_wrapper();

private:
    // Refers to the store that the derived template inherits from detail::stores_of.
    unary_store& m_typed;
};

}  // namespace detail

// The wrapper of a one-argument event: it makes the events, with the property
// "argument_1" (added on first use); its operations are detail::unary_wrapper's.
template <typename A1>
class wrapper<unary_event<A1>> : private detail::stores_of<unary_event<A1>>,
                                 public detail::unary_wrapper {
public:
    using event_type = unary_event<A1>;

    // The order of the base classes matters: stores_of comes first, so the stores exist when
    // unary_wrapper binds its references to them and are destroyed after it. The members come from
    // a base that depends on A1, hence the this-> in front of them.
    explicit wrapper(std::string const& name)
        : detail::unary_wrapper(name, this->m_template_listeners, this->m_serializer_listeners) {}
    virtual ~wrapper() = default;

    // Passes the function that adds the properties rather than adding them now, so an event that
    // nobody serializes does not pay for them.
    base_event* create_event(std::string const& name, bool copy) override {
        return this->make_event(name, copy, &add_argument_properties);
    }

private:
    // Static, so that it can be passed as a plain function pointer; it reaches the argument
    // through the event it is given. The cast is unchecked and holds because the function is
    // handed out only by create_event above, for events of event_type.
    static void add_argument_properties(protocol::serializer& made) {
        auto& event = static_cast<event_type&>(made);
        // The detail:: is needed: the unqualified name would find this member function and not the
        // helper.
        detail::add_argument_properties(event, event.m_argument);
    }
};

}  // namespace events
