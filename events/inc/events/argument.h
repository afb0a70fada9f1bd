#pragma once

#include <memory>

#include <events/listener_map.h>

namespace events::detail {

// Where one argument of an event lives: with the copy flag clear, the caller's value,
// which outlives the notification; with it set, a value-initialised copy that the
// event owns. An argument never set reads as a default value after its entry, so
// nothing reads through a null pointer.
template <typename A>
class argument {
public:
    explicit argument(bool copy) : m_is_copy(copy) {
        if (copy) {
            m_owned = std::make_unique<A>();
            m_pointer = m_owned.get();
        }
    }

    void set(A const& value, trace_point const& no_owned) {
        if (!m_is_copy) {
            m_pointer = &value;
        } else if (are_given(no_owned, {m_owned.get()})) {
            *m_owned = value;
        }
    }

    // As set, from a pointer; without the copy flag a null pointer is kept as given.
    void set(void const* value, trace_point const& no_value, trace_point const& no_owned) {
        bool const has_value = are_given(no_value, {value});
        if (!m_is_copy) {
            m_pointer = static_cast<A const*>(value);
        } else if (are_given(no_owned, {m_owned.get()}) && has_value) {
            *m_owned = *static_cast<A const*>(value);
        }
    }

    A const& get(trace_point const& no_value) const {
        if (!are_given(no_value, {m_pointer})) {
            static A const unset{};
            return unset;
        }
        return *m_pointer;
    }

    bool is_set() const { return m_pointer != nullptr; }

private:
    bool m_is_copy;
    std::unique_ptr<A> m_owned;
    A const* m_pointer = nullptr;
};

}  // namespace events::detail
