// A seeded battle of 21 ships with asteroids, for the world and combat tests and the benchmarks.
#pragma once

#include <memory>

#include "context/game.h"

namespace korvat::testing {

// Ship classes with usable values: mass 30, shield and hull factors, gun mounts left and right.
inline void setupClasses(World& w) {
    for (classrec& k : w.shipclasses) {
        k.mass = 30;
        k.classshield = 100;
        k.classhull = 10;
        k.classspeed = 10;
        for (int h = 0; h <= 60; ++h) {
            k.mounttable1[h] = {Long(30), Long(20), Long(30), Long(80)};
            k.mounttable2[h] = {Long(60), Long(30), Long(60), Long(70)};
        }
    }
}

// The asteroid picture: a solid disc of radius 90 in a 200 x 200 square.
inline void setupAsteroidPicture(Game& g) {
    Surface& s = g.render.pt.pics[35];
    s.w = 200;
    s.h = 200;
    s.px.assign(200 * 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < 90 * 90) s.px[y * 200 + x] = 0x806040;
    s.set = true;
}

// Slot i of a battle: alternating sides, spread over a field of about 1600 x 1600 pixels.
inline void armShip(Game& g, int i) {
    World& w = g.world;
    objrec& s = w.ships[i];
    s.active = kTrue;
    s.team = i % 2;
    s.x = int64_t(g.rnd.next() * 1600);
    s.y = int64_t(g.rnd.next() * 1600);
    s.vx = 0;
    s.vy = 0;
    s.angle = 1 + int64_t(g.rnd.next() * 358);
    s.heading = idiv(s.angle, 6) == 0 ? 1 : idiv(s.angle, 6);
    s.spin = 0;
    s.shiptype = 1 + i % 5;
    s.rigtype = s.shiptype;
    s.shield = 1000;
    s.hull = 1000;
    s.shieldlevel = 3;
    s.mklevel = 1 + i % 6;
    s.missiles = 50;
    s.admissiles = 50;
    s.missilekind = 1;
    s.detpacks = 20;
    s.cruisespeed = 5;
    s.thrust = 3;
    s.energy = 1000;
    s.shipid = i + 4;
    s.target = (i + 1) % kShips;
}

// A fresh battle: 21 ships, ten asteroids, the view on the player's ship, game mode 2.
inline std::unique_ptr<Game> makeBattle(int64_t seed) {
    auto g = std::make_unique<Game>();
    World& w = g->world;
    g->rnd.seed(seed);
    w.autoflag = kTrue;
    w.mo = kModeGame;
    w.shipmax = 20;
    w.owni = 0;
    w.focusship = 0;
    setupClasses(w);
    setupAsteroidPicture(*g);
    for (int i = 0; i < kShips; ++i) armShip(*g, i);
    for (int i = 0; i < 10; ++i) {
        objrec& a = w.asteroids[i];
        a.active = kTrue;
        a.x = int64_t(g->rnd.next() * 2400) - 400;
        a.y = int64_t(g->rnd.next() * 2400) - 400;
        a.shipid = 200 + i;
    }
    w.shakex = w.ships[0].x - 512;
    w.shakey = w.ships[0].y - 384;
    return g;
}

// The controls of one tick: most ships fire their guns, some their missiles or packs, all turn
// and speed now and then. Lost ships come back so that the battle goes on.
inline void battleControls(Game& g) {
    World& w = g.world;
    for (int i = 0; i < kShips; ++i) {
        if (!w.ships[i].active) armShip(g, i);
        ctlrec& c = w.shipctl[i];
        const double r = g.rnd.next();
        c.fire = vb(r < 0.6);
        c.firemissile = vb(r >= 0.6);
        c.special = r > 0.97 ? 2 : 3;
        c.specialfire = vb(r > 0.9);
        c.left = vb(g.rnd.next() < 0.3);
        c.right = vb(g.rnd.next() < 0.3);
        c.accel = vb(g.rnd.next() < 0.5);
        c.brake = vb(g.rnd.next() < 0.1);
        c.strafea = vb(g.rnd.next() < 0.05);
    }
}

// Fills every shot, missile and effect table: entries not in use come alive near a ship.
inline void fillTables(Game& g) {
    World& w = g.world;
    auto place = [&](partrec& p, int n) {
        if (p.active) return;
        const objrec& s = w.ships[n % kShips];
        p.active = kTrue;
        p.x = s.x + (n * 37) % 100;
        p.y = s.y + (n * 53) % 100;
        p.vx = (n % 7) - 3;
        p.vy = (n % 5) - 2;
        p.dir = 1 + n % 60;
        p.age = 1;
        p.frame = 1;
        p.range = 10;
        p.power = 1 + n % 3;
        p.kind = n % 2;
        p.owner = (n + 3) % kShips;
    };
    int n = 0;
    for (partrec& p : w.shots) place(p, n++);
    for (int i = 1; i <= 20; ++i) {
        partrec& r = w.rockets[i];
        if (!r.active) {
            place(r, n);
            r.range = i % 2;  // guided and straight missiles
        }
        ++n;
    }
    auto fill = [&](auto& table) {
        for (partrec& p : table) place(p, n++);
    };
    fill(w.flashes);
    fill(w.explosions);
    fill(w.smoke);
    fill(w.sparks);
    fill(w.fragments);
    fill(w.cinders);
    fill(w.hitflares);
    for (pickuprec& q : w.pickups) {
        if (q.active) continue;
        const objrec& s = w.ships[n++ % kShips];
        q.active = kTrue;
        q.x = s.x - 200;
        q.y = s.y - 200;
        q.life = 1;
        q.frame = 1;
        q.refill = 1;
    }
}

}  // namespace korvat::testing
