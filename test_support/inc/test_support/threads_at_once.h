#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace test_support {

// Runs `work(i)` for i below `count`, each on a thread of its own, released together once
// every thread has started, so that their first steps meet. Returns when all have ended.
// Needs no gtest: the thread sanitizer harnesses use it too.
inline void run_at_once(std::size_t count, std::function<void(std::size_t)> const& work) {
    std::atomic<std::size_t> started{0};
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back([&started, &work, count, i] {
            started.fetch_add(1);
            while (started.load() < count) {
                std::this_thread::yield();
            }
            work(i);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace test_support
