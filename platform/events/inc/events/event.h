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
        detail::typed_map typed;
        detail::serializer_map serializers;
    };

    event(std::string const& name, bool copy, listener_block* listeners = nullptr);
    ~event() override;

    void notify() override;
    void notify(void const* listener) override;
    void copy_arguments(base_event const* other) override;
    // There is no argument to set: refused with globals::exception.
    void set_argument_1_with_void_pointer(void const* argument) override;

private:
    listener_block* m_listeners;
};

// The wrapper of the argument-less event: unfiltered joins only, typed and
// serializer; every filtered form records its entry, and a join frees its functor.
template <>
class wrapper<event> : public base_wrapper {
public:
    explicit wrapper(std::string const& name);
    virtual ~wrapper();

    base_event* create_event(std::string const& name, bool copy) override;
    void leave_all(void const* listener) override;
    void leave(void const* listener) override;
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
    event::listener_block m_listeners;
};

namespace detail {
constexpr trace_point in_framework_event(int line, char const* function) {
    return trace_point{"events/inc/events/event", line, function};
}
}  // namespace detail

// The wrapper of a one-argument event: typed listeners unfiltered or filtered on the
// argument; the typed forms that filter on a second or third argument are refused.
template <typename A1>
class wrapper<unary_event<A1>>
    : public detail::wrapper_with_serializers<typename unary_event<A1>::serializer_listeners> {
public:
    using event_type = unary_event<A1>;

    explicit wrapper(std::string const& name)
        : detail::wrapper_with_serializers<typename event_type::serializer_listeners>(1, name) {}
    virtual ~wrapper() = default;

    base_event* create_event(std::string const& name, bool copy) override {
        auto event = std::make_unique<event_type>(name, copy, &m_template_listeners,
                                                  &this->m_serializer_listeners);
        detail::add_argument_property(*event, "argument_1", event->m_argument);
        return event.release();
    }

    void leave(void const* listener) override { m_template_listeners.leave(listener); }
    void leave1(void const* listener, void const* a1) override {
        m_template_listeners.leave1(listener, a1);
    }
    void leave2(void const*, void const*) override { refuse_leave(128, "leave2"); }
    void leave3(void const*, void const*) override { refuse_leave(129, "leave3"); }
    void leave12(void const*, void const*, void const*) override { refuse_leave(131, "leave12"); }
    void leave13(void const*, void const*, void const*) override { refuse_leave(134, "leave13"); }
    void leave23(void const*, void const*, void const*) override { refuse_leave(137, "leave23"); }
    void leave123(void const*, void const*, void const*, void const*) override {
        refuse_leave(140, "leave123");
    }

    std::int32_t get_number_of_joins() const override {
        return detail::count_entries(
                   {m_template_listeners.m_map.size(), m_template_listeners.m_map1.size()}) +
               this->serializer_joins();
    }

    void join_helper(void const* functor, void const* listener) override {
        m_template_listeners.add_to_map(functor, listener);
    }
    void join1_helper(void const* functor, void const* listener, void const* a1) override {
        m_template_listeners.add1(functor, listener, a1);
    }
    void join2_helper(void const* functor, void const*, void const*) override {
        refuse<with_argument>(155, "add2", functor);
    }
    void join3_helper(void const* functor, void const*, void const*) override {
        refuse<with_argument>(158, "add3", functor);
    }
    void join12_helper(void const* functor, void const*, void const*, void const*) override {
        refuse<with_nothing>(161, "add12", functor);
    }
    void join13_helper(void const* functor, void const*, void const*, void const*) override {
        refuse<with_nothing>(164, "add13", functor);
    }
    void join23_helper(void const* functor, void const*, void const*, void const*) override {
        refuse<with_argument>(167, "add23", functor);
    }
    void join123_helper(void const* functor, void const*, void const*, void const*,
                        void const*) override {
        refuse<with_nothing>(171, "add123", functor);
    }

private:
    // The shapes a refused functor can have: it would have received the argument, or
    // nothing when the filter covered it.
    using with_argument = globals::functional::unary<A1>;
    using with_nothing = globals::functional::generator;

    static void refuse_leave(int line, char const* function) {
        detail::record(detail::in_framework_event(line, function));
    }
    template <typename F>
    static void refuse(int line, char const* function, void const* functor) {
        detail::refuse_join(detail::in_framework_event(line, function),
                            detail::shape_of<F>(functor));
    }

    typename event_type::template_listeners m_template_listeners;
};

}  // namespace events
