// The E-gun: a jagged lightning bolt from the ship's centre that wanders about the heading to
// its target, forks twice into smaller branches and hurts whatever it touches. A bolt is made
// and drawn in the same frame, in screen coordinates; its hit tests go back to world points.

#include <algorithm>

#include "audio/audio.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "render/draw.h"

namespace korvat {

namespace {

// Swings a bolt's direction by up to `amount` headings, to alternating sides, and wraps it
// into 1..59 by 58.
int swingbolt(Game& g, int d, int amount) {
    const double r = g.rnd.next();
    int64_t nd = g.combat.flip ? roundeven(d - amount * r) : roundeven(d + amount * r);
    g.combat.flip = !g.combat.flip;
    if (nd >= 60) nd -= 58;
    if (nd <= 0) nd += 58;
    return static_cast<int>(nd);
}

// Moves the tip a tenth of a step forwards along d and makes it the bolt's probe.
void advancetip(Game& g, int64_t& px, int64_t& py, int d, bool setkind, int t) {
    const dirstep& step = at(dirtab, d);
    px = roundeven(static_cast<double>(px) - 0.1 * static_cast<double>(step.dx));
    py = roundeven(static_cast<double>(py) - 0.1 * static_cast<double>(step.dy));
    partrec& probe = g.world.bolts[1];
    probe.x = px;
    probe.y = py;
    probe.onscreen = kTrue;
    if (setkind) probe.kind = t;
}

// Hit test at the tip (screen point) with the bolt's probe; true when it hit something.
bool striketip(Game& g, int64_t px, int64_t py, long damage) {
    World& w = g.world;
    hit(g, static_cast<long>(px + w.shakex), static_cast<long>(py + w.shakey), damage, w.bolts[1]);
    return w.getroffen != 0;
}

// One frame of the bolt picture, OR-blended at the screen point.
void boltglow(Game& g, int64_t x, int64_t y, long frame, bool zoomed) { beambolt(g, x, y, frame, zoomed); }

// The segments at which a bolt makes a hit test.
inline bool probesegment(int j) { return j == 2 || j == 4 || j == 8 || j == 16; }

}  // namespace

// The E-gun of slot s fires along heading h for side t: fifteen groups of up to twenty
// segments, with branches after the fourth and the fourteenth group. The first thing it hits
// ends the bolt.
void lightning(Game& g, int s, int h, int t) {
    World& w = g.world;
    const objrec& S = at(w.ships, s);

    // The crackle moves with the ship.
    guard([&] {
        playsound(g, kSndLightning, S.x, S.y, static_cast<long>(roundeven(S.vx / 20.0)),
                  static_cast<long>(roundeven(S.vy / 20.0)), 1);
    });
    const int64_t cx = S.x - w.shakex + 50;
    const int64_t cy = S.y - w.shakey + 50;
    guard([&] { boltglow(g, cx, cy, 1, false); });

    int64_t px = cx;
    int64_t py = cy;
    int d = h;
    g.combat.flip = false;
    bool struck = false;  // the bolt's most recent hit test hit something

    for (int i = 1; i <= 15; ++i) {
        d = swingbolt(g, d, 5);
        const int n = static_cast<int>(roundeven(20 * g.rnd.next()));
        for (int j = 1; j <= n; ++j) {
            advancetip(g, px, py, d, true, t);
            if (probesegment(j)) struck = striketip(g, px, py, 4000);
            const long k = std::clamp<long>(i / 2, 1, 9);
            guard([&] { boltglow(g, px, py, 1 + k, true); });
            if (struck || i == 15) return;
        }
        struck = striketip(g, px, py, 2000);
        if (i == 4 || i == 14) struck = smalllightning(g, px, py, d, t, struck);
    }
}

// A side branch from the screen point (x, y) along d: up to thirty groups of up to ten weaker
// segments. `struck` is the bolt's last hit result; the branch returns its own.
bool smalllightning(Game& g, long x, long y, int d, int t, bool struck) {
    int64_t px = x;
    int64_t py = y;
    g.combat.flip = false;
    for (int i = 1; i <= 60; ++i) {
        d = swingbolt(g, d, 10);
        const int n = static_cast<int>(roundeven(10 * g.rnd.next()));
        for (int j = 1; j <= n; ++j) {
            advancetip(g, px, py, d, false, t);
            if (probesegment(j)) struck = striketip(g, px, py, 200);
            const double k = std::clamp(i / 2.0, 1.0, 8.0);
            guard([&] { boltglow(g, px, py, static_cast<long>(roundeven(1 + k)), true); });
            if (struck || i == 30) return struck;
        }
        struck = striketip(g, px, py, 200);
    }
    return struck;
}

}  // namespace korvat
