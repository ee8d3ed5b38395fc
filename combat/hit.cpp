// Hits, damage and destruction: the one hit test, ship explosions, wreck drops, bursts,
// missile blasts, the blast wave and small explosions.
#include <algorithm>

#include "core/texts.h"
#include "audio/audio.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "render/render.h"

namespace korvat {

namespace {

constexpr int kShotTop = kShots - 1;
constexpr int kHitflareTop = 20;    // the flare cursor wraps from 20 to 0
constexpr int kExplosionTop = 50;
constexpr long kBlastTeam = 23450;  // no ship has this team: blasts hurt every side


// Runs one statement of the hit test; a failure is logged with the procedure's name.
template <class F>
void hitStatement(Game& g, const char* proc, const char* source, F&& statement) {
    guardProc(statement, [&](const GameError& e) {
        g.log.writeLn(procedureErrorLine(proc, e, source));
    });
}

// One ship is hit: flash, damage, push; destroyed when shield and hull are both spent.
void hitship(Game& g, int s, long x, long y, long D, partrec& p) {
    World& w = g.world;
    objrec& v = w.ships[s];
    const char* proc = "hit";
    auto st = [&](auto&& f) { hitStatement(g, proc, "Korvat", f); };

    w.getroffen = kTrue;
    st([&] { v.lasthitby = p.shooter; });
    st([&] {
        if (v.shield > 10)
            v.hitflash = kTrue;
        else
            astroexplosion(g, x, y);
    });
    if (w.mo != kModeMenu && w.mo != kModeGame) return;  // outside play nothing is damaged or spent

    st([&] { playsound(g, kSndHit, x, y, 0, 0, 1); });
    if (v.shield > 10) {
        const int c = ++w.hitflarecursor > kHitflareTop ? (w.hitflarecursor = 0) : w.hitflarecursor;
        v.hitflash = kTrue;
        partrec& f = w.hitflares[c];
        if (f.active) {
            st([&] { astroexplosion(g, x, y); });
        } else {
            st([&] { f.x = int64_t(x) - 12; });
            st([&] { f.y = int64_t(y) - 12; });
            f.age = 1;
            f.active = kTrue;
        }
    }

    st([&] { if (p.range < -10) p.range = 10; });
    st([&] { p.range -= 10; });
    if (p.range < 1) p.active = kFalse;

    st([&] { v.vx -= 3 * at(dirtab, p.dir).dx; });
    st([&] { v.vy -= 3 * at(dirtab, p.dir).dy; });
    v.aistate = 4;
    // The player's ship just taken over after a loss is spared: the hit pushes it, nothing more.
    if (s == w.owni && w.takeoverguard > 0) return;

    st([&] {
        if (v.shield > 0) {
            const classrec& k = at(w.shipclasses, v.shiptype);
            v.shield = roundeven(double(v.shield) -
                               fdiv(double(D) * 30, double(k.classshield) * double(v.shieldlevel + 1)));
        }
    });
    if (v.shield < 10) {
        if (s == w.owni) st([&] { playinfsound(g, kInfHullHit); });
        st([&] {
            const classrec& k = at(w.shipclasses, v.shiptype);
            v.hull = roundeven(double(v.hull) - fdiv(double(D) * 50, double(k.classhull) * 5));
        });
    }
    if (v.hull >= 10 || v.shield >= 10) return;

    // Destroyed: credit the shooter, count the loss, blow the ship up.
    st([&] { playinfsound(g, kInfKill); });
    const int top = lastShip(w);
    for (int j = 0; j <= top; ++j) {
        if (w.ships[j].shipid != p.shooter) continue;
        st([&] { ++w.shipstats[j].kills; });
        st([&] { w.shipstats[j].score += v.mklevel * 100; });
    }
    st([&] { ++w.shipstats[s].deaths; });
    st([&] { shipexplode(g, v, x, y, p.dir); });
    st([&] { dropwreck(g, x, y, v); });
    v.hitmark = 2;
    st([&] {
        w.sounddir += 5;
        if (w.sounddir > 60) w.sounddir = 1;
        w.sounddir += 5;
    });
}

// Builds one wreck item at the pickup cursor going out along direction c.
void wreckitem(Game& g, long x, long y, const objrec& v, int c, double speed, pickuprec& q) {
    const int t = c > 0 ? c : c + 59;
    guard([&] { q.x = int64_t(x) - at(dirtab, t).dx + 25; });
    guard([&] { q.y = int64_t(y) - at(dirtab, t).dy + 25; });
    guard([&] { q.vx = roundeven(-double(at(dirtab, t).dx) * speed); });
    guard([&] { q.vy = roundeven(-double(at(dirtab, t).dy) * speed); });
    q.frame = idiv(v.heading, 2);
    q.refill = v.shiptype;
    copyLevels(q, v);
    q.missiles = std::min<int64_t>(v.missiles, 2);
    q.admissiles = std::min<int64_t>(v.admissiles, 2);
    q.active = kTrue;
    (void)g;
}

// One ring of cluster fragments for a burst.
void burstfragments(Game& g, long x, long y, int kind) {
    World& w = g.world;
    int first = 1, step = 10, count = 6, fkind = 10, range = 1;
    if (kind == 2) { step = 20; count = 3; fkind = 20; }
    if (kind == 3) { step = 2; count = 30; fkind = 30; range = 20; }
    for (int n = 0; n < count; ++n) {
        const int o = first + n * step;
        const dirstep& d = dirtab[o];
        partrec& p = w.shots[nextCursor(w.shotcursor, kShotTop)];
        guard([&] { p.x = int64_t(x) + d.dx + 50; });
        guard([&] { p.y = int64_t(y) + d.dy + 50; });
        if (kind == 1) {
            p.vx = -3 * d.dx;
            p.vy = -3 * d.dy;
        } else {
            const double f = kind == 2 ? 1.0 : 2.0;
            const double r1 = g.rnd.next();
            const double r2 = g.rnd.next();
            p.vx = -f * double(d.dx) * r1;
            p.vy = -f * double(d.dy) * r2;
        }
        p.kind = fkind;
        p.range = range;
        p.power = 1;
        p.dir = o;
        p.active = kTrue;
    }
}

// The next spark ring at (x, y).
void sparkring(Game& g, long x, long y, long vx, long vy) {
    World& w = g.world;
    partrec& p = w.sparks[nextCursor(w.sparkcursor, kSparks - 1)];
    guard([&] { p.x = x; });
    guard([&] { p.y = y; });
    p.frame = 1;
    p.dir = 1;
    p.active = kTrue;
    guard([&] { p.vx = vx; });
    guard([&] { p.vy = vy; });
}

// The area effect on every ship and every asteroid.
void areaeffect(Game& g, long x, long y, long strength, int red, int areamode) {
    World& w = g.world;
    int m = 0, gr = 0, bl = 0;
    if (areamode == 1) { m = 1; gr = 20; bl = 5; }
    if (areamode == 2) { m = 5; gr = 200; bl = 15; }
    if (m != 0) {
        const int top = lastShip(w);
        for (int i = 0; i <= top; ++i)
            guard([&] { shockhit(g, w.ships[i], long(x) + 50, long(y) + 50, strength, red, gr, bl, m); });
    }
    for (objrec& a : w.asteroids) guard([&] { shockhit(g, a, x, y, 50, 0, 0, 0, 1); });
}

// The hit boxes: a ship's is the open square (x + 10, x + 90) x (y + 10, y + 90), an
// asteroid's the open square (x, x + 200) x (y, y + 200).
bool inShipBox(const objrec& v, int64_t px, int64_t py) {
    const int64_t vx = v.x.v, vy = v.y.v;
    return (vx + 10 < px) & (px < vx + 90) & (vy + 10 < py) & (py < vy + 90);
}

bool inAsteroidBox(const objrec& a, int64_t px, int64_t py) {
    const int64_t ax = a.x.v, ay = a.y.v;
    return (ax < px) & (px < ax + 200) & (ay < py) & (py < ay + 200);
}

// Marks bit b in every cell the box of inner points [x0, x1] x [y0, y1] reaches.
void markBox(HitGrid& grid, int64_t x0, int64_t x1, int64_t y0, int64_t y1, uint64_t b) {
    constexpr int n = HitGrid::kSide;
    const int64_t cx0 = x0 >> HitGrid::kShift, cx1 = std::min(x1 >> HitGrid::kShift, cx0 + n - 1);
    const int64_t cy0 = y0 >> HitGrid::kShift, cy1 = std::min(y1 >> HitGrid::kShift, cy0 + n - 1);
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) grid.cells[size_t(HitGrid::fold(cx, cy))] |= b;
}

}  // namespace

HitScan::HitScan(Game& g) : grid_(g.combat.grid) {
    if (!grid_.enabled) return;
    const World& w = g.world;
    grid_.cells.fill(0);
    grid_.top = lastShip(w);
    for (int s = 0; s <= grid_.top; ++s) {
        const objrec& v = w.ships[size_t(s)];
        // In 64 bits: a position near the end of the Long range still has its whole box.
        const int64_t x = v.x.v, y = v.y.v;
        markBox(grid_, x + 11, x + 89, y + 11, y + 89, uint64_t(1) << s);
    }
    for (size_t i = 0; i < w.asteroids.size(); ++i) {
        const objrec& a = w.asteroids[i];
        const int64_t x = a.x.v, y = a.y.v;
        markBox(grid_, x + 1, x + 199, y + 1, y + 199, uint64_t(1) << (32 + i));
    }
    grid_.live = true;
}

HitScan::~HitScan() { grid_.live = false; }

namespace {

void hitasteroid(Game& g, objrec& a, long x, long y, partrec& p) {
    World& w = g.world;
    if (!a.active || a.shipid == p.shooter) return;
    const char* proc = "hit(Asteroidenkollision)";
    auto st = [&](auto&& f) { hitStatement(g, proc, "", f); };
    w.getroffen = kTrue;
    st([&] { p.range -= 10; });
    if (p.range < 1) p.active = kFalse;
    st([&] { a.vx -= at(dirtab, p.dir).dx; });
    st([&] { a.vy -= at(dirtab, p.dir).dy; });
    if (aufbildschirm(g, a.x, a.y)) st([&] { astroexplosion(g, x, y); });
}

void hitshipif(Game& g, int s, long x, long y, long damage, partrec& p) {
    const objrec& v = g.world.ships[size_t(s)];
    if (v.team == p.kind || !v.active || v.hull < 0) return;
    hitship(g, s, x, y, damage, p);
}

}  // namespace

// The hit test at (x, y): every ship and asteroid there takes the hit in turn, ships by slot
// first, then the asteroids.
void hit(Game& g, long x, long y, long damage, partrec& p) {
    World& w = g.world;
    w.getroffen = kFalse;
    p.boltvar = 0;

    const int top = lastShip(w);
    const int64_t px = x, py = y;
    const HitGrid& grid = g.combat.grid;
    if (grid.live && grid.top == top) {
        const uint64_t cand = grid.cells[size_t(HitGrid::cell(px, py))];
        for (uint32_t m = uint32_t(cand); m != 0; m &= m - 1) {
            const int s = __builtin_ctz(m);
            if (inShipBox(w.ships[size_t(s)], px, py)) hitshipif(g, s, x, y, damage, p);
        }
        for (uint32_t m = uint32_t(cand >> 32); m != 0; m &= m - 1) {
            objrec& a = w.asteroids[size_t(__builtin_ctz(m))];
            if (inAsteroidBox(a, px, py)) hitasteroid(g, a, x, y, p);
        }
        return;
    }

    for (int s = 0; s <= top; ++s)
        if (inShipBox(w.ships[size_t(s)], px, py)) hitshipif(g, s, x, y, damage, p);
    for (objrec& a : w.asteroids)
        if (inAsteroidBox(a, px, py)) hitasteroid(g, a, x, y, p);
}

namespace {

// A hot fragment of ship v leaving (x, y) at the offset of direction o with velocity (cx, cy);
// the caller gives it its heading and frame and sets it going.
void hotfragment(partrec& p, long x, long y, int o, int64_t cx, int64_t cy, const objrec& v) {
    const dirstep& d = dirtab[o];
    guard([&] { p.x = int64_t(x) - d.dx; });
    guard([&] { p.y = int64_t(y) - d.dy; });
    guard([&] { p.vx = cx; });
    guard([&] { p.vy = cy; });
    p.shooter = v.shipid;
    p.age = 0;
}

}  // namespace

// A ship blows up at (x, y); k is the heading of the fatal projectile (0 for none).
void shipexplode(Game& g, objrec& v, long x, long y, int k) {
    World& w = g.world;
    int64_t cx = 0, cy = 0;
    if (k != 0) {
        guard([&] {
            cx = 2 * at(dirtab, k).dx;
            cy = 2 * at(dirtab, k).dy;
        });
    }

    // Debris: eight shots that fly and hit like gun shots, sparing the ship's own side.
    for (int o = 1; o <= 57; o += 8) {
        const dirstep& d = dirtab[o];
        const int64_t px = int64_t(x) + d.dx + 50, py = int64_t(y) + d.dy + 50;
        guard([&] { rauch(g, px, py); });
        partrec& p = w.shots[nextCursor(w.shotcursor, kShotTop)];
        guard([&] { p.x = px; });
        guard([&] { p.y = py; });
        guard([&] { p.vx = cx - 2 * d.dx; });
        guard([&] { p.vy = cy - 2 * d.dy; });
        p.kind = v.team;
        guard([&] { p.power = idiv(v.mklevel, 2); });
        p.dir = o;
        p.range = 20;
        p.active = kTrue;
    }

    if (aufbildschirm(g, x, y)) {
        guard([&] { playinfsound(g, kInfExplosion); });
        guard([&] { lightmake(g, 30, 8, 8); });
    }

    for (int o = 1; o <= 57; o += 4) {
        partrec& p = w.fragments[nextCursor(w.fragmentcursor, kFragments - 1)];
        hotfragment(p, x, y, o, cx, cy, v);
        p.dir = o;
        p.frame = 9 * o;
        p.active = kTrue;
    }
    for (int o = 0; o <= 15; o += 3) {
        partrec& p = w.cinders[nextCursor(w.cindercursor, kCinders - 1)];
        hotfragment(p, x, y, o, cx, cy, v);
        p.dir = 4 * o;
        p.frame = double(w.fragmentcursor) / 5;
        p.active = kTrue;
    }
    sparkring(g, x, y, long(roundeven(double(-cx) / 3)), long(roundeven(double(-cy) / 3)));

    if (v.active) guard([&] { dropwreck(g, x, y, v); });
    v.active = kFalse;
    guard([&] {
        // (The demonstration behind the menu tells nothing.)
        if (v.team == at(w.ships, w.owni).team && w.mo == kModeGame)
            newmessage(g, N_("Sie haben ein Schiff verloren!"), false);
    });
    guard([&] { playsound(g, kSndBlast, x, y, 0, 0, 1); });

    const int top = lastShip(w);
    for (int i = 0; i <= top; ++i)
        guard([&] { shockhit(g, w.ships[i], long(x) + 50, long(y) + 50, 50, 0, 0, 0, 1); });
    for (objrec& a : w.asteroids)
        guard([&] { shockhit(g, a, long(x) + 50, long(y) + 50, 50, 0, 0, 0, 1); });
}

// Bonus items carrying the wreck's equipment: one each side, and in a game a third that refills.
void dropwreck(Game& g, long x, long y, objrec& v) {
    World& w = g.world;
    nextCursor(w.pickupcursor, kPickups - 1);
    pickuprec& q1 = w.pickups[nextCursor(w.pickupcursor, kPickups - 1)];
    int c = int(v.heading) + 15;
    if (c > 60) c = int(v.heading) - 44;
    wreckitem(g, x, y, v, c, 0.5, q1);
    q1.droppedby = v.shipid;

    const int c2 = int(v.heading) - 15;
    pickuprec& q2 = w.pickups[nextCursor(w.pickupcursor, kPickups - 1)];
    wreckitem(g, x, y, v, c2, 0.5, q2);

    if (w.mo == kModeGame) {
        pickuprec& q3 = w.pickups[nextCursor(w.pickupcursor, kPickups - 1)];
        wreckitem(g, x, y, v, c2, 0.1, q3);
        q3.refill = 0;
    }
}

namespace {

// The ring of a blast: three points around (x, y), each hit twice with the given damage.
void ringhit(Game& g, long x, long y, long damage) {
    for (int o = 1; o <= 41; o += 20) {
        const dirstep& d = dirtab[o];
        for (int n = 0; n < 2; ++n)
            guard([&] { hit(g, long(x - d.dx), long(y - d.dy), damage, g.world.bolts[0]); });
    }
}

}  // namespace

// A burst: kind 1 is the full blast; kinds 2 to 4 are the smaller flashes of its cascade.
void burst(Game& g, long x, long y, int kind, int areamode, int ringhits, long rvx, long rvy) {
    if (kind >= 2 && kind <= 4 && !aufbildschirm(g, x, y)) return;
    if (kind >= 1 && kind <= 3) {
        guard([&] { playsound(g, kSndBlast, x, y, 0, 0, 1); });
        burstfragments(g, x, y, kind);
    }
    sparkring(g, x, y, rvx, rvy);
    if (kind != 1) return;

    if (ringhits > 0) ringhit(g, x, y, 500);
    areaeffect(g, x, y, 80, 120, areamode);
}

// A missile explosion: shrapnel, a spark ring and the blast wave.
void rocketblast(Game& g, long x, long y, int areamode, int ringhits) {
    World& w = g.world;
    guard([&] { playsound(g, kSndBlast, x, y, 0, 0, 1); });
    for (int o = 1; o <= 56; o += 5) {
        const dirstep& d = dirtab[o];
        partrec& p = w.shots[nextCursor(w.shotcursor, kShotTop)];
        guard([&] { p.x = int64_t(x) + d.dx + 50; });
        guard([&] { p.y = int64_t(y) + d.dy + 50; });
        p.vx = -2 * d.dx;
        p.vy = -2 * d.dy;
        p.kind = 0;
        p.power = 1;
        p.dir = o;
        p.range = 30;
        p.active = kTrue;
    }
    sparkring(g, x, y, 0, 0);
    if (ringhits > 0) ringhit(g, x, y, 100);
    areaeffect(g, x, y, 50, 100, areamode);
}

// The blast wave from (cx, cy) reaching body b: a hit when it is close, and a push away.
void shockhit(Game& g, objrec& b, long cx, long cy, long strength, int red, int green, int blue,
              long m) {
    World& w = g.world;
    const int h = sanimp(double(b.x), double(b.y), double(cx), double(cy));
    int c = dist(b.x, b.y, cx, cy);
    if (c > 12) return;
    if (c == 0) c = 1;
    w.bolts[0].kind = kBlastTeam;
    if (c < 2)
        guard([&] { hit(g, b.x + 50, b.y + 50, long(roundeven(double(m) * double(strength) / c)), w.bolts[0]); });
    const int div = std::max(c, 10);
    guard([&] { b.vx = roundeven(double(b.vx) + double(strength) * double(dirtab[h].dx) / div); });
    guard([&] { b.vy = roundeven(double(b.vy) + double(strength) * double(dirtab[h].dy) / div); });
    guard([&] {
        if (b.shipid == at(w.ships, w.owni).shipid && (red != 0 || green != 0 || blue != 0))
            lightmake(g, red, green, blue);
    });
}

// A small explosion at (x, y) with a puff of smoke.
void astroexplosion(Game& g, long x, long y) {
    World& w = g.world;
    guard([&] { rauch(g, x, y); });
    if (aufbildschirm(g, x, y)) guard([&] { lightmake(g, 5, 0, 0); });
    partrec& e = w.explosions[nextCursor(w.explosioncursor, kExplosionTop)];
    guard([&] { e.x = int64_t(x) - 12; });
    guard([&] { e.y = int64_t(y) - 12; });
    e.age = 1;
    e.active = kTrue;
    guard([&] { playsound(g, kSndSmallBlast, x, y, 0, 0, 1); });
}

// A smoke puff at (x, y).
void rauch(Game& g, long x, long y) {
    World& w = g.world;
    partrec& p = w.smoke[nextCursor(w.smokecursor, kSmoke - 1)];
    guard([&] { p.x = int64_t(x) - 25; });
    guard([&] { p.y = int64_t(y) - 25; });
    p.dir = 1;
    p.frame = 1;
    p.active = kTrue;
    p.age = 0;
}

}  // namespace korvat
