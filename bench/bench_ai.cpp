// A full tick of a 21-ship battle with computer control flying every ship, as the game's own main
// loop runs it: the decisions between two ticks, then the loop's tick (the arrival step and the
// world tick with its decision, the world update and the steering).
#include <benchmark/benchmark.h>

#include "../tests/battle_fixture.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

using namespace korvat;
using namespace korvat::testing;

// The battle of tick_battle21 with computer control flying every ship instead of random
// controls, as in the menu's demonstration. Each iteration runs the main loop (runMainLoop) for
// exactly one tick. Its frame is switched off through the loop's own "Video" switch
// (shell.video), so no drawing is measured, and the headless virtual clock makes the wait for the
// tick free and brings no events: what remains is the thinking between ticks and runTick's
// arrival step and world tick (GameLoop). The argument is the number of decisions per tick: 21
// lets every ship decide once, 43 is the main loop's default (42 between ticks and one in the
// tick). Lost ships come back and the tables are kept full, so that the battle stays at strength.
void tick_battle21_ai(benchmark::State& state) {
    const int64_t decisions = state.range(0);
    auto g = makeBattle(7);
    World& w = g->world;
    w.mo = kModeMenu;
    w.demomode = kTrue;
    w.firstai = 0;
    g->shell.window = makeHeadlessPlatform(true);
    g->platform = g->shell.window.get();
    g->shell.video = false;
    LoopOptions lo;
    lo.kiPerTick = static_cast<int>(decisions - 1);  // the tick itself decides once more
    auto tick = [&] {
        for (int i = 0; i < kShips; ++i)
            if (!w.ships[i].active) armShip(*g, i);
        fillTables(*g);
        lo.maxTicks = g->shell.tickcount + 1;
        runMainLoop(*g, lo);
    };
    for (int t = 0; t < 200; ++t) tick();
    const long before = g->shell.tickcount;
    for (auto _ : state) {
        tick();
        benchmark::ClobberMemory();
    }
    if (g->shell.tickcount - before != long(state.iterations()) || g->shell.quit)
        state.SkipWithError("the main loop did not run one tick per iteration");
    state.counters["ticks_per_s"] = benchmark::Counter(double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(tick_battle21_ai)->Arg(21)->Arg(43);

}  // namespace
