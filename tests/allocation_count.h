// Counts the program's allocations, for the checks that a stretch of work allocates nothing.
// It replaces malloc and its kin (so the libraries' allocations count too: the font library,
// SDL; not under the address sanitizer) and the global operator new and delete: include it in
// one source file of a test program, and only there.
#pragma once

#include <atomic>
#include <cstddef>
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

// Under the address sanitizer, which brings its own malloc, only operator new is counted.
#if defined(__SANITIZE_ADDRESS__)
#define KORVAT_COUNT_MALLOC 0
#else
#define KORVAT_COUNT_MALLOC 1
#endif

inline void countAllocation() {
    if (korvat::testing::countingAllocations) ++korvat::testing::allocationCount;
}

#if KORVAT_COUNT_MALLOC
// glibc's own allocator, under the count.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
    countAllocation();
    return __libc_malloc(n);
}
void* calloc(std::size_t k, std::size_t n) {
    countAllocation();
    return __libc_calloc(k, n);
}
void* realloc(void* p, std::size_t n) {
    countAllocation();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t a, std::size_t n) {
    countAllocation();
    return __libc_memalign(a, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
    countAllocation();
    return __libc_memalign(a, n);
}
int posix_memalign(void** p, std::size_t a, std::size_t n) {
    countAllocation();
    void* q = __libc_memalign(a, n);
    if (!q) return 12;  // ENOMEM
    *p = q;
    return 0;
}
}
#endif

// The replacements pair malloc with free themselves; malloc counts (operator new under the
// address sanitizer).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (!KORVAT_COUNT_MALLOC) countAllocation();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
