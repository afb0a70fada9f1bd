#pragma once

#include <memory>

#include <events/listener_map.h>

namespace events::detail {

// Where the accessors of one argument record a failed precondition: the trace
// points of the event's own accessors of that argument.
struct argument_points {
    trace_point get;             // read while never set
    trace_point set;             // copy flag set and owned value missing
    trace_point set_from_null;   // set from a null pointer
    trace_point set_from_owned;  // set from a pointer, owned value missing
};

// The trace points of one argument's accessors in an event's `file`; the pointer
// setter records a null pointer at its line and a missing owned value two lines on.
constexpr argument_points argument_points_in(char const* file, int get_line, char const* get,
                                             int set_line, char const* set, int set_from_line,
                                             char const* set_from) {
    return {{file, get_line, get},
            {file, set_line, set},
            {file, set_from_line, set_from},
            {file, set_from_line + 2, set_from}};
}

// Where one argument of an event lives: with the copy flag clear, the caller's value,
// which outlives the notification; with it set, a value-initialised copy that the
// event owns. An argument never set reads as a default value after its entry, so
// nothing reads through a null pointer. Its accessors are the event's: the argument
// property "argument_N" reads and writes through them.
template <typename A>
class argument {
public:
    argument(bool copy, argument_points const& at) : m_is_copy(copy), m_at(at) {
        if (copy) {
            m_owned = std::make_unique<A>();
            m_pointer = m_owned.get();
        }
    }

    void set(A const& value) {
        if (!m_is_copy) {
            m_pointer = &value;
        } else if (are_given(m_at.set, {m_owned.get()})) {
            *m_owned = value;
        }
    }

    // As set, from a pointer; without the copy flag a null pointer is kept as given.
    void set_from(void const* value) {
        bool const has_value = are_given(m_at.set_from_null, {value});
        if (!m_is_copy) {
            m_pointer = static_cast<A const*>(value);
        } else if (are_given(m_at.set_from_owned, {m_owned.get()}) && has_value) {
            *m_owned = *static_cast<A const*>(value);
        }
    }

    A const& get() const {
        if (!are_given(m_at.get, {m_pointer})) {
            static A const unset{};
            return unset;
        }
        return *m_pointer;
    }

    bool is_set() const { return m_pointer != nullptr; }

private:
    bool m_is_copy;
    argument_points m_at;
    std::unique_ptr<A> m_owned;
    A const* m_pointer = nullptr;
};

}  // namespace events::detail
