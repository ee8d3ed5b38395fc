// Playing a replay back: the recorded start is laid out as the game had it when it began, and
// from then on every tick takes its input frame from the replay.
#include "control/control.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "world/world.h"

namespace korvat {

void beginReplay(Game& g, Replay&& r) {
    // The view the recorded game started with (some rules read its size).
    setViewSize(g, r.start.swidth, r.start.sheight, r.start.viewwidth, r.start.viewheight);
    ReplayState& rs = g.replay;
    rs.play = std::move(r);
    const ReplayStart& st = rs.play.start;
    rs.playing = true;  // (watching a replay reaches no new mission of the campaign)
    GameStart s;
    s.save = st.save;
    s.files = &st.files;
    s.rules = &st;
    s.difficulty = st.difficulty;
    s.carry = long(st.carry);
    s.record = false;
    // Games recorded before every start laid a campaign's mission out in its own sector played
    // it where start-up left the view.
    s.ownsector = rs.play.version >= 3;
    beginGame(g, s);
    // A game for several seen from one machine: its players in their places, the rules' view.
    if (st.players > 1) {
        seatplayers(g, st.players);
        if (st.mode == 1) splitTeams(g);
        g.shell.view = OwnView{};
        g.shell.view.width = int(g.world.SWidth);
        g.shell.view.height = int(g.world.SHeight);
        g.shell.view.slot = 0;
    }
    // The rest of the tick the game was started in (replays of older make).
    applyMouse(g, st.first);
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
