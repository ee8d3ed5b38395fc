// Collisions: ships against asteroids (pixel-exact), bodies against ships and solid scenery,
// and asteroids against asteroids. Bodies bounce; damage goes through the hit test.
#include <algorithm>

#include "combat/combat.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "render/pictures.h"

namespace korvat {

namespace {

// The raw pixel of the asteroid picture; a picture that is missing or too small fails.
uint32_t asteroidpixel(const Surface& pic, int64_t x, int64_t y) {
    if (!pic.set || x < 0 || y < 0 || x >= pic.w || y >= pic.h) raiseError(kErrInvalidCall);
    return DDgetpixel(pic, long(x), long(y));
}

// The body against the solid scenery: a point ahead of its centre on a solid pixel bounces it.
void scenerycollision(Game& g, objrec& b) {
    World& w = g.world;
    for (const sectorobj& o : g.missions.sectorobjs) {
        if (o.objtype != 3) continue;
        int64_t qx = 0, qy = 0;
        guard([&] { qx = roundeven(double(b.x) + 50 + double(b.vx) / 10); });
        guard([&] { qy = roundeven(double(b.y) + 50 + double(b.vy) / 10); });
        if (structhit(g, long(qx), long(qy), o) != 1) continue;
        guard([&] { hit(g, long(qx), long(qy), 10, w.crashrec); });
        guard([&] { b.vx = roundeven(double(-b.vx) / 2); });
        guard([&] { b.vy = roundeven(double(-b.vy) / 2); });
        guard([&] { b.x = roundeven(double(b.x) + double(b.vx) / 6); });
        guard([&] { b.y = roundeven(double(b.y) + double(b.vy) / 6); });
    }
}

}  // namespace

// 1 when the point lies strictly inside the object's picture on a pixel above 10, else 0.
int structhit(Game& g, long qx, long qy, const sectorobj& o) {
    int result = 0;
    guard([&] {
        const PictureTables& pt = g.render.pt;
        const Surface& pic = at(pt.objpics, o.picindex);
        const RECT& r = at(pt.objrects, o.picindex);
        const int64_t left = o.x, top = o.y, right = o.x + int64_t(r.Right),
                      bottom = o.y + int64_t(r.Bottom);
        if (!(left < qx && qx < right && top < qy && qy < bottom)) return;
        if (!pic.set) return;
        if (DDgetpixel(pic, long(qx - left), long(qy - top)) > 10) result = 1;
    });
    return result;
}

// Ship against the asteroids: up to four probe points of the ship tested against the solid
// pixels of the asteroid picture. A collision swaps momentum and hurts the ship.
void kollision(Game& g, objrec& s) {
    World& w = g.world;
    const Surface& pic = g.render.pt.pics[kPicAsteroid];
    static constexpr int probes[4][2] = {{20, 20}, {80, 20}, {20, 80}, {80, 80}};
    guardProc(
        [&] {
            for (objrec& a : w.asteroids) {
                // No probe can be inside when the span of the probes misses the box.
                const int64_t ax = a.x.v, ay = a.y.v, sx = s.x.v, sy = s.y.v;
                if (!((ax < sx + 80) & (sx + 20 < ax + 200) & (ay < sy + 80) & (sy + 20 < ay + 200)))
                    continue;
                if (!a.active) continue;
                int64_t e = 0, d = 0;
                bool solid = false;
                for (const auto& pr : probes) {
                    const int64_t px = s.x + pr[0], py = s.y + pr[1];
                    if (!(a.x < px && px < a.x + 200 && a.y < py && py < a.y + 200)) continue;
                    if (asteroidpixel(pic, px - a.x, py - a.y) != 0) {
                        e = px - a.x;
                        d = py - a.y;
                        solid = true;
                        break;
                    }
                }
                if (!solid) continue;

                a.vx = double(s.vx) * 0.5;
                a.vy = double(s.vy) * 0.5;
                s.vx = s.x - a.x - 100;
                s.vy = s.y - a.y - 100;
                const int o = sanimp(double(s.x), double(s.y), double(a.x), double(a.y));
                const int64_t impact = dist(s.vx, s.vy, -a.vx, -a.vy);
                s.vx += 50 * dirtab[o].dx;
                s.vy += 50 * dirtab[o].dy;
                a.vx = s.vx - 50 * dirtab[o].dx;
                a.vy = s.vy - 50 * dirtab[o].dy;
                w.crashrec.shooter = 100;
                hit(g, long(a.x + e), long(a.y + d), long(impact * 600), w.crashrec);
                hit(g, long(a.x + e), long(a.y + d), long(impact * 600), w.crashrec);
            }
        },
        [](const GameError&) {});
}

// A ship or an asteroid against the ships: the first corner inside another ship's box pushes
// the body away and hurts what it touches by a tenth of the body's shield and hull.
void Kollision2(Game& g, objrec& b) {
    World& w = g.world;
    static constexpr int probes[4][2] = {{10, 10}, {80, 10}, {10, 80}, {80, 80}};
    const int top = lastShip(w);
    for (int i = 0; i <= top; ++i) {
        objrec& t = w.ships[i];
        // No probe can be inside when the span of the probes misses the box.
        const int64_t tx = t.x.v, ty = t.y.v, bx = b.x.v, by = b.y.v;
        if (!((tx < bx + 80) & (bx + 10 < tx + 100) & (ty < by + 80) & (by + 10 < ty + 100))) continue;
        if (!t.active || t.shipid == b.shipid) continue;
        int64_t e = 0, gy = 0;
        bool inside = false;
        for (const auto& pr : probes) {
            const int64_t px = b.x + pr[0], py = b.y + pr[1];
            if (t.x < px && px < t.x + 100 && t.y < py && py < t.y + 100) {
                e = px - t.x;
                gy = py - t.y;
                inside = true;
                break;
            }
        }
        if (!inside) continue;
        const int h = sanimp(double(b.x), double(b.y), double(t.x), double(t.y));
        guard([&] { b.vx += 10 * dirtab[h].dx; });
        guard([&] { b.vy += 10 * dirtab[h].dy; });
        int64_t damage = 0;
        guard([&] { damage = roundeven(double(b.shield + b.hull) / 10); });
        const long hx = long(t.x + e), hy = long(t.y + gy);
        guard([&] { hit(g, hx, hy, long(damage), w.bolts[0]); });
        guard([&] { hit(g, hx, hy, long(damage), w.bolts[0]); });
    }
    scenerycollision(g, b);
}

// Asteroid `index` against the other asteroids: both are pushed apart, no damage.
void kollisionast(Game& g, objrec& a, int index) {
    World& w = g.world;
    static constexpr int probes[4][2] = {{10, 20}, {180, 20}, {20, 180}, {180, 180}};
    for (int i = 0; i < kShips; ++i) {
        if (i == index) continue;
        objrec& q = w.asteroids[i];
        if (!q.active) continue;
        bool touch = false;
        for (const auto& pr : probes) {
            const int64_t px = a.x + pr[0], py = a.y + pr[1];
            if (q.x < px && px < q.x + 180 && q.y < py && py < q.y + 180) {
                touch = true;
                break;
            }
        }
        if (!touch) continue;
        const int l = sanimp(double(a.x), double(a.y), double(q.x), double(q.y));
        guard([&] { a.vx += 2 * dirtab[l].dx; });
        guard([&] { a.vy += 2 * dirtab[l].dy; });
        guard([&] { q.vx -= 5 * dirtab[l].dx; });
        guard([&] { q.vy -= 5 * dirtab[l].dy; });
    }
}

}  // namespace korvat
