// Start-up: from an empty game to the first frame of the main menu over the demonstration.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "shell/shell.h"

using namespace korvat;

namespace {

std::filesystem::path startupDataFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    return programFolder("", std::getenv("KORVAT_ROOT"), exe.parent_path());
}

// Start-up and the first tick with its frame. With the real clock the fade-in's half second of
// waiting counts; with the virtual clock only the work does.
void startupToMenu(benchmark::State& state, bool realClock) {
    const auto root = startupDataFolder();
    for (auto _ : state) {
        auto g = std::make_unique<Game>();
        g->files.root = root;
        Options o;
        o.headless = true;
        o.noLauncher = true;
        o.fast = !realClock;
        std::string error;
        if (!startup(*g, o, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        runTick(*g);
        benchmark::DoNotOptimize(g->render.backbuffer.px.data());
        g->log.close();
    }
}

void startup_to_menu_frame(benchmark::State& state) { startupToMenu(state, false); }
void startup_to_menu_frame_real_clock(benchmark::State& state) { startupToMenu(state, true); }

}  // namespace

BENCHMARK(startup_to_menu_frame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(startup_to_menu_frame_real_clock)->Unit(benchmark::kMillisecond)->Iterations(3);
