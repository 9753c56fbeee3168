// Heap allocation counting for benchmarks: the benchmark executable replaces malloc, calloc,
// realloc and the aligned forms of operator new, so every heap allocation of the process, in the
// library, the host or the benchmark itself, is counted.
#pragma once

#include <cstdint>

namespace kelvo::bench {

// Heap allocations made by the process so far; take the difference around the code under test.
std::uint64_t allocationCount();

}  // namespace kelvo::bench
