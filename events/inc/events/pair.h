#pragma once

#include <functional>

namespace events {

// A filter on two argument values; a filter on three is a pair whose first half is
// itself a pair. A filter map is looked up with one (filter_map::find_listeners),
// and it finds the filter that its values were joined with.
//
// Either half holds its value or points at a value held elsewhere. A stored pair
// holds copies; a look-up pair points at the caller's values, so a look-up copies
// no argument. Only the halves' operator< is used (std::less for pointers: by
// address).
template <typename A, typename B>
class pair {
public:
    pair() = default;
    // A stored key: copies of both values.
    pair(A const& first, B const& second) : m_first(first), m_second(second) {}
    // A look-up key: points at both values, which outlive it.
    pair(A const* first, B const* second) : m_first_ref(first), m_second_ref(second) {}
    pair(pair const& other) = default;
    pair& operator=(pair const& other) = default;
    virtual ~pair() = default;

    A const& first() const { return m_first_ref != nullptr ? *m_first_ref : m_first; }
    B const& second() const { return m_second_ref != nullptr ? *m_second_ref : m_second; }

    bool operator<(pair const& other) const {
        std::less<A> const first_less;
        if (first_less(first(), other.first())) {
            return true;
        }
        if (first_less(other.first(), first())) {
            return false;
        }
        return std::less<B>()(second(), other.second());
    }

private:
    A m_first{};
    B m_second{};
    A const* m_first_ref = nullptr;
    B const* m_second_ref = nullptr;
};

}  // namespace events
