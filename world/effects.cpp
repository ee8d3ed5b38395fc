// The walks after the ships: asteroids, the asteroid carry, muzzle flashes, bonus items, small
// explosions, the star gate, smoke, shield flares, sparks and hot fragments.
#include <algorithm>

#include "core/texts.h"
#include "audio/audio.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "render/render.h"
#include "world/world.h"

namespace korvat {

namespace {

// Frees an effect entry the way most effect tables do: age 1, frame 1.
void freeEntry(partrec& p) {
    p.active = kFalse;
    p.age = 1;
    p.frame = 1;
}

}  // namespace

// Asteroids drift, bounce off each other and off ships, and wrap around the ships' box.
void moveasteroids(Game& g) {
    World& w = g.world;
    for (int i = 0; i < kShips; ++i) {
        objrec& a = w.asteroids[i];
        if (!a.active) continue;
        guard([&] { a.x = roundeven(double(a.x) + double(a.vx) * 0.05); });
        guard([&] { a.y = roundeven(double(a.y) + double(a.vy) * 0.05); });
        guard([&] { kollisionast(g, a, i); });
        guard([&] { Kollision2(g, a); });
        guard([&] { a.vx = a.vx - idiv(a.vx, 50); });
        guard([&] { a.vy = a.vy - idiv(a.vy, 50); });
        a.moved = kTrue;
        const boxrec& b = w.shipbox;
        guard([&] { if (a.x > b.right + 1100) a.x = b.left - 1000; });
        guard([&] { if (a.x < b.left - 1100) a.x = b.right + 1000; });
        guard([&] { if (a.y > b.bottom + 1100) a.y = b.top - 1000; });
        guard([&] { if (a.y < b.top - 1100) a.y = b.bottom + 1000; });
    }
}

// A ship slot of type 0 carries the asteroid of its index.
void carryasteroids(Game& g) {
    World& w = g.world;
    const int top = lastShip(w);
    for (int i = 0; i <= top; ++i) {
        objrec& s = w.ships[i];
        if (!s.active || s.shiptype != 0) continue;
        guard([&] { w.asteroids[i].x = s.x - 30; });
        guard([&] { w.asteroids[i].y = s.y + 40; });
    }
}

// A muzzle flash shows for one tick.
void moveflashes(Game& g) {
    for (partrec& f : g.world.flashes) {
        if (!f.active) continue;
        if (f.age >= 1) {
            f.active = kFalse;
            f.age = 0;
        }
        guard([&] { ++f.age; });
    }
}

// Bonus items drift, spin, may be collected, and burst after 250 ticks.
void movepickups(Game& g) {
    World& w = g.world;
    for (int p = 0; p < kPickups; ++p) {
        pickuprec& q = w.pickups[p];
        if (!q.active) continue;
        guard([&] { q.x = q.x + q.vx; });
        guard([&] { q.y = q.y + q.vy; });
        guard([&] { ++q.frame; });
        if (q.frame >= 30) q.frame = 1;
        guard([&] { ++q.life; });
        guard([&] { collectpickup(g, p); });
        if (q.life >= 251) {
            q.active = kFalse;
            q.life = 1;
            q.frame = 1;
            guard([&] { astroexplosion(g, q.x + 25, q.y + 25); });
        }
    }
}

// The first ship whose box strictly holds the item, and that did not drop it, collects it.
void collectpickup(Game& g, int p) {
    World& w = g.world;
    pickuprec& q = at(w.pickups, p);
    const int top = lastShip(w);
    int i = -1;
    const int64_t qx = q.x.v, qy = q.y.v;
    for (int j = 0; j <= top; ++j) {
        const objrec& s = w.ships[j];
        const int64_t sx = s.x.v, sy = s.y.v;
        // The box first, without branches: it turns away nearly every ship.
        if (!((sx < qx) & (qx < sx + 100) & (sy < qy) & (qy < sy + 100))) continue;
        if (s.active && s.shipid != q.droppedby) {
            i = j;
            break;
        }
    }
    if (i < 0) return;

    objrec& s = w.ships[i];
    const bool own = i == w.owni;
    if (own) guard([&] { playinfsound(g, kInfPickup); });
    guard([&] { w.shipstats[i].score += q.mklevel * 10; });
    guard([&] { s.shield += q.mklevel * 100; });
    if (q.refill == 0) {
        s.shield = 1000;
        s.charge = 1000;
        s.energy = 1000;
    }
    bool skip = false;
    if (s.egun < q.egun) {
        s.egun = q.egun;
        if (own) {
            g.input.selweapon = 2;
            guard([&] { playinfsound(g, kInfUpgrade); });
            skip = true;
        }
    }
    if (!skip) {
        if (s.phaserlevel < q.phaserlevel) s.phaserlevel = q.phaserlevel;
        if (s.missilekind < q.missilekind) s.missilekind = q.missilekind;
        guard([&] { s.detpacks += q.detpacks; });
        if (q.missiles > 0) guard([&] { s.missiles += q.missiles; });
        if (q.admissiles > 0) guard([&] { s.admissiles += q.admissiles; });
        if (s.mklevel < q.mklevel) {
            guard([&] { playinfsound(g, kInfUpgrade); });
            s.mklevel = q.mklevel;
        }
        if (s.shieldlevel < q.shieldlevel) {
            if (own) guard([&] { newmessage(g, N_("Schildsysteme Verbessert"), false); });
            s.shieldlevel = q.shieldlevel;
        }
    }
    q.active = kFalse;
    q.shieldlevel = 0;
    q.phaserlevel = 0;
    q.missilekind = 0;
    q.mklevel = 0;
}

// Small explosions last six ticks.
void moveexplosions(Game& g) {
    for (partrec& e : g.world.explosions) {
        if (!e.active) continue;
        guard([&] { ++e.age; });
        if (e.age >= 6) freeEntry(e);
    }
}

// The star gate drifts and turns through its 18 frames.
void movegate(Game& g) {
    for (objrec& o : g.world.gate) {
        if (!o.active) continue;
        guard([&] { o.x = o.x + o.vx; });
        guard([&] { o.y = o.y + o.vy; });
        guard([&] { ++o.heading; });
        if (o.heading >= 19) o.heading = 1;
    }
}

// Smoke, first pass: the puff's frame runs to 16.
void movesmoke1(Game& g) {
    for (partrec& p : g.world.smoke) {
        if (!p.active) continue;
        guard([&] { ++p.frame; });
        if (p.frame >= 16)
            freeEntry(p);
        else if (p.age >= 201)
            freeEntry(p);
    }
}

// Shield flares last three ticks.
void movehitflares(Game& g) {
    for (partrec& p : g.world.hitflares) {
        if (!p.active) continue;
        guard([&] { ++p.age; });
        if (p.age >= 3) freeEntry(p);
    }
}

// Debris sparks fly and animate one frame every second tick.
void movesparks(Game& g) {
    for (partrec& p : g.world.sparks) {
        if (p.active) {
            guard([&] { p.x = p.x + p.vx; });
            guard([&] { p.y = p.y + p.vy; });
            guard([&] { ++p.subtick; });
            if (p.subtick >= 2) {
                guard([&] { ++p.frame; });
                p.subtick = 1;
            }
        }
        if (p.frame >= 10) freeEntry(p);
    }
}

// Hot fragments of a destroyed ship: fly out, slow down and still hit.
void movefragments(Game& g) {
    World& w = g.world;
    const HitScan scan(g);  // no body moves while the projectiles fly
    for (partrec& p : w.fragments) {
        if (!p.active) continue;
        p.onscreen = kTrue;
        guard([&] { ++p.age; });
        guard([&] { ++p.frame; });
        guard([&] { p.x = p.x + p.vx + at(dirtab, p.dir).dx * 2; });
        guard([&] { p.y = p.y + p.vy + at(dirtab, p.dir).dy * 2; });
        guard([&] { p.vx = roundeven(double(p.vx) - double(p.vx) / 10); });
        guard([&] { p.vy = roundeven(double(p.vy) - double(p.vy) / 10); });
        guard([&] { hit(g, p.x, p.y, 1, p); });
        if (p.frame > 44) p.frame = 1;
        if (p.age > 200) {
            p.active = kFalse;
            p.age = 0;
        }
    }
}

// Slower hot fragments: hit twice per tick.
void movecinders(Game& g) {
    World& w = g.world;
    const HitScan scan(g);  // no body moves while the projectiles fly
    for (partrec& p : w.cinders) {
        if (!p.active) continue;
        guard([&] {
            const int64_t sx = p.x - w.shakex, sy = p.y - w.shakey;
            p.onscreen = vb(0 < sx && sx < w.SWidth && 0 < sy && sy < w.SHeight);
        });
        guard([&] { ++p.age; });
        guard([&] { ++p.frame; });
        guard([&] { p.x = roundeven(double(p.x + p.vx) + double(at(dirtab, p.dir).dx) * 0.5); });
        guard([&] { p.y = roundeven(double(p.y + p.vy) + double(at(dirtab, p.dir).dy) * 0.5); });
        guard([&] { hit(g, p.x, p.y, 1, p); });
        guard([&] { hit(g, p.x, p.y, 1, p); });
        if (p.frame > 44) p.frame = 1;
        if (p.age > 200) {
            p.active = kFalse;
            p.age = 0;
        }
    }
}

// Smoke, second pass: puffs rise against their step and fade after 45 ticks.
void movesmoke2(Game& g) {
    for (partrec& p : g.world.smoke) {
        if (p.active) {
            guard([&] { p.x = roundeven(double(p.x) - double(at(dirtab, p.dir).dx) * 0.2); });
            guard([&] { p.y = roundeven(double(p.y) - double(at(dirtab, p.dir).dy) * 0.2); });
            guard([&] { ++p.age; });
            guard([&] { ++p.frame; });
        }
        if (p.age >= 46) freeEntry(p);
    }
}

}  // namespace korvat
