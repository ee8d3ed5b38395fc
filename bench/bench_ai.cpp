// A full world tick of a 21-ship battle with computer control flying every ship: the arrival
// step, the decisions between ticks, the world update and the steering.
#include <benchmark/benchmark.h>

#include "../tests/battle_fixture.h"
#include "ai/ai.h"
#include "world/world.h"

namespace {

using namespace korvat;
using namespace korvat::testing;

// The battle of tick_battle21 with computer control flying every ship instead of random
// controls: each tick the arrival step, the decisions, the world update and the steering of
// every ship. The argument is the number of decisions per tick: 21 lets every ship decide once,
// 43 is the main loop's default (42 between ticks and one in the tick). Lost ships come back and
// the tables are kept full, so that the battle stays at strength.
void tick_battle21_ai(benchmark::State& state) {
    const int64_t decisions = state.range(0);
    auto g = makeBattle(7);
    World& w = g->world;
    w.mo = 1;
    w.demomode = kTrue;
    w.firstai = 0;
    auto tick = [&] {
        for (int i = 0; i < kShips; ++i)
            if (!w.ships[i].active) armShip(*g, i);
        fillTables(*g);
        shipsnrup(*g);
        for (int64_t i = 0; i < decisions; ++i) Ki(*g);
        updatePos(*g);
        for (int64_t i = w.firstai; i <= w.shipmax; ++i)
            if (w.ships[i].active && (i != w.owni || w.demomode || w.autopilot)) kicrtl(*g, static_cast<int>(i));
    };
    for (int t = 0; t < 200; ++t) tick();
    for (auto _ : state) {
        tick();
        benchmark::ClobberMemory();
    }
    state.counters["ticks_per_s"] = benchmark::Counter(double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(tick_battle21_ai)->Arg(21)->Arg(43);

}  // namespace
