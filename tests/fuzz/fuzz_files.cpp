// The small files the game reads: the first byte of the input picks the reader, the rest is
// the file (settings, highscores, ship file, picture, object description).
#include "core/shipfile.h"
#include "fuzz_support.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvat;
    if (size == 0) return 0;
    const uint8_t which = data[0] % 5;
    ++data;
    --size;
    Game* g = &fuzz::freshGame();
    switch (which) {
    case 0:
        fuzz::put("conf.dat", data, size);
        loadsettings(*g);
        break;
    case 1:
        fuzz::put("saves/f/score.sco", data, size);
        g->persist.cursave = "f";
        guard([&] { Scoreload(*g); });
        break;
    case 2: {
        fuzz::put("so.spo", data, size);
        classrec r{};
        guard([&] { readShipfile(fuzz::root() / "so.spo", r); });
        break;
    }
    case 3:
        fuzz::put("pic.bmp", data, size);
        guard([&] { loadBitmapSurface(fuzz::root() / "pic.bmp"); });
        break;
    case 4:
        fuzz::put("objs/f/obj", data, size);
        guard([&] { readObjectFile(*g, "\\objs\\f\\obj", 0); });
        break;
    }
    return 0;
}
