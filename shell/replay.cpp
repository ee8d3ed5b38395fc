// Playing a replay back: the recorded start is laid out as the game had it when it began, and
// from then on every tick takes its input frame from the replay.
#include "control/control.h"
#include "persist/persist.h"
#include "shell/shell.h"

namespace korvat {

void beginReplay(Game& g, Replay&& r) {
    // The view the recorded game started with (some rules read its size).
    setViewSize(g, r.start.swidth, r.start.sheight, r.start.viewwidth, r.start.viewheight);
    loadReplayStart(g, r.start);
    g.world.mo = kModeGame;
    // The rest of the tick the game was started in.
    applyMouse(g, r.start.first);
    ReplayState& rs = g.replay;
    rs.recording = false;
    rs.startpending = false;
    rs.play = std::move(r);
    rs.next = 0;
    rs.nexthash = 0;
    rs.nextsize = 0;
    rs.over = false;
    rs.overticks = 0;
    rs.mismatch = 0;
    rs.playing = true;
    g.input.fed = true;
}

}  // namespace korvat
