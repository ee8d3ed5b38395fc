// One world tick of a 21-ship battle with full shot, missile and effect tables.
#include <benchmark/benchmark.h>

#include "../tests/battle_fixture.h"
#include "world/world.h"

using namespace korvat;
using namespace korvat::testing;

// The world tick is the game's updatePos, called here as the main loop's GameLoop calls it. The
// rest of GameLoop is left out on purpose: its computer pilots would steer the ships, and that is
// what tick_battle21_ai measures; here every ship flies on seeded random controls.
static void tick_battle21(benchmark::State& state) {
    auto g = makeBattle(7);
    for (int t = 0; t < 200; ++t) {
        battleControls(*g);
        updatePos(*g);
    }
    for (auto _ : state) {
        // The controls and the refill of the tables are part of the loop but cheap beside the tick.
        battleControls(*g);
        fillTables(*g);
        updatePos(*g);
        benchmark::ClobberMemory();
    }
    state.counters["ticks_per_s"] = benchmark::Counter(double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(tick_battle21);
