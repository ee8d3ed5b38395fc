// Start-up picture loading: every picture of the generated program folder, as loadgraphics
// loads them (with the progress bar on the front surface).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "context/game.h"
#include "render/draw.h"
#include "render/pictures.h"

#ifndef KORVAT_BENCH_DATA
#define KORVAT_BENCH_DATA "data"
#endif

namespace {

void loadgraphics(benchmark::State& state) {
    const char* env = std::getenv("KORVAT_ROOT");
    const std::filesystem::path data = env ? env : KORVAT_BENCH_DATA;
    if (!std::filesystem::exists(data / "ast.bmp")) {
        state.SkipWithError("build the program folder first (target korvat-data)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<korvat::Game>();
        g->files.root = data;
        korvat::DDinit(*g);
        state.ResumeTiming();
        korvat::loadgraphics(*g);
        benchmark::DoNotOptimize(g->render.pt.picrects[korvat::kPicAsteroid].Right);
    }
}
BENCHMARK(loadgraphics)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
