/*
 * Keeps a running sum of the heap bytes held through the replaced operators, and reads the
 * resident memory from the kernel. The operator forms below end in counted() or uncounted(), which
 * share one atomic counter. Both measure a block by its usable size, so freeing it takes off just
 * what allocating it added.
 */
#include "counting_allocator.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

// Every operator new and delete of the process passes here: the libraries' too, as
// the program's own definitions replace the standard ones. Qt's containers take
// malloc directly and are seen only in the resident memory.
namespace {

std::atomic<std::int64_t> live{0};

void* counted(std::size_t size) {
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // give a real pointer even for zero bytes.
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void uncounted(void* block) noexcept {
    if (block != nullptr) {
        // The size has to be read before free(), while the block is still allocated.
        live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                       std::memory_order_relaxed);
        std::free(block);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    uncounted(block);
}
void operator delete[](void* block) noexcept {
    uncounted(block);
}
// The size passed in is the one asked for, not the usable size that was added, so the count does
// not use it.
void operator delete(void* block, std::size_t) noexcept {
    uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    uncounted(block);
}
void operator delete(void* block, std::nothrow_t const&) noexcept {
    uncounted(block);
}
void operator delete[](void* block, std::nothrow_t const&) noexcept {
    uncounted(block);
}

namespace road_bench {

std::int64_t live_bytes() {
    return live.load(std::memory_order_relaxed);
}

std::int64_t resident_kib() {
    std::FILE* const statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return -1;
    }
    long pages = 0;
    long resident = 0;
    int const read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    // The second number is resident pages: 2500 pages of 4096 bytes give 2500 * 4 = 10000 KiB.
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace road_bench
