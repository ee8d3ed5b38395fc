// Replay files: any bytes go through the replay reader; a replay it accepts lays out its start
// and feeds its first frames to three ticks of the world, without a crash or undefined
// behaviour.
#include "control/control.h"
#include "core/replayfile.h"
#include "fuzz_support.h"
#include "persist/persist.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvat;
    Replay r;
    std::string error;
    if (decodeReplay(std::string_view(reinterpret_cast<const char*>(data), size), r, error) != ReplayRead::Ok)
        return 0;
    Game* g = &fuzz::freshGame();
    GameStart s;
    s.save = r.start.save;
    s.files = &r.start.files;
    s.rules = &r.start;
    s.difficulty = r.start.difficulty;
    s.carry = long(r.start.carry);
    s.record = false;
    guard([&] { beginGame(*g, s); });
    guard([&] { applyMouse(*g, r.start.first); });
    g->input.fed = true;
    for (size_t t = 0; t < 3 && t < r.frames.size(); ++t) {
        g->input.frame = r.frames[t];
        guard([&] { GameLoop(*g); });
        guard([&] { applyMouse(*g, g->input.frame); });
    }
    g->input.fed = false;
    g->input.frame = InputFrame{};
    return 0;
}
