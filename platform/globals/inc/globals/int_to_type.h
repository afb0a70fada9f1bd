#pragma once

namespace quillon::generic {

// Turns a compile-time integer into a type, for overloads chosen by a constant.
template <int N>
struct int_to_type {
    enum { value = N };
};

}  // namespace quillon::generic
