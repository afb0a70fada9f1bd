#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>

#include <events/listener_map.h>
#include <events/manager.h>
#include <globals/binders.h>
#include <globals/functional.h>
#include <globals/int_to_type.h>

namespace events {

namespace detail {
constexpr trace_point in_listener(int line, char const* function) {
    return trace_point{"events/inc/events/listener", line, function};
}
}  // namespace detail

// Orders pointers by what they point at (T's operator< taking a pointer); a null
// pointer orders before every other.
template <typename T>
struct PtrLess {
    bool operator()(T const* left, T const* right) const {
        detail::are_given(detail::in_listener(39, "operator()"), {left});
        detail::are_given(detail::in_listener(40, "operator()"), {right});
        if (left == nullptr || right == nullptr) {
            return left == nullptr && right != nullptr;
        }
        return *left < right;
    }
};

// What a leave record says about its join: the event, the filter shape, the
// priority and (in `arguments`) the filter values. Records order by these fields in
// turn; the values count only between records of one name and shape.
class base_arguments {
public:
    base_arguments(std::string const& name, bool has_argument_1, bool has_argument_2,
                   bool has_argument_3, manager::priority at)
        : m_name(name),
          m_has_argument_1(has_argument_1),
          m_has_argument_2(has_argument_2),
          m_has_argument_3(has_argument_3),
          m_priority(at) {}
    virtual ~base_arguments() = default;

    bool operator<(base_arguments const& other) const {
        auto const mine = header();
        auto const others = other.header();
        if (mine != others) {
            return mine < others;
        }
        return is_values_less(other);
    }

    std::string m_name;
    bool m_has_argument_1;
    bool m_has_argument_2;
    bool m_has_argument_3;
    manager::priority m_priority;
    bool m_flag = false;

protected:
    virtual bool is_values_less(base_arguments const& other) const = 0;

private:
    using header_fields = std::tuple<std::string const&, bool, bool, bool, std::int32_t, bool>;

    header_fields header() const {
        return header_fields(m_name, m_has_argument_1, m_has_argument_2, m_has_argument_3,
                             static_cast<std::int32_t>(m_priority), m_flag);
    }
};

// The filter values of a join by value; a place the join does not filter on is an
// int 0.
template <typename A1, typename A2, typename A3>
class arguments : public base_arguments {
public:
    arguments(std::string const& name, bool has_argument_1, bool has_argument_2,
              bool has_argument_3, manager::priority at, A1 const& argument_1, A2 const& argument_2,
              A3 const& argument_3)
        : base_arguments(name, has_argument_1, has_argument_2, has_argument_3, at),
          m_argument_1(argument_1),
          m_argument_2(argument_2),
          m_argument_3(argument_3) {}

    A1 m_argument_1;
    A2 m_argument_2;
    A3 m_argument_3;

protected:
    // One name and shape normally means one set of value types; should two joins of
    // a name differ in them, the types order the records.
    bool is_values_less(base_arguments const& other) const override {
        auto const* const same = dynamic_cast<arguments const*>(&other);
        if (same == nullptr) {
            return typeid(*this).before(typeid(other));
        }
        return std::tie(m_argument_1, m_argument_2, m_argument_3) <
               std::tie(same->m_argument_1, same->m_argument_2, same->m_argument_3);
    }
};

// A leave record: it owns the description of one join and the closure that undoes it.
class base_argument_wrapper {
public:
    explicit base_argument_wrapper(base_arguments* described) : m_arguments(described) {}
    base_argument_wrapper(base_argument_wrapper const&) = delete;
    base_argument_wrapper& operator=(base_argument_wrapper const&) = delete;

    virtual void call() = 0;
    virtual bool operator<(base_argument_wrapper const* other) const {
        if (other == nullptr) {
            detail::record(detail::in_listener(131, "operator<"));
            return false;
        }
        if (m_arguments == nullptr) {
            detail::record(detail::in_listener(132, "operator<"));
            detail::record(detail::in_listener(134, "operator<"));
            return other->m_arguments != nullptr;
        }
        return other->m_arguments != nullptr && *m_arguments < *other->m_arguments;
    }
    virtual ~base_argument_wrapper() {
        if (m_arguments == nullptr) {
            detail::record(detail::in_listener(196, "~argument_wrapper"));
        }
        delete m_arguments;
        m_arguments = nullptr;
    }

    base_arguments const* get_arguments() const { return m_arguments; }

protected:
    base_arguments* m_arguments;
};

template <typename B, typename A1, typename A2, typename A3>
class argument_wrapper : public base_argument_wrapper {
public:
    using closure_type = globals::functional::generator_helper<B>;

    argument_wrapper(std::unique_ptr<arguments<A1, A2, A3>> described,
                     std::unique_ptr<closure_type> closure)
        : base_argument_wrapper(described.release()), m_closure(closure.release()) {}
    ~argument_wrapper() override { delete m_closure; }

    void call() override {
        if (m_closure == nullptr) {
            detail::record(detail::in_listener(125, "call"));
            return;
        }
        m_closure->call();
    }

private:
    closure_type* m_closure;
};

namespace detail {

// Runs a leave record; a failure is logged at critical and goes no further.
void run_leave(base_argument_wrapper& record) noexcept;

}  // namespace detail

// The base through which a listening class T joins events and leaves them all when
// its object is destroyed: each join made here also keeps a leave record, and the
// destructor runs them. The listener key is the T object's address; it is taken
// while the object is alive, and the leaves only compare it, so they are safe once
// the T part is gone. One thread, the owner's.
template <typename T>
class listener {
public:
    listener() = default;
    listener(listener const&) = delete;
    listener& operator=(listener const&) = delete;
    virtual ~listener() { leave_from_all_events(); }

    // Joins a two-argument event filtered on argument 1; a join the registry refuses
    // throws before anything is recorded.
    template <typename M, typename A1>
    void join1(manager::event_type_coordinator<quillon::generic::int_to_type<2>> name,
               M const& method, A1 const& value_1, manager::priority at) {
        if (name.get_name().empty()) {
            detail::record(detail::in_listener(306, "join1"));
        }
        manager::join1(name, method, own_object(), value_1, at);
        using binder =
            quillon::stl::qbinder<void (listener::*)(std::string, A1, manager::priority)>;
        keep(std::make_unique<argument_wrapper<binder, A1, int, int>>(
            std::make_unique<arguments<A1, int, int>>(name.get_name(), true, false, false, at,
                                                      value_1, 0, 0),
            std::make_unique<globals::functional::generator_helper<binder>>(binder(
                &listener::template leave1_from_set<A1>, this, name.get_name(), value_1, at))));
    }

    // Joins a two-argument event filtered on both arguments.
    template <typename M, typename A1, typename A2>
    void join12(manager::event_type_coordinator<quillon::generic::int_to_type<2>> name,
                M const& method, A1 const& value_1, A2 const& value_2, manager::priority at) {
        if (name.get_name().empty()) {
            detail::record(detail::in_listener(357, "join12"));
        }
        manager::join12(name, method, own_object(), value_1, value_2, at);
        using binder =
            quillon::stl::fbinder<void (listener::*)(std::string, A1, A2, manager::priority)>;
        keep(std::make_unique<argument_wrapper<binder, A1, A2, int>>(
            std::make_unique<arguments<A1, A2, int>>(name.get_name(), true, true, false, at,
                                                     value_1, value_2, 0),
            std::make_unique<globals::functional::generator_helper<binder>>(
                binder(&listener::template leave12_from_set<A1, A2>, this, name.get_name(), value_1,
                       value_2, at))));
    }

    // Leave one join; the record stays, and running it later changes nothing.
    template <typename A1>
    void leave1_from_set(std::string name, A1 value_1, manager::priority at) {
        if (name.empty()) {
            detail::record(detail::in_listener(744, "leave1_from_set"));
        }
        manager::leave1(name, m_key, value_1, at);
    }
    template <typename A1, typename A2>
    void leave12_from_set(std::string name, A1 value_1, A2 value_2, manager::priority at) {
        if (name.empty()) {
            detail::record(detail::in_listener(766, "leave12_from_set"));
        }
        manager::leave12(name, m_key, value_1, value_2, at);
    }

    // Leaves every recorded join and forgets the records. It never throws, as it runs
    // in the destructor: a failed leave is logged and the others still run.
    void leave_from_all_events() noexcept {
        records running;
        running.swap(m_leave_records);
        for (base_argument_wrapper* const record : running) {
            if (record == nullptr) {
                detail::record(detail::in_listener(1027, "leave_from_all_events"));
                continue;
            }
            detail::run_leave(*record);
            delete record;
        }
    }

protected:
    using records = std::set<base_argument_wrapper*, PtrLess<base_argument_wrapper>>;

    // One record per distinct join, owned.
    records m_leave_records;

private:
    T* own_object() {
        T* const object = static_cast<T*>(this);
        m_key = object;
        return object;
    }

    // An equal record (same name, shape, priority and values) is already kept: the
    // new one goes.
    void keep(std::unique_ptr<base_argument_wrapper> record) {
        if (m_leave_records.insert(record.get()).second) {
            record.release();
        }
    }

    // The T object's address, the key under which it joined.
    void const* m_key = nullptr;
};

}  // namespace events
