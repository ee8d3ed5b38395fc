// Every allocation of the benchmark program is counted (malloc, calloc, realloc and the aligned
// ones, so C++'s new and the C libraries' allocations alike).
#pragma once

#include <cstdint>

namespace korvat::bench {

// Allocations made since the program started.
uint64_t allocations();

}  // namespace korvat::bench
