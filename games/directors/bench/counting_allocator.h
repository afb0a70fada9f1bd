#pragma once

#include <cstdint>

// What the process holds, for the memory benchmarks.
namespace road_bench {

// The bytes held through operator new, freed blocks taken off.
std::int64_t live_bytes();
// The resident memory of the process, KiB; -1 where /proc cannot tell.
std::int64_t resident_kib();

}  // namespace road_bench
