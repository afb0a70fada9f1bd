#pragma once

#include <cstdint>
#include <string>

namespace events {

class base_event;

// The registry's handle on one priority of one named event, as every library sees
// it: it makes the event objects of one firing and owns the listener stores that
// they notify. Every functor, listener key and argument value passes as
// void const*: only the wrapper made by the registering library knows the argument
// types. A functor handed in belongs to the wrapper from then on, stored or not.
//
// Wrappers live in the registry until the process ends and are never destroyed
// through this class.
class base_wrapper {
public:
    base_wrapper(std::int32_t number_of_arguments, std::string const& name)
        : m_number_of_arguments(number_of_arguments), m_name(name) {}
    base_wrapper(base_wrapper const&) = delete;
    base_wrapper& operator=(base_wrapper const&) = delete;

    // A new event of this wrapper's class for one firing; the caller owns it.
    virtual base_event* create_event(std::string const& name, bool copy) = 0;
    virtual void leave_all(void const* listener) = 0;
    // The unfiltered typed listener only; its filtered joins stay.
    virtual void leave(void const* listener) = 0;
    virtual void leave1(void const* listener, void const* a1) = 0;
    virtual void leave2(void const* listener, void const* a2) = 0;
    virtual void leave3(void const* listener, void const* a3) = 0;
    virtual void leave12(void const* listener, void const* a1, void const* a2) = 0;
    virtual void leave13(void const* listener, void const* a1, void const* a3) = 0;
    virtual void leave23(void const* listener, void const* a2, void const* a3) = 0;
    virtual void leave123(void const* listener, void const* a1, void const* a2, void const* a3) = 0;
    virtual void leave_from_serialize(void const* listener) = 0;
    virtual void leave1_from_serialize(void const* listener, void const* a1) = 0;
    virtual void leave2_from_serialize(void const* listener, void const* a2) = 0;
    virtual void leave3_from_serialize(void const* listener, void const* a3) = 0;
    virtual void leave12_from_serialize(void const* listener, void const* a1, void const* a2) = 0;
    virtual void leave13_from_serialize(void const* listener, void const* a1, void const* a3) = 0;
    virtual void leave23_from_serialize(void const* listener, void const* a2, void const* a3) = 0;
    virtual void leave123_from_serialize(void const* listener, void const* a1, void const* a2,
                                         void const* a3) = 0;
    // Listeners of the unfiltered maps plus distinct filter keys of the filtered ones.
    virtual std::int32_t get_number_of_joins() const = 0;
    virtual void join_helper(void const* functor, void const* listener) = 0;
    virtual void join1_helper(void const* functor, void const* listener, void const* a1) = 0;
    virtual void join2_helper(void const* functor, void const* listener, void const* a2) = 0;
    virtual void join3_helper(void const* functor, void const* listener, void const* a3) = 0;
    virtual void join12_helper(void const* functor, void const* listener, void const* a1,
                               void const* a2) = 0;
    virtual void join13_helper(void const* functor, void const* listener, void const* a1,
                               void const* a3) = 0;
    virtual void join23_helper(void const* functor, void const* listener, void const* a2,
                               void const* a3) = 0;
    virtual void join123_helper(void const* functor, void const* listener, void const* a1,
                                void const* a2, void const* a3) = 0;
    virtual void join_helper_for_serialize(void const* functor, void const* listener) = 0;
    virtual void join1_helper_for_serialize(void const* functor, void const* listener,
                                            void const* a1) = 0;
    virtual void join2_helper_for_serialize(void const* functor, void const* listener,
                                            void const* a2) = 0;
    virtual void join3_helper_for_serialize(void const* functor, void const* listener,
                                            void const* a3) = 0;
    virtual void join12_helper_for_serialize(void const* functor, void const* listener,
                                             void const* a1, void const* a2) = 0;
    virtual void join13_helper_for_serialize(void const* functor, void const* listener,
                                             void const* a1, void const* a3) = 0;
    virtual void join23_helper_for_serialize(void const* functor, void const* listener,
                                             void const* a2, void const* a3) = 0;
    virtual void join123_helper_for_serialize(void const* functor, void const* listener,
                                              void const* a1, void const* a2, void const* a3) = 0;

    std::int32_t get_number_of_arguments() const { return m_number_of_arguments; }
    std::string const& get_name() const { return m_name; }

protected:
    ~base_wrapper() = default;

    std::int32_t m_number_of_arguments;
    std::string m_name;
};

}  // namespace events
