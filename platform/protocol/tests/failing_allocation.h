#pragma once

#include <cstdint>

// The test program's own global operator new and delete (failing_allocation.cpp), with
// a switch that makes one allocation on the switching thread fail.
namespace failing_allocation {

// While it lives, the n-th allocation through operator new on this thread, counted
// from 1, throws std::bad_alloc; the others are made as usual.
class failing_at {
public:
    explicit failing_at(std::int64_t n);
    ~failing_at();
    failing_at(failing_at const&) = delete;
    failing_at& operator=(failing_at const&) = delete;

    // Whether the n-th allocation came, and so failed.
    bool has_failed() const;
};

// The blocks operator new has handed out and operator delete has not taken back, on
// every thread.
std::int64_t live_blocks();

}  // namespace failing_allocation
