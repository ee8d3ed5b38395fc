// One full world frame at the busiest moment of the demonstration battle.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "frame/frame.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "shell/shell.h"

namespace {

using namespace korvat;

std::filesystem::path benchDataFolder() {
    std::error_code ec;
    // With an error code the read does not throw; a failure gives an empty path. The first parent
    // is the bench folder, the second, taken below, the build folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    // The benchmark program sits in <build>/bench, the generated data in <build>/data.
    return programFolder("", std::getenv("KORVAT_ROOT"), exe.parent_path());
}

// Things that cost drawing time: shots, missiles and every effect.
long busyness(const World& w) {
    long n = 0;
    // Generic, because the tables hold different record types that share only the active field.
    auto count = [&n](const auto& table) {
        for (const auto& e : table) n += e.active != 0;
    };
    count(w.shots);
    count(w.rockets);
    count(w.flashes);
    count(w.explosions);
    count(w.smoke);
    count(w.sparks);
    count(w.fragments);
    count(w.cinders);
    count(w.hitflares);
    count(w.pickups);
    count(w.ships);
    return n;
}

// Loads the demonstration battle at w x h, lets it run and keeps its busiest tick.
std::unique_ptr<Game> busiestBattle(int width, int height, std::string& error) {
    auto g = std::make_unique<Game>();
    g->files.root = benchDataFolder();
    Options o;
    o.headless = true;
    o.noLauncher = true;
    o.fast = true;
    o.modeW = width;
    o.modeH = height;
    // The reason is left in error, which drawBattle reports when it gets null.
    if (!startup(*g, o, error)) return nullptr;
    guard([&] { loadgame(*g, "movie"); });
    g->world.mo = kModeGame;
    g->world.autopilot = kTrue;
    World best = g->world;
    // Below any possible count, so the first tick is kept even if nothing is active. Later ticks
    // must beat the best, so a tie keeps the earlier one.
    long most = -1;
    for (int tick = 0; tick < 400; ++tick) {
        // Each call gives at most one slot its turn, so many are needed per tick for the whole
        // fleet to think.
        for (int k = 0; k < 42; ++k) guard([&] { Ki(*g); });
        runTick(*g);
        const long n = busyness(g->world);
        if (n > most) {
            most = n;
            best = g->world;
        }
    }
    // Only the world goes back to its busiest tick; the rest of the game stays as the last of the
    // 400 ticks left it.
    g->world = best;
    return g;
}

void drawBattle(benchmark::State& state, int width, int height, int detail) {
    std::string error;
    auto g = busiestBattle(width, height, error);
    if (!g) {
        state.SkipWithError(("start-up failed: " + error).c_str());
        return;
    }
    // A separate copy, so that whatever drawing changes in the world cannot carry over: every
    // iteration draws the same moment.
    const World peak = g->world;
    Surface& bb = g->render.backbuffer;
    for (auto _ : state) {
        // Restoring the world and clearing the surface are left out of the measured time.
        state.PauseTiming();
        g->world = peak;
        // Must follow the restore, which would overwrite it with the detail level stored in the
        // copy.
        g->world.detail = detail;
        DDfillrect(bb, 0, 0, width, height, 0);
        state.ResumeTiming();
        Draw(*g);
    }
    // Reports how crowded the drawn moment was, so that times from different battles can be told
    // apart.
    state.counters["things"] = double(busyness(peak));
}

void draw_battle_1024x768_detail0(benchmark::State& s) { drawBattle(s, 1024, 768, 0); }
void draw_battle_1920x1080_detail0(benchmark::State& s) { drawBattle(s, 1920, 1080, 0); }
// Same size as the run above, so the difference between the two is the cost of the detail level.
void draw_battle_1920x1080_detail10(benchmark::State& s) { drawBattle(s, 1920, 1080, 10); }
BENCHMARK(draw_battle_1024x768_detail0)->Unit(benchmark::kMillisecond);
BENCHMARK(draw_battle_1920x1080_detail0)->Unit(benchmark::kMillisecond);
BENCHMARK(draw_battle_1920x1080_detail10)->Unit(benchmark::kMillisecond);

}  // namespace
