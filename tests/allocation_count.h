// Counts the program's allocations, for the checks that a stretch of work allocates nothing.
// It replaces the global operator new and delete: include it in one source file of a test
// program, and only there.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace korvat::testing {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<long> allocationCount{0};

// The number of allocations made while `work` runs.
template <class Work>
long allocationsIn(Work&& work) {
    allocationCount = 0;
    countingAllocations = true;
    work();
    countingAllocations = false;
    return allocationCount;
}

}  // namespace korvat::testing

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (korvat::testing::countingAllocations) ++korvat::testing::allocationCount;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
