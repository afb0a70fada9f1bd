#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every operator new and delete of the program passes here, the libraries' too: the
// program's own definitions replace the standard ones.
namespace {

// Allocations on this thread until the one that fails; 0 while switched off.
thread_local std::int64_t allocations_until_failure = 0;
thread_local bool has_failed_here = false;
std::atomic<std::int64_t> live{0};

void* allocate(std::size_t size) {
    if (allocations_until_failure > 0 && --allocations_until_failure == 0) {
        has_failed_here = true;
        throw std::bad_alloc();
    }
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void release(void* block) noexcept {
    if (block != nullptr) {
        live.fetch_sub(1, std::memory_order_relaxed);
        std::free(block);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}

namespace failing_allocation {

failing_at::failing_at(std::int64_t n) {
    has_failed_here = false;
    allocations_until_failure = n;
}

failing_at::~failing_at() {
    allocations_until_failure = 0;
}

bool failing_at::has_failed() const {
    return has_failed_here;
}

std::int64_t live_blocks() {
    return live.load(std::memory_order_relaxed);
}

}  // namespace failing_allocation
