// Mission scripts: any text runs line by line through the interpreter without a crash, a hang
// or a flood (the script file's own size limit is the reader's, tested elsewhere).
#include "fuzz_support.h"
#include "missions/missions.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvat;
    Game* g = &fuzz::freshGame();
    g->world.ships[0].active = kTrue;
    MissionState& m = g->missions;
    m.scripttext.assign(reinterpret_cast<const char*>(data), size);
    m.scriptpos = 0;
    m.scriptopen = true;
    m.scriptfile = "\\saves\\f\\ini.korvats";
    for (int t = 0; t < 300 && m.scriptpos < m.scripttext.size(); ++t) {
        g->world.scriptrun = kTrue;
        m.waitticks = 0;
        guard([&] { scriptStep(*g); });
        guard([&] { shipsnrup(*g); });
    }
    return 0;
}
