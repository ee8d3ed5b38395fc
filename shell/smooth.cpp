// Smooth motion: the frames between two ticks. The world ticks every 60 ms as always; the tick's
// own frame is drawn right after the tick (with everything a frame does to the world) and kept
// until the tick's time is up, while in-between frames show every moving thing on its way from
// its place of the tick before to its place of the last tick. An in-between frame is drawn on a
// copy of the moment: whatever drawing writes is put back afterwards and it plays no sound, so
// the world goes on exactly as with one frame per tick.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors.h"
#include "frame/frame.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "shell/shell.h"

namespace korvat {

namespace {

// Farther than this in one tick is a jump (the sector's edge, a slot taken by something new),
// not a motion: such a thing is shown where it is now.
constexpr int64_t kLongestStep = 600;

void place(Long& now, const Long& before, double t) {
    const int64_t a = before, b = now;
    now = Long(static_cast<int64_t>(std::lround(static_cast<double>(a) + double(b - a) * t)));
}

bool closeBy(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return std::llabs(ax - bx) <= kLongestStep && std::llabs(ay - by) <= kLongestStep;
}

// Things of a table that were there at both ticks (same kind, same shooter, not younger).
template <class Table>
void placeParticles(Table& now, const Table& before, double t) {
    for (size_t i = 0; i < now.size(); ++i) {
        partrec& p = now[i];
        const partrec& q = before[i];
        if (!p.active || !q.active || p.shooter != q.shooter || p.kind != q.kind || p.age < q.age ||
            !closeBy(p.x, p.y, q.x, q.y))
            continue;
        place(p.x, q.x, t);
        place(p.y, q.y, t);
    }
}

// The modes that show the world running behind their pages: all of them (named, so that a mode
// added without the world behind it is not drawn between the ticks by mistake).
bool worldBehind(int16_t mo) {
    return mo == kModeMenu || mo == kModeGame || mo == kModeGameOver || mo == kModeLoadPage ||
           mo == kModeFailed || mo == kModeWon;
}

}  // namespace

void placeBetween(World& w, const World& before, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // The camera and the star field: a jump of the camera (a new sector) is no motion.
    const bool camera = closeBy(w.shakex, w.shakey, before.shakex, before.shakey);
    if (camera) {
        place(w.shakex, before.shakex, t);
        place(w.shakey, before.shakey, t);
        for (size_t k = 0; k < w.starlayers.size(); ++k) {
            starlayer& s = w.starlayers[k];
            const starlayer& b = before.starlayers[k];
            if (!closeBy(s.sx, s.sy, b.sx, b.sy)) continue;
            place(s.sx, b.sx, t);
            place(s.sy, b.sy, t);
        }
    }
    for (size_t i = 0; i < w.ships.size(); ++i) {
        objrec& s = w.ships[i];
        const objrec& b = before.ships[i];
        if (!s.active || !b.active || s.shipid != b.shipid || !closeBy(s.x, s.y, b.x, b.y))
            continue;
        place(s.x, b.x, t);
        place(s.y, b.y, t);
    }
    for (size_t i = 0; i < w.asteroids.size(); ++i) {
        objrec& a = w.asteroids[i];
        const objrec& b = before.asteroids[i];
        if (!a.active || !b.active || !closeBy(a.x, a.y, b.x, b.y)) continue;
        place(a.x, b.x, t);
        place(a.y, b.y, t);
    }
    placeParticles(w.shots, before.shots, t);
    placeParticles(w.rockets, before.rockets, t);
    placeParticles(w.flashes, before.flashes, t);
    placeParticles(w.explosions, before.explosions, t);
    placeParticles(w.smoke, before.smoke, t);
    placeParticles(w.sparks, before.sparks, t);
    placeParticles(w.fragments, before.fragments, t);
    placeParticles(w.cinders, before.cinders, t);
    placeParticles(w.hitflares, before.hitflares, t);
}

bool smoothWanted(const Game& g) {
    const World& w = g.world;
    return g.shell.smooth && g.shell.video && g.platform && g.platform->interactive() &&
           g.render.paint && worldBehind(w.mo) && w.waiting == 0 &&
           g.render.screen.fadephase == 0;
}

void keepWorldBefore(Game& g) {
    if (!g.shell.between) g.shell.between = std::make_unique<InBetween>();
    g.shell.between->before = g.world;
    g.shell.between->haveBefore = true;
}

void keepDrawnState(Game& g) {
    InBetween& k = *g.shell.between;
    // The copies reuse their room: no allocation.
    k.world = g.world;
    k.screen = g.render.screen;
    k.ui = g.ui;
    k.sectorobjs = g.missions.sectorobjs;
    k.rnd = g.rnd;
    k.input = g.input;
    k.netpage = g.net.page;
    k.netediting = g.net.editing;
    k.blinkcount = g.persist.blinkcount;
}

void putBackDrawnState(Game& g) {
    const InBetween& k = *g.shell.between;
    g.world = k.world;
    g.render.screen = k.screen;
    g.ui = k.ui;
    g.missions.sectorobjs = k.sectorobjs;
    g.rnd = k.rnd;
    g.input = k.input;
    g.net.page = k.netpage;
    g.net.editing = k.netediting;
    g.persist.blinkcount = k.blinkcount;
}

void drawBetween(Game& g, double t) {
    if (!g.shell.between || !g.shell.between->haveBefore) return;
    InBetween& k = *g.shell.between;
    World& w = g.world;
    keepDrawnState(g);
    const bool black = takeBlackBack(g);
    auto device = std::move(g.audio.device);  // silent
    g.render.tween = true;
    // The cursor follows the mouse at the frame's moment.
    const double curx = g.input.curx, cury = g.input.cury;
    guard([&] {
        placeBetween(w, k.before, t);
        if (ownViewShown(g)) placeOwnView(g, t);
        // Clicks are for the tick.
        g.input.butt = 0;
        g.input.butt2 = 0;
        // The in-between frame before may have left the back buffer black already.
        if (!black) DDfillrect(g.render.backbuffer, 0, 0, w.viewwidth, w.viewheight, 0);
        Draw(g);
        drawModePage(g);
        PictureTables& pt = g.render.pt;
        DDblendframe(g, pt.pics[kPicCursor], pt.picrects[kPicCursor], curx - 25, cury - 25, 1, 50,
                     false, true, false, 0, 0);
        flipBetween(g);
    });
    g.render.tween = false;
    g.audio.device = std::move(device);
    putBackDrawnState(g);
    frameShown(g);
}

}  // namespace korvat
