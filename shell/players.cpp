// A game for several players: one tick fed the frames of every player's slot, and the own view
// of a player other than the game's own one. Every machine of the game runs every rule with the
// same view (the camera on slot 0's ship, the first player's screen size and detail), so that
// the worlds stay alike whoever looks at them; a player in another slot is shown its own ship
// on a copy of the moment, drawn as an in-between frame is, firing no beams and playing no
// sound, while the rules view's frame is decided without being painted.
#include <algorithm>
#include <cmath>

#include "control/control.h"
#include "core/errors.h"
#include "core/geometry.h"
#include "frame/frame.h"
#include "missions/missions.h"
#include "render/draw.h"
#include "shell/shell.h"
#include "world/world.h"

namespace korvat {

namespace {

// The ship the own view follows: the player's own, else (none left) where the rules view looks.
int64_t viewShip(const Game& g) {
    return g.shell.view.slot > 0 ? localPlayerShip(g.world, g.shell.view) : -1;
}

// The rules view's camera formula, for the own camera: a third of the gap to the ship each tick.
void follow(const World& w, const objrec& s, int width, int height, int64_t& x, int64_t& y) {
    const dirstep& d = at(dirtab, s.heading);
    const double zoom = w.zoom.toDouble() > 0 ? w.zoom.toDouble() : 1;
    x = roundeven(double(x) + ((double(s.x) - double(d.dx)) - (double(x) + width / 2.0 / zoom)) / 3);
    y = roundeven(double(y) + ((double(s.y) - double(d.dy)) - (double(y) + height / 2.0 / zoom)) / 3);
}

}  // namespace

bool ownViewShown(const Game& g) { return g.shell.view.slot > 0 && g.world.mo == kModeGame; }

void moveOwnView(Game& g) {
    OwnView& v = g.shell.view;
    if (v.slot <= 0) return;
    const World& w = g.world;
    v.prevx = v.camx;
    v.prevy = v.camy;
    const int64_t ship = viewShip(g);
    if (ship < 0) {
        // No ship of the own: the player watches what the rules view shows.
        v.camx = w.shakex;
        v.camy = w.shakey;
        return;
    }
    const objrec& s = w.ships[size_t(ship)];
    if (!v.placed) {
        // The first time straight onto the ship.
        v.camx = int64_t(s.x) + 50 - v.width / 2;
        v.camy = int64_t(s.y) + 50 - v.height / 2;
        v.prevx = v.camx;
        v.prevy = v.camy;
        v.placed = true;
    }
    guard([&] { follow(w, s, v.width, v.height, v.camx, v.camy); });
}

void placeOwnView(Game& g, double t) {
    World& w = g.world;
    const OwnView& v = g.shell.view;
    const int64_t ship = viewShip(g);
    if (ship >= 0) {
        w.owni = ship;
        w.focusship = ship;
        w.sel = w.playersel[size_t(v.slot)];
    }
    t = std::clamp(t, 0.0, 1.0);
    const bool jump = std::llabs(v.camx - v.prevx) > 600 || std::llabs(v.camy - v.prevy) > 600;
    w.shakex = jump ? v.camx : int64_t(std::llround(double(v.prevx) + double(v.camx - v.prevx) * t));
    w.shakey = jump ? v.camy : int64_t(std::llround(double(v.prevy) + double(v.camy - v.prevy) * t));
    takeOwnScreen(w, v);
}

void drawOwnView(Game& g) {
    if (!g.shell.between) g.shell.between = std::make_unique<InBetween>();
    World& w = g.world;
    InputState& in = g.input;
    // Everything drawing may write is kept aside.
    keepDrawnState(g);
    auto device = std::move(g.audio.device);  // the rules view's frame made the sounds
    g.render.tween = true;
    guard([&] {
        placeOwnView(g, 1);
        DDfillrect(g.render.backbuffer, 0, 0, w.viewwidth, w.viewheight, 0);
        Draw(g);
        // The mouse aims from the own ship as this view shows it.
        cur(g);
    });
    // What the devices did in this view is the player's own: kept.
    const InputFrame sampled = in.sampled;
    const double curx = g.input.curx, cury = g.input.cury;
    const Integer butt = g.input.butt, butt2 = g.input.butt2;
    const int16_t prevx = in.prevcurx, prevy = in.prevcury, aimtimer = in.aimtimer;
    g.render.tween = false;
    g.audio.device = std::move(device);
    putBackDrawnState(g);
    in.sampled = sampled;
    g.input.curx = curx;
    g.input.cury = cury;
    g.input.butt = butt;
    g.input.butt2 = butt2;
    in.prevcurx = prevx;
    in.prevcury = prevy;
    in.aimtimer = aimtimer;
}

static_assert(kReplaySlots == kPlayerSlots, "a replay keeps a frame for every player slot");

void recordPlayersTick(Game& g, const InputFrame (&frames)[kPlayerSlots], const bool (&computer)[kPlayerSlots]) {
    ReplayState& r = g.replay;
    if (!r.recording || r.rec.frames.size() >= kReplayMaxTicks) return;
    r.rec.frames.push_back(frames[0]);
    uint8_t mask = 0;
    for (int k = 0; k < kPlayerSlots; ++k) {
        if (k > 0) r.rec.others.push_back(frames[k]);
        if (computer[k]) mask = uint8_t(mask | (1u << k));
    }
    r.rec.computer.push_back(mask);
    const uint32_t n = uint32_t(r.rec.frames.size());
    if (n % kReplayHashEvery == 0) r.rec.hashes.push_back({n, worldhash(g)});
}

void runPlayersTick(Game& g, const InputFrame (&frames)[kPlayerSlots], const bool (&computer)[kPlayerSlots]) {
    const bool hold = g.shell.holdframe;
    g.shell.holdframe = false;
    takeBlackBack(g);  // the tick may draw before its frame clears
    World& w = g.world;
    InputState& in = g.input;
    in.fed = true;
    in.frame = frames[0];
    in.frame.set(kInPaused, false);  // the in-game menu holds nobody's world
    for (int k = 1; k < kPlayerSlots; ++k) {
        in.others[size_t(k)] = frames[k];
        in.others[size_t(k)].set(kInPaused, false);
        if (k < w.players) w.playerai[size_t(k)] = computer[k];
    }
    in.sampled = InputFrame{};
    guard([&] { shipsnrup(g); });
    GameLoop(g);
    moveOwnView(g);
    g.shell.holdframe = hold;
    if (g.shell.video) drawLoop(g);
    g.shell.holdframe = false;
    applyMouse(g, in.frame);
    applyOtherFrames(g, FramePart::Mouse);
}

}  // namespace korvat
