// A headless tick of the demonstration battle, as `korvat --headless --fast --load movie` runs
// it: the main loop with the virtual clock, the opponents' thinking between ticks, the arrival
// step, the world tick and the frame, which is decided but not painted (nobody sees it). Compare
// it with tick_battle21_ai/21, the world alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "../tests/flight_fixture.h"
#include "render/draw.h"

using namespace korvat;

namespace {

namespace fs = std::filesystem;

void headless_tick_movie(benchmark::State& state) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const fs::path data = programFolder("", std::getenv("KORVAT_ROOT"), exe.parent_path());
    // A copy of the program folder: the game writes its log there.
    const fs::path root = fs::temp_directory_path() / ("korvat-bench-" + std::to_string(::getpid()));
    fs::remove_all(root, ec);
    fs::copy(data, root, fs::copy_options::recursive, ec);
    auto g = std::make_unique<Game>();
    std::string error;
    if (ec || !korvat::testing::startHeadless(*g, root, "movie", error)) {
        state.SkipWithError(ec ? ec.message().c_str() : error.c_str());
        fs::remove_all(root, ec);
        return;
    }
    setPainting(*g, false);
    LoopOptions lo;  // the main loop's own thinking between ticks, as the command line runs it
    auto tick = [&] {
        lo.maxTicks = g->shell.tickcount + 1;
        runMainLoop(*g, lo);
    };
    for (int t = 0; t < 100; ++t) tick();
    for (auto _ : state) {
        tick();
        benchmark::ClobberMemory();
    }
    state.counters["ticks_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    g->log.close();
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(headless_tick_movie);
