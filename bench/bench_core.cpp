#include <benchmark/benchmark.h>

#include "core/numbers.h"

namespace {

// Checked stores are on every path of the simulation; keep them cheap.
void checked_store_integer(benchmark::State& state) {
    korvat::Integer f;
    int64_t v = 0;
    for (auto _ : state) {
        f = (v++ & 0x3fff);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(checked_store_integer);

}  // namespace
