// The demonstration game "movie" and the free battle "gefecht": a battle of both teams among
// asteroids, written with the game's own save code.
#include <cmath>
#include <memory>
#include <string>

#include "assetgen.h"
#include "core/geometry.h"
#include "persist/persist.h"

namespace assetgen {
namespace {

using korvat::dirtab;

struct ShipSetup {
    int type, team;
    long x, y;
    int heading, target, mk, shieldlevel;
};

void setShip(korvat::objrec& s, const ShipSetup& c, int slot) {
    s = korvat::objrec{};
    s.active = -1;
    s.shiptype = c.type;
    s.rigtype = c.type;
    s.team = c.team;
    s.x = c.x;
    s.y = c.y;
    s.bleft = c.x;
    s.btop = c.y;
    s.bright = c.x + 100;
    s.bbottom = c.y + 100;
    s.heading = c.heading;
    s.angle = c.heading * 6;
    s.aimdir = c.heading;
    s.target = c.target;
    s.shipid = slot + 4;
    s.shield = 1000;
    s.hull = 1000;
    s.charge = 1000;
    s.powerreserve = 5000;
    s.energy = 1000;
    s.thrust = 4;
    s.cruisespeed = 5;
    s.mklevel = c.mk;
    s.shieldlevel = c.shieldlevel;
    s.missiles = 8;
    s.admissiles = 4;
    s.missilekind = 2;
    s.detpacks = 2;
    s.egun = c.type == 1 ? 1 : 0;
    s.gunport = 1;
    s.animdiv = 1;
    s.launchtick = 1;
    s.aistate = 1;
    const auto& d = dirtab[static_cast<size_t>(c.heading)];
    s.vx = -static_cast<int>(d.dx) * 12;
    s.vy = -static_cast<int>(d.dy) * 12;
}

// The battle among asteroids. The demonstration opens in the middle of it, the lines close and
// shots in flight; the free battle of a game for several has the teams start apart.
void makeBattle(const fs::path& root, const char* name, bool demonstration) {
    auto game = std::make_unique<korvat::Game>();
    korvat::Game& g = *game;
    g.files.root = root;
    korvat::World& w = g.world;
    w.shipmax = 20;
    // Slots 0..5 are read at start-up: the player's fighter with two friends against three
    // enemies; the script brings more of both sides through the gate.
    const ShipSetup setup[] = {
        {1, 1, 0, 0, 16, 3, 3, 3},         {8, 1, -260, 170, 16, 4, 2, 2},
        {9, 1, -420, -160, 20, 5, 2, 3},   {3, 2, 640, -120, 46, 0, 2, 1},
        {6, 2, 780, 210, 44, 1, 3, 2},     {2, 2, 520, 380, 50, 2, 1, 1},
    };
    for (int i = 0; i < 6; ++i) {
        ShipSetup c = setup[i];
        if (!demonstration) c.x += c.team == 1 ? -900 : 900;
        setShip(w.ships[static_cast<size_t>(i)], c, i);
    }
    // Asteroids drifting about the battle.
    const long ax[] = {250, -600, 900, -200, 1300, 400, -900, 1500};
    const long ay[] = {-450, -500, -650, 650, 300, 800, 250, -200};
    for (int i = 0; i < 8; ++i) {
        auto& a = w.asteroids[static_cast<size_t>(i)];
        a.active = -1;
        a.x = ax[i];
        a.y = ay[i];
        a.bleft = ax[i];
        a.btop = ay[i];
        a.bright = ax[i] + 200;
        a.bbottom = ay[i] + 200;
        a.vx = (i % 3 - 1) * 20;
        a.vy = ((i + 1) % 3 - 1) * 16;
        a.heading = 1;
    }
    // Shots in flight between the lines, and two homing missiles.
    for (int i = 1; i <= 24 && demonstration; ++i) {
        auto& s = w.shots[static_cast<size_t>(i)];
        bool fromFriend = i % 2 == 1;
        int dir = fromFriend ? 16 : 46;
        const auto& d = dirtab[static_cast<size_t>(dir)];
        s.active = -1;
        s.x = fromFriend ? 110 + i * 22 : 620 - i * 20;
        s.y = 40 + (i % 6) * 45;
        s.bleft = s.x;
        s.btop = s.y;
        s.bright = s.y + 30;
        s.bbottom = s.x + 30;
        s.vx = -2 * static_cast<int>(d.dx);
        s.vy = -2 * static_cast<int>(d.dy);
        s.dir = dir;
        s.range = 10 - i % 5;
        s.power = 1 + i % 3;
        s.kind = fromFriend ? 1 : 2;
        s.shooter = fromFriend ? 4 + (i % 3) : 7 + (i % 3);
        s.age = 3;
        s.frame = 1;
    }
    for (int i = 1; i <= 2 && demonstration; ++i) {
        auto& r = w.rockets[static_cast<size_t>(i)];
        int dir = i == 1 ? 16 : 46;
        const auto& d = dirtab[static_cast<size_t>(dir)];
        r.active = -1;
        r.x = i == 1 ? 120 : 700;
        r.y = i == 1 ? 120 : 300;
        r.vx = -static_cast<int>(d.dx);
        r.vy = -static_cast<int>(d.dy);
        r.dir = dir;
        r.owner = i == 1 ? 3 : 0;
        r.kind = i == 1 ? 1 : 2;
        r.range = 0;
        r.age = 2;
    }
    fs::create_directories(root / "saves");
    korvat::savegame(g, name);
    if (!fs::exists(root / "saves" / name / "q.dat"))
        throw std::runtime_error(std::string("the ") + name + " save was not written");
    keepOnlyTheWorld(root / "saves" / name);
}

}  // namespace

void makeMovie(const fs::path& root) {
    makeBattle(root, "movie", true);
    // The free battle team against team of a game for several: its script brings no one
    // through the gate, so both teams stay even.
    makeBattle(root, "gefecht", false);
}

void keepOnlyTheWorld(const fs::path& folder) {
    for (const char* f : {"stand.ini", "stand.dat", "vorschau.bmp"}) fs::remove(folder / f);
}

}  // namespace assetgen
