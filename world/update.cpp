// The world tick: star layers, background decorations, the camera, every ship, then the walks
// of shots, asteroids, missiles, bonus items and effects.
#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "render/render.h"
#include "world/world.h"

namespace korvat {

namespace {

// The parallax star field: wrap each layer into its pattern, then scroll it by the camera.
void movestarlayers(World& w) {
    for (starlayer& s : w.starlayers) {
        guard([&] { if (s.sx > 10 * int64_t(w.SWidth)) s.sx = s.sx - 10 * int64_t(w.SWidth); });
        guard([&] { if (s.sx <= 0) s.sx = s.sx + 10 * int64_t(w.SWidth); });
        guard([&] { if (s.sy > 10 * int64_t(w.SHeight)) s.sy = s.sy - 10 * int64_t(w.SHeight); });
        guard([&] { if (s.sy <= 0) s.sy = s.sy + 10 * int64_t(w.SHeight); });
        guard([&] { s.dsx = curAdd(Currency(s.dsx), curMul(Currency(w.parallaxx), s.depth)); });
        guard([&] { s.dsy = curAdd(Currency(s.dsy), curMul(Currency(w.parallaxy), s.depth)); });
        guard([&] { s.sx = roundeven(double(s.sx) + double(s.dsx) / 2); });
        guard([&] { s.sy = s.sy + s.dsy; });
        s.dsx = 0;
        s.dsy = 0;
    }
}

// Background decorations live in view coordinates: scroll by depth and wrap around the view.
void movebgobjects(World& w) {
    for (objrec& o : w.bgobjects) {
        guard([&] { o.x = roundeven(double(o.x) + fdiv(double(w.parallaxx), double(o.rigtype + 1))); });
        guard([&] { o.y = roundeven(double(o.y) + fdiv(double(w.parallaxy), double(o.rigtype + 1))); });
        guard([&] { if (o.x > w.SWidth + 200) o.x = o.x - (w.SWidth + 600); });
        guard([&] { if (o.x < -200) o.x = o.x + (w.SWidth + 600); });
        guard([&] { if (o.y > w.SHeight + 200) o.y = o.y - (w.SHeight + 600); });
        guard([&] { if (o.y < -200) o.y = o.y + (w.SHeight + 600); });
    }
}

// The camera closes a third of the gap to the followed ship each tick.
void movecamera(World& w) {
    const double wv = double(w.viewwidth), hv = double(w.viewheight);
    guard([&] {
        const objrec& s = at(w.ships, w.focusship);
        const dirstep& d = at(dirtab, s.heading);
        w.shakex = roundeven(double(w.shakex) +
                           ((double(s.x) - double(d.dx)) - (double(w.shakex) + fdiv(wv / 2, w.zoom))) / 3);
    });
    guard([&] {
        const objrec& s = at(w.ships, w.focusship);
        const dirstep& d = at(dirtab, s.heading);
        w.shakey = roundeven(double(w.shakey) +
                           ((double(s.y) - double(d.dy)) - (double(w.shakey) + fdiv(hv / 2, w.zoom))) / 3);
    });
    guard([&] {
        const objrec& s = at(w.ships, w.focusship);
        w.parallaxx = (double(s.x) - (double(w.shakex) +
                                      fdiv(double(idiv(w.viewwidth, 2)), w.zoom))) / -5;
    });
    guard([&] {
        const objrec& s = at(w.ships, w.focusship);
        w.parallaxy = (double(s.y) - (double(w.shakey) +
                                      fdiv(double(idiv(w.viewheight, 2)), w.zoom))) / -5;
    });
}

// Steps 1 to 14 of one ship: weapons, warp, cadence, turning, collisions and movement.
void moveship(Game& g, int i) {
    World& w = g.world;
    objrec& s = w.ships[i];
    ctlrec& c = w.shipctl[i];

    guard([&] { if (s.x < w.shipbox.left) w.shipbox.left = s.x; });
    guard([&] { if (s.x > w.shipbox.right) w.shipbox.right = s.x; });
    guard([&] { if (s.y < w.shipbox.top) w.shipbox.top = s.y; });
    guard([&] { if (s.y > w.shipbox.bottom) w.shipbox.bottom = s.y; });
    if (s.shield < 0) s.shield = 0;

    guard([&] { weapons(g, i); });

    if (c.warp) s.thrust = 20;

    guard([&] { ++s.animdiv; });
    s.animdiv = 1;
    guard([&] { ++s.launchtick; });
    if (s.launchtick == 11) s.launchtick = 1;

    // Turning: half-degree steps round to even (0 - 3.5 gives -4).
    if (c.left) guard([&] { s.spin = roundeven(double(s.spin) - 3.5); });
    if (c.right) guard([&] { s.spin = roundeven(double(s.spin) + 3.5); });
    guard([&] { s.angle = s.angle + s.spin; });
    guard([&] { while (s.angle <= 0) s.angle += 359; });
    guard([&] { while (s.angle >= 360) s.angle -= 358; });

    // Spin damping by the rig's mass (a mass of 0 fails and leaves the spin undamped).
    guard([&] {
        const classrec& r = at(w.shipclasses, s.rigtype);
        s.spin = roundeven(double(s.spin) - fdiv(double(s.spin), 1 + fdiv(25, double(r.mass))));
    });
    guard([&] { s.heading = idiv(s.angle, 6); });
    if (s.spin >= -2 && s.spin <= 2) s.spin = 0;
    if (s.heading == 0) s.heading = 1;

    if (s.shiptype != 0) {
        guard([&] { kollision(g, s); });
    } else {
        guard([&] {
            objrec& a = at(w.asteroids, i);
            a.x = s.x - 30;
            a.y = s.y + 40;
        });
        guard([&] { s.shipid = at(w.asteroids, i).shipid; });
    }

    if (w.mo == kModeGame && i == w.owni) guard([&] { checkgate(g, i); });

    guard([&] { Kollision2(g, s); });

    guard([&] { s.bleft = s.x; });
    guard([&] { s.btop = s.y; });
    guard([&] { s.bright = s.x + 100; });
    guard([&] { s.bbottom = s.y + 100; });

    // Drag: the velocity loses mass / 300 of itself.
    guard([&] {
        const classrec& k = at(w.shipclasses, s.shiptype);
        s.vx = roundeven(double(s.vx) - fdiv(double(s.vx), fdiv(300, double(k.mass))));
    });
    guard([&] {
        const classrec& k = at(w.shipclasses, s.shiptype);
        s.vy = roundeven(double(s.vy) - fdiv(double(s.vy), fdiv(300, double(k.mass))));
    });

    if (s.heading >= 60) guard([&] { s.heading -= 59; });

    // Thrust pushes forward, against the heading's step.
    guard([&] {
        const dirstep& d = at(dirtab, s.heading);
        const Currency p = curMul(Currency(d.dx), Currency::fromRaw(-s.thrust.raw));
        s.vx = roundeven(double(s.vx) + p.toDouble() * 0.8);
    });
    guard([&] {
        const dirstep& d = at(dirtab, s.heading);
        const Currency p = curMul(Currency(d.dy), Currency::fromRaw(-s.thrust.raw));
        s.vy = roundeven(double(s.vy) + p.toDouble() * 0.8);
    });

    guard([&] { s.x = roundeven(double(s.x) + double(s.vx) / 40); });
    guard([&] { s.y = roundeven(double(s.y) + double(s.vy) / 40); });
}

// Steps 15 to 22 of every slot, active or not: energy, shield, burning, engine sound, controls.
void shipupkeep(Game& g, int i) {
    World& w = g.world;
    objrec& s = w.ships[i];
    ctlrec& c = w.shipctl[i];

    s.powerreserve = 5000;
    s.charge = 5000;
    if (s.thrust > s.cruisespeed)
        guard([&] { s.energy = curSub(s.energy, curMul(Currency(2), s.thrust)); });
    if (s.energy < 50) {
        c.warp = kFalse;
        s.thrust = s.cruisespeed;
    }
    if (s.energy <= 1000 && s.powerreserve > 10) guard([&] { s.energy = curAdd(s.energy, Currency(10)); });
    guard([&] {
        if (s.shield < 1000 && s.team == at(w.ships, w.owni).team)
            s.shield = s.shield + idiv(s.shieldlevel, 3) + 1;
    });
    s.charge = 1000;

    // A hull of 1..99 burns away five points a tick; below 0 the ship is lost.
    if (s.hull >= 1 && s.hull <= 99 && !(i == w.owni && w.takeoverguard > 0)) {
        guard([&] { astroexplosion(g, s.x + 50, s.y + 50); });
        guard([&] { s.hull -= 5; });
        // A wreck that still burns after it was destroyed is not destroyed a second time.
        if (s.hull < 0 && s.active) {
            guard([&] { shipexplode(g, s, s.x + 50, s.y + 50, s.heading); });
            s.active = kFalse;
            guard([&] { ++w.shipstats[i].deaths; });
            const int top = lastShip(w);
            for (int j = 0; j <= top; ++j) {
                if (w.ships[j].shipid == s.lasthitby) {
                    guard([&] { ++w.shipstats[j].kills; });
                    guard([&] { w.shipstats[j].score += s.mklevel * 100; });
                    break;
                }
            }
        }
    }

    // Engine sound for ships near the centre of the view.
    guard([&] { enginesound(g, i); });

    releaseSteering(c);
    if ((i == w.owni && !w.autopilot) || flownByOther(w, i)) {
        c.fireegun = kFalse;
        c.firephaser = kFalse;
    }
}

}  // namespace

// One world tick.
void updatePos(Game& g) {
    World& w = g.world;
    if (!w.autoflag) return;  // start-up has not finished
    g.audio.soundmute = 0;

    movestarlayers(w);
    movebgobjects(w);
    if (w.zoom > 0.99 && w.zoom < 1) w.zoom = 1;
    movecamera(w);
    if (g.missions.scriptcmd == kScriptSetZoom)
        guard([&] {
            if (roundeven(w.zoom.toDouble()) == g.missions.zoomtarget) w.scriptrun = kTrue;
        });

    guard([&] {
        const objrec& p = at(w.ships, w.owni);
        w.shipbox.left = p.x;
        w.shipbox.right = p.x;
        w.shipbox.top = p.y;
        w.shipbox.bottom = p.y;
    });

    // A loop over ship slots past the table would fail in every statement: stop at its end.
    const int top = lastShip(w);
    for (int i = 0; i <= top; ++i) {
        if (w.ships[i].active) moveship(g, i);
        shipupkeep(g, i);
    }

    moveshots(g);
    moveasteroids(g);
    carryasteroids(g);
    moveflashes(g);
    moverockets(g);
    movepickups(g);
    moveexplosions(g);
    movegate(g);
    movesmoke1(g);
    movehitflares(g);
    movesparks(g);
    movefragments(g);
    movecinders(g);
    movesmoke2(g);
}

}  // namespace korvat
