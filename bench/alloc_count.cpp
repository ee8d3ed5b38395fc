// The counting allocator of the benchmark program: glibc's own allocator under a count.
#include "alloc_count.h"

#include <atomic>
#include <cstddef>

extern "C" {
// glibc's inner entry points. The replacements below must call these, since calling malloc by its
// own name would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
// Set at compile time, so it is ready for allocations made before main. Relaxed order is enough:
// only the total matters.
std::atomic<uint64_t> counted{0};
inline void count() { counted.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

extern "C" {
void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}
void* calloc(size_t k, size_t n) {
    count();
    return __libc_calloc(k, n);
}
void* realloc(void* p, size_t n) {
    // Counts as one allocation even if the block is resized in place.
    count();
    return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
    count();
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
    count();
    return __libc_memalign(a, n);
}
int posix_memalign(void** p, size_t a, size_t n) {
    count();
    void* q = __libc_memalign(a, n);
    // Failure comes back as the result, and the caller's pointer is left as it was.
    if (!q) return 12;  // ENOMEM
    *p = q;
    return 0;
}
}

namespace korvat::bench {
uint64_t allocations() { return counted.load(std::memory_order_relaxed); }
}  // namespace korvat::bench
