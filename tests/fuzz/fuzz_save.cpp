// Save folders: any ship records load through the game's loader and then fight three ticks of
// the world, with the frame's weapons drawn, without a crash or undefined behaviour.
#include "combat/combat.h"
#include "fuzz_support.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvat;
    fuzz::put("saves/f/ships.dat", data, size);
    fuzz::put("saves/f/ini.korvats", nullptr, 0);
    Game* g = &fuzz::freshGame();
    loadgame(*g, "f");
    World& w = g->world;
    for (int t = 0; t < 3; ++t) {
        guard([&] { GameLoop(*g); });
        for (int i = 0; i <= 20; ++i) {
            w.shipctl[size_t(i)].firephaser = kTrue;
            w.shipctl[size_t(i)].fireegun = kTrue;
            guard([&] { frameweapons(*g, i); });
        }
    }
    return 0;
}
