// Weapons and firing: the drive and weapons step of every ship, gun shots, missiles and
// detonation packs, the line-of-fire target pick, and the flight of shots and missiles.
#include <algorithm>
#include <array>

#include "core/texts.h"
#include "audio/audio.h"
#include "combat/combat.h"
#include "input/input.h"
#include "core/geometry.h"
#include "render/render.h"

namespace korvat {

namespace {

constexpr int kShotTop = kShots - 1;  // the shot cursor wraps after 250
constexpr int kRocketTop = 20;        // only missile entries 1..20 are used
constexpr int kFlashTop = kFlashes - 1;


// Missile or admissile launch from the first mount, with recoil, about every third tick.
void firemagazine(Game& g, int slot, Integer& magazine, int range) {
    World& w = g.world;
    objrec& s = w.ships[slot];
    if (magazine <= 0) {
        if (slot == w.owni) guard([&] { newmessage(g, N_("no missiles"), true); });
        magazine = 0;
    }
    if (magazine >= 2 && s.missilekind != 0) {
        guard([&] { ++s.launchtick; });
        if (s.launchtick >= 6) {
            s.launchtick = 0;
            if (s.gunport >= 3) s.gunport = 1;
            guard([&] { s.vx += at(dirtab, s.heading).dx; });
            guard([&] { s.vy += at(dirtab, s.heading).dy; });
            guard([&] {
                const mountentry& m = at(at(w.shipclasses, s.rigtype).mounttable1, s.heading);
                launchrocket(g, slot, s.x + m.bx, s.y + m.by, s.team, s.heading, range);
            });
            guard([&] { --magazine; });
        }
    }
}

// The guns: two shots from one pair of mounts, with the shot sound.
void fireguns(Game& g, int slot) {
    World& w = g.world;
    objrec& s = w.ships[slot];
    const bool own = slot == w.owni;
    if (own) guard([&] { firetarget(g); });
    guard([&] { ++s.gunport; });
    if (s.gunport >= 3) s.gunport = 1;

    // The player hears the guns at the centre of the view.
    const long sx = own ? long(w.shakex + idiv(w.viewwidth, 2)) : long(s.x);
    const long sy = own ? long(w.shakey + idiv(w.viewheight, 2)) : long(s.y);
    const int team = int(s.team);
    // One pair of mounts fires: B, then A; a statement that fails skips only its own shot.
    auto pair = [&](std::array<mountentry, 61> classrec::*table) {
        guard([&] {
            const mountentry& m = at(at(w.shipclasses, s.rigtype).*table, s.heading);
            gunshot(g, slot, s.x + m.bx, s.y + m.by, team, s.heading);
        });
        guard([&] {
            const mountentry& m = at(at(w.shipclasses, s.rigtype).*table, s.heading);
            gunshot(g, slot, s.x + m.ax, s.y + m.ay, team, s.heading);
        });
    };
    if (s.rigtype != 1) {
        guard([&] { playsound(g, kSndGun, sx, sy, 0, 0, 1); });
        pair(&classrec::mounttable1);
    } else {
        // Twin-mount rigs alternate between their two pairs of guns.
        guard([&] {
            const dirstep& d = at(dirtab, w.sounddir);
            const Long fbx = double(s.vx) / 20 - 2 * double(d.dx);
            const Long fby = double(s.vy) / 20 - 2 * double(d.dy);
            playsound(g, kSndGun, sx, sy, fbx, fby, 1);
        });
        if (s.gunport == 1) pair(&classrec::mounttable1);
        if (s.gunport == 2) pair(&classrec::mounttable2);
    }
}

}  // namespace

// The weapons and drive step of one ship.
void weapons(Game& g, int slot) {
    World& w = g.world;
    objrec& s = at(w.ships, slot);
    ctlrec& c = at(w.shipctl, slot);

    if (c.accel) {
        if (s.thrust < s.cruisespeed) guard([&] { s.thrust = curAdd(s.thrust, Currency(1)); });
    } else if (c.brake) {
        if (double(s.thrust) >= -double(s.cruisespeed) / 2)
            guard([&] { s.thrust = curSub(s.thrust, Currency(1)); });
    }

    // Sideways pushes along the heading a quarter turn clockwise.
    int h2 = int(s.heading) + 15;
    if (h2 > 60) h2 -= 60;
    if (c.strafed) {
        guard([&] { s.vx = curSub(Currency(s.vx), curMul(Currency(at(dirtab, h2).dx), s.cruisespeed)); });
        guard([&] { s.vy = curSub(Currency(s.vy), curMul(Currency(at(dirtab, h2).dy), s.cruisespeed)); });
    }
    if (c.strafea) {
        guard([&] { s.vx = curAdd(Currency(s.vx), curMul(Currency(at(dirtab, h2).dx), s.cruisespeed)); });
        guard([&] { s.vy = curAdd(Currency(s.vy), curMul(Currency(at(dirtab, h2).dy), s.cruisespeed)); });
    }

    if (c.fire) {
        fireguns(g, slot);
        return;
    }

    if (c.firemissile) firemagazine(g, slot, s.missiles, 0);

    if (c.fireegun && s.egun != 0 && s.charge >= 21) s.firing = kTrue;

    if (c.specialfire) {
        if (c.special == 2) {
            if (s.detpacks >= 1) {
                c.specialfire = kFalse;
                // A held key must be pressed again for the next packs: the key of the player
                // at this machine, whose ship that is (in a game for several not always owni's).
                if (slot == localPlayerShip(w, g.shell.view)) releaseKey(g, kVkControl);
                guard([&] { droppacks(g, slot, s.x + 50, s.y + 50, int(s.team), s.heading); });
            }
            c.specialfire = kFalse;
        } else if (c.special == 3) {
            firemagazine(g, slot, s.admissiles, 1);
            c.specialfire = kFalse;
        }
    }
}

// One gun shot and its muzzle flash.
void gunshot(Game& g, int ship, long x, long y, int team, int h) {
    World& w = g.world;
    objrec& s = at(w.ships, ship);
    if (s.charge < 10) return;
    s.charge -= 10;

    // Detonation packs are never overwritten by a shot, unless nothing else is left.
    int c = nextCursor(w.shotcursor, kShotTop);
    for (int n = 0; n < kShotTop && w.shots[c].power == 8; ++n) c = nextCursor(w.shotcursor, kShotTop);
    partrec& p = w.shots[c];

    if (s.mklevel > 6) s.mklevel = 6;
    if (s.mklevel == 0) s.mklevel = 1;
    const int64_t L = s.mklevel;

    const double svx = double(s.vx) / 20, svy = double(s.vy) / 20;
    if (L <= 3) {
        guard([&] { p.x = roundeven(double(x) + 2 * double(at(dirtab, h).dx) - svx); });
        guard([&] { p.y = roundeven(double(y) + 2 * double(at(dirtab, h).dy) - svy); });
        p.power = L;
        p.range = 10;
    } else {
        guard([&] { p.x = int64_t(x) + at(dirtab, h).dx; });
        guard([&] { p.y = int64_t(y) + at(dirtab, h).dy; });
        p.power = L - 3;
        p.range = 20;
    }
    guard([&] { p.vx = roundeven(svx - 2 * double(at(dirtab, h).dx)); });
    guard([&] { p.vy = roundeven(svy - 2 * double(at(dirtab, h).dy)); });
    guard([&] { p.kind = team; });
    guard([&] { p.dir = h; });
    p.shooter = s.shipid;
    p.active = kTrue;

    partrec& f = w.flashes[nextCursor(w.flashcursor, kFlashTop)];
    guard([&] { f.x = roundeven(double(x) + svx); });
    guard([&] { f.y = roundeven(double(y) + svy); });
    f.power = p.power;
    f.age = 0;
    f.active = kTrue;
}

// One missile: range 0 homes on the ship's target, range 1 keeps its course.
void launchrocket(Game& g, int ship, long x, long y, int team, int h, int range) {
    World& w = g.world;
    objrec& s = at(w.ships, ship);
    partrec& f = w.flashes[nextCursor(w.flashcursor, kFlashTop)];
    guard([&] { f.x = int64_t(x) - 10; });
    guard([&] { f.y = int64_t(y) - 10; });
    f.active = kTrue;

    partrec& m = w.rockets[nextCursor(w.rocketcursor, kRocketTop)];
    guard([&] { playsound(g, kSndMissile, x, y, 0, 0, 1); });
    m.owner = s.target;
    guard([&] { m.x = x; });
    guard([&] { m.y = y; });
    guard([&] { m.vx = roundeven(double(s.vx) / 40 - 2 * double(at(dirtab, h).dx)); });
    guard([&] { m.vy = roundeven(double(s.vy) / 40 - 2 * double(at(dirtab, h).dy)); });
    guard([&] { m.kind = team; });
    guard([&] { m.dir = h; });
    guard([&] { m.range = range; });
    m.age = 1;
    m.active = kTrue;
}

// Four detonation packs fanned out over headings h + 15, h + 5, h - 5 and h - 15.
void droppacks(Game& g, int ship, long x, long y, int team, int h) {
    World& w = g.world;
    objrec& s = at(w.ships, ship);
    if (s.detpacks <= 0) return;
    guard([&] { --s.detpacks; });
    for (int off = 0; off <= 30; off += 10) {
        int n = h - off + 15;
        if (n >= 60) n -= 60;
        if (n <= 0) n += 60;
        partrec& p = w.shots[nextCursor(w.shotcursor, kShotTop)];
        guard([&] { p.x = roundeven(double(x) + 2 * double(at(dirtab, n).dx) + 50 + double(s.vx) / 20); });
        guard([&] { p.y = roundeven(double(y) + 2 * double(at(dirtab, n).dy) + 50 + double(s.vy) / 20); });
        guard([&] { p.vx = at(dirtab, n).dx; });
        guard([&] { p.vy = at(dirtab, n).dy; });
        guard([&] { p.kind = team; });
        p.power = 8;
        p.age = 1;
        p.dir = n;
        p.range = 10;
        p.active = kTrue;
    }
    guard([&] { stopsounds(g); });
}

// Picks the first enemy found along the player's line of fire as the team's target.
void firetarget(Game& g) {
    World& w = g.world;
    guardProc(
        [&] {
            const objrec& p = at(w.ships, w.owni);
            const dirstep& d = at(dirtab, p.heading);
            int64_t px = p.x, py = p.y;
            const int top = lastShip(w);
            for (int i = 0; i <= top; ++i) {
                px -= 5 * i * int64_t(d.dx);
                py -= 5 * i * int64_t(d.dy);
                for (int j = 0; j <= top; ++j) {
                    const objrec& t = w.ships[j];
                    if (!t.active || t.team == p.team) continue;
                    if (t.x - 100 < px && px < t.x + 200 && t.y - 100 < py && py < t.y + 200) {
                        w.sel = j;
                        for (int k = 0; k <= top; ++k)
                            if (w.ships[k].active && w.ships[k].team == p.team) w.ships[k].target = j;
                        return;
                    }
                }
            }
        },
        [](const GameError&) {});
}

// The flight of every active shot and detonation pack.
void moveshots(Game& g) {
    World& w = g.world;
    const HitScan scan(g);  // no body moves while the projectiles fly
    for (partrec& p : w.shots) {
        if (!p.active) continue;
        guard([&] { p.bleft = p.x; });
        guard([&] { p.btop = p.y; });
        guard([&] { p.bright = p.y + 30; });
        guard([&] { p.bbottom = p.x + 30; });
        if (p.power <= 7) {
            guard([&] { p.x = p.x + p.vx - at(dirtab, p.dir).dx; });
            guard([&] { p.y = p.y + p.vy - at(dirtab, p.dir).dy; });
            guard([&] { hit(g, p.x, p.y, p.power * 50, p); });
            if (!w.getroffen) {
                // Cluster fragments leave a cascade of smaller bursts where they miss.
                const int kind = p.kind == 10 ? 2 : p.kind == 20 ? 3 : p.kind == 30 ? 4 : 0;
                if (kind != 0) guard([&] { burst(g, p.x - 100, p.y - 100, kind, 1, 0, p.vx, p.vy); });
            }
            guard([&] { ++p.age; });
            if (p.age >= 5) guard([&] { --p.range; });
            if (p.range <= 1) {
                p.active = kFalse;
                p.age = 1;
            }
        } else if (p.power == 8) {
            guard([&] { ++p.frame; });
            if (p.frame >= 60) p.frame = 1;
            for (int k = 0; k < 2; ++k) guard([&] { p.vx = roundeven(double(p.vx) - double(p.vx) / 10); });
            for (int k = 0; k < 2; ++k) guard([&] { p.vy = roundeven(double(p.vy) - double(p.vy) / 10); });
            guard([&] { p.x = p.x + p.vx; });
            guard([&] { p.y = p.y + p.vy; });
            guard([&] { hit(g, p.x, p.y, 8 * 20, p); });
            if (w.getroffen) {
                guard([&] { burst(g, p.x, p.y, 1, 1, 0, 0, 0); });
                p.active = kFalse;
                p.age = 1;
            }
            guard([&] { ++p.age; });
            if (p.age >= 101) {
                guard([&] { burst(g, p.x, p.y, 1, 1, 0, 0, 0); });
                p.active = kFalse;
                p.age = 1;
            }
        }
    }
}

// The flight of every active missile: unarmed for ten ticks, then homing or straight.
void moverockets(Game& g) {
    World& w = g.world;
    const HitScan scan(g);  // no body moves while the projectiles fly
    for (partrec& m : w.rockets) {
        if (!m.active) continue;
        if (w.sel > w.shipmax) w.sel = w.shipmax;
        m.onscreen = kTrue;
        guard([&] { m.vx = roundeven(double(m.vx) - 0.1 * double(at(dirtab, m.dir).dx)); });
        guard([&] { m.vx = roundeven(double(m.vx) - double(m.vx) / 50); });
        guard([&] { m.vy = roundeven(double(m.vy) - 0.1 * double(at(dirtab, m.dir).dy)); });
        guard([&] { m.vy = roundeven(double(m.vy) - double(m.vy) / 50); });
        guard([&] { m.x = m.x + m.vx; });
        guard([&] { m.y = m.y + m.vy; });
        for (int k = 1; k <= 5; ++k) {
            guard([&] {
                const dirstep& d = at(dirtab, m.dir);
                hit(g, m.x + k * d.dx + 10, m.y + k * d.dy + 10, 1000, m);
            });
            if (w.getroffen) guard([&] { rocketblast(g, m.x, m.y, 1, 0); });
        }
        if (m.range == 0) guard([&] { rauch(g, m.x + 15, m.y + 15); });
        guard([&] { ++m.age; });
        if (m.age < 11) continue;

        if (m.owner > w.shipmax) {
            m.age = 1;
            m.active = kFalse;
            continue;
        }
        if (m.range == 0) {
            guard([&] {
                const objrec& t = at(w.ships, m.owner);
                m.dir = sanimp(double(m.x), double(m.y), double(t.x), double(t.y));
            });
            guard([&] { at(w.ships, m.owner).aistate = 5; });
            if (m.owner == w.owni) {
                w.alert = int16_t(~int16_t(w.alert));
                guard([&] { playinfsound(g, kInfAlarm); });
            }
        } else {
            guard([&] { m.lockdir = m.dir; });
        }
        guard([&] { hit(g, m.x + 10, m.y + 10, 1000, m); });
        if (w.getroffen) guard([&] { rocketblast(g, m.x, m.y, 1, 0); });
        if (m.age >= 201) {
            m.age = 1;
            m.active = kFalse;
        }
    }
}

void armenemies(Game& g) {
    World& w = g.world;
    const int64_t team = at(w.ships, w.owni).team;
    for (int64_t i = 0; i <= w.shipmax; ++i) {
        guard([&] {
            objrec& s = at(w.ships, i);
            if (s.team != team) {
                s.missiles = 100;
                s.admissiles = 100;
                s.missilekind = 2;
            }
        });
    }
}

}  // namespace korvat
