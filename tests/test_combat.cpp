// Combat: gun shots and their classes, the flight of shots and missiles, the hit test with its
// damage, credits and wreck items, bursts and blast waves, collisions with ships and asteroids,
// the lightning gun, and whole battles (no allocation in a tick, the hit look-up changes nothing,
// a long battle keeps the world sound).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "allocation_count.h"
#include "battle_fixture.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "slots_fixture.h"
#include "temp_folder.h"
#include "world/world.h"

using namespace korvat;
using namespace korvat::testing;

namespace {

// Two ships far apart in game mode 2: the player's (slot 0, side 0) and an enemy (slot 1, side 1).
std::unique_ptr<Game> duel() {
    auto g = std::make_unique<Game>();
    World& w = g->world;
    w.autoflag = kTrue;
    w.mo = kModeGame;
    w.shipmax = 1;
    setupClasses(w);
    setupAsteroidPicture(*g);
    for (int i = 0; i < 2; ++i) {
        objrec& s = w.ships[i];
        s.active = kTrue;
        s.team = i;
        s.x = 1000 + 5000 * i;
        s.y = 1000;
        s.angle = 6;
        s.heading = 1;
        s.shiptype = 2;
        s.rigtype = 2;
        s.shield = 1000;
        s.hull = 1000;
        s.charge = 1000;
        s.shieldlevel = 1;
        s.mklevel = 1;
        s.shipid = 4 + i;
        s.target = 1 - i;
    }
    w.shakex = 1000 - 400;
    w.shakey = 1000 - 300;
    return g;
}

int activeCount(const auto& table) {
    int n = 0;
    for (const auto& e : table) n += e.active ? 1 : 0;
    return n;
}

// A projectile of side `kind` fired by shipid `shooter`.
partrec projectile(long kind, long shooter, long range = 10) {
    partrec p{};
    p.active = kTrue;
    p.kind = kind;
    p.shooter = shooter;
    p.range = range;
    p.dir = 1;
    return p;
}

}  // namespace

TEST(Weapons, ShotClassFollowsTheGunLevelClampedAndStoredBack) {
    struct Case { long mk, stored, power, range, x; };
    for (const Case& c : {Case{0, 1, 1, 10, 1002}, Case{1, 1, 1, 10, 1002}, Case{3, 3, 3, 10, 1002},
                          Case{4, 4, 1, 20, 1001}, Case{6, 6, 3, 20, 1001}, Case{9, 6, 3, 20, 1001}}) {
        auto g = duel();
        objrec& s = g->world.ships[0];
        s.mklevel = c.mk;
        gunshot(*g, 0, 1000, 1000, 0, 1);  // heading 1: step (1, 15)
        const partrec& p = g->world.shots[1];
        EXPECT_TRUE(p.active);
        EXPECT_EQ(int64_t(s.mklevel), c.stored) << c.mk;
        EXPECT_EQ(int64_t(p.power), c.power) << c.mk;
        EXPECT_EQ(int64_t(p.range), c.range) << c.mk;
        EXPECT_EQ(int64_t(p.x), c.x) << c.mk;
        EXPECT_EQ(int64_t(p.vx), -2);
        EXPECT_EQ(int64_t(p.shooter), 4);
        EXPECT_EQ(int64_t(s.charge), 990);
        EXPECT_TRUE(g->world.flashes[1].active);
    }
}

TEST(Weapons, ShotsSkipPacksAndNeedCharge) {
    auto g = duel();
    World& w = g->world;
    w.shots[1].power = 8;
    w.shots[2].power = 8;
    gunshot(*g, 0, 1000, 1000, 0, 1);
    EXPECT_EQ(w.shotcursor, 3);
    // Packs everywhere: after one full turn the shot takes the entry under the cursor.
    for (partrec& p : w.shots) p.power = 8;
    gunshot(*g, 0, 1000, 1000, 0, 1);
    EXPECT_EQ(w.shotcursor, 4);
    EXPECT_EQ(int64_t(w.shots[4].power), 1);
    w.ships[0].charge = 9;
    gunshot(*g, 0, 1000, 1000, 0, 1);
    EXPECT_EQ(w.shotcursor, 4);
}

TEST(Weapons, GunsTakePrecedenceOverMissiles) {
    auto g = duel();
    World& w = g->world;
    objrec& s = w.ships[0];
    s.missiles = 10;
    s.missilekind = 1;
    s.launchtick = 5;
    w.shipctl[0].fire = kTrue;
    w.shipctl[0].firemissile = kTrue;
    weapons(*g, 0);
    EXPECT_EQ(activeCount(w.shots), 2);
    EXPECT_EQ(activeCount(w.rockets), 0);
    EXPECT_EQ(int64_t(s.missiles), 10);

    // Missiles alone: a launch when the cadence reaches 6, with recoil of one step.
    w.shipctl[0].fire = kFalse;
    weapons(*g, 0);
    EXPECT_EQ(activeCount(w.rockets), 1);
    EXPECT_EQ(int64_t(s.missiles), 9);
    EXPECT_EQ(int64_t(s.launchtick), 0);
    EXPECT_EQ(int64_t(s.vx), 1);
    EXPECT_EQ(int64_t(s.vy), 15);
    const partrec& m = w.rockets[1];
    EXPECT_EQ(int64_t(m.owner), 1);
    EXPECT_EQ(int64_t(m.range), 0);
    EXPECT_EQ(int64_t(m.age), 1);
}

TEST(Weapons, EmptyMagazines) {
    struct Case { long missiles, after; };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{-3, 0}}) {
        auto g = duel();
        objrec& s = g->world.ships[0];
        s.missiles = c.missiles;
        s.missilekind = 1;
        s.launchtick = 9;
        g->world.shipctl[0].firemissile = kTrue;
        weapons(*g, 0);
        EXPECT_EQ(int64_t(s.missiles), c.after);
        EXPECT_EQ(activeCount(g->world.rockets), 0);
    }
}

TEST(Weapons, PacksDropFourAndClearTheFireKey) {
    auto g = duel();
    World& w = g->world;
    objrec& s = w.ships[0];
    s.detpacks = 2;
    g->input.keystate[17] = 1;
    w.shipctl[0].special = 2;
    w.shipctl[0].specialfire = kTrue;
    weapons(*g, 0);
    EXPECT_EQ(int64_t(s.detpacks), 1);
    EXPECT_FALSE(w.shipctl[0].specialfire);
    EXPECT_EQ(g->input.keystate[17], 0);
    int packs = 0;
    for (const partrec& p : w.shots) packs += p.active && p.power == 8 ? 1 : 0;
    EXPECT_EQ(packs, 4);
    EXPECT_EQ(int64_t(w.shots[1].dir), 16);  // fanned over h + 15, h + 5, h - 5, h - 15
    EXPECT_EQ(int64_t(w.shots[4].dir), 46);
}

TEST(Flight, PacksAreDampedTwiceAndBurstAtAge101) {
    auto g = duel();
    World& w = g->world;
    partrec& p = w.shots[100];
    p = projectile(0, 4);
    p.power = 8;
    p.x = 3000;
    p.y = 3000;
    p.vx = 100;
    p.vy = -100;
    p.age = 99;
    moveshots(*g);
    EXPECT_EQ(int64_t(p.vx), 81);  // 100 - 10, then 90 - 9
    EXPECT_EQ(int64_t(p.vy), -81);
    EXPECT_EQ(int64_t(p.x), 3081);
    EXPECT_TRUE(p.active);
    w.shotcursor = 0;
    moveshots(*g);
    EXPECT_FALSE(p.active);
    // The burst: six fragments of kind 10 and a spark ring, wherever it happens.
    int fragments = 0;
    for (int i = 1; i <= 6; ++i) fragments += w.shots[i].active && w.shots[i].kind == 10 ? 1 : 0;
    EXPECT_EQ(fragments, 6);
    EXPECT_EQ(activeCount(w.sparks), 1);
}

TEST(Flight, MissilesArmAfterTenTicksThenHomeOrKeepCourse) {
    struct Case { long range, owner; bool homes, ends; };
    for (const Case& c : {Case{0, 0, true, false}, Case{1, 0, false, false},
                          Case{0, 5, false, true}}) {
        auto g = duel();
        World& w = g->world;
        partrec& m = w.rockets[1];
        m = projectile(1, 5, c.range);
        m.owner = c.owner;
        m.x = -2000;
        m.y = 4000;  // far down and left of the player's ship
        m.dir = 46;  // flying left
        m.age = 1;
        for (int t = 1; t <= 9; ++t) moverockets(*g);
        EXPECT_EQ(int64_t(m.dir), 46);
        EXPECT_TRUE(m.active);
        EXPECT_EQ(int64_t(w.alert), 0);
        moverockets(*g);
        EXPECT_EQ(bool(m.active), !c.ends) << c.range << " " << c.owner;
        if (c.homes) {
            // Turned straight onto the player's ship, which hears the siren.
            const int64_t fx = -int64_t(dirtab[m.dir].dx), fy = -int64_t(dirtab[m.dir].dy);
            EXPECT_GT(fx * (1000 - m.x) + fy * (1000 - m.y), 0.95 * std::hypot(double(fx), double(fy)) *
                                                                std::hypot(1000.0 - m.x, 1000.0 - m.y));
            EXPECT_EQ(int64_t(w.ships[0].aistate), 5);
            EXPECT_EQ(int64_t(w.alert), -1);
            EXPECT_GT(activeCount(w.smoke), 0);
        } else if (!c.ends) {
            EXPECT_EQ(int64_t(m.dir), 46);
            EXPECT_EQ(int64_t(m.lockdir), 46);
            EXPECT_EQ(activeCount(w.smoke), 0);  // admissiles leave no smoke
        }
    }
}

TEST(Hits, DamageToShieldAndHull) {
    struct Case { long shield, level, hull, damage, shieldAfter, hullAfter; };
    for (const Case& c : {Case{500, 1, 1000, 300, 455, 1000},   // 300 * 30 / (100 * 2)
                          Case{11, 1, 1000, 300, -34, 700},     // broken shield: full hull damage
                          Case{0, 1, 1000, 50, 0, 950},
                          Case{1000, 9, 1000, 150, 996, 1000}}) {
        auto g = duel();
        objrec& v = g->world.ships[1];
        v.shield = c.shield;
        v.shieldlevel = c.level;
        v.hull = c.hull;
        partrec p = projectile(0, 4);
        hit(*g, v.x + 50, v.y + 50, c.damage, p);
        EXPECT_TRUE(g->world.getroffen);
        EXPECT_EQ(int64_t(v.shield), c.shieldAfter) << c.shield;
        EXPECT_EQ(int64_t(v.hull), c.hullAfter) << c.shield;
        EXPECT_TRUE(v.active);
        EXPECT_EQ(int64_t(v.lasthitby), 4);
        EXPECT_EQ(int64_t(v.aistate), 4);
        EXPECT_EQ(int64_t(v.vy), -45);  // pushed three steps along the shot
        EXPECT_EQ(int64_t(p.range), 0);
        EXPECT_FALSE(p.active);
    }
}

TEST(Hits, WhoIsHit) {
    auto g = duel();
    World& w = g->world;
    objrec& v = w.ships[1];
    partrec own = projectile(1, 5);
    hit(*g, v.x + 50, v.y + 50, 100, own);  // its own side is spared
    EXPECT_FALSE(w.getroffen);
    partrec p = projectile(0, 4);
    hit(*g, v.x + 10, v.y + 50, 100, p);  // edges of the hit box are outside
    EXPECT_FALSE(w.getroffen);
    v.hull = -1;
    hit(*g, v.x + 50, v.y + 50, 100, p);
    EXPECT_FALSE(w.getroffen);
    EXPECT_EQ(int64_t(v.shield), 1000);
}

TEST(Hits, AShotSpendsTenRangePerBody) {
    auto g = duel();
    World& w = g->world;
    objrec& a = w.ships[1];
    objrec& b = w.ships[0];
    b.team = 1;  // two enemies of side 0 on the same spot
    b.x = a.x;
    partrec p = projectile(0, 99, 20);
    hit(*g, a.x + 50, a.y + 50, 100, p);
    EXPECT_LT(int64_t(a.shield), 1000);
    EXPECT_LT(int64_t(b.shield), 1000);
    EXPECT_FALSE(p.active);
    partrec q = projectile(0, 99, 30);
    hit(*g, a.x + 50, a.y + 50, 100, q);
    EXPECT_TRUE(q.active);
    EXPECT_EQ(int64_t(q.range), 10);
}

TEST(Hits, OutsidePlayNothingIsDamagedOrSpent) {
    for (int mo : {4, 6, 0}) {
        auto g = duel();
        g->world.mo = int16_t(mo);
        objrec& v = g->world.ships[1];
        partrec p = projectile(0, 4);
        hit(*g, v.x + 50, v.y + 50, 300, p);
        EXPECT_TRUE(g->world.getroffen);
        EXPECT_TRUE(v.hitflash);
        EXPECT_EQ(int64_t(v.shield), 1000) << mo;
        EXPECT_EQ(int64_t(v.vy), 0) << mo;
        EXPECT_TRUE(p.active) << mo;
        EXPECT_EQ(int64_t(p.range), 10) << mo;
    }
}

TEST(Hits, DestructionCreditsDropsWreckItemsAndLogsBadClasses) {
    for (int mo : {2, 1}) {
        auto g = duel();
        World& w = g->world;
        w.mo = int16_t(mo);
        objrec& v = w.ships[1];
        v.shield = 0;
        v.hull = 9;
        v.heading = 20;
        v.mklevel = 4;
        v.missiles = 10;
        v.admissiles = 1;
        v.egun = 2;
        v.shiptype = 3;
        partrec p = projectile(0, 4);
        hit(*g, v.x + 50, v.y + 50, 1, p);  // any damaging hit ends it
        EXPECT_FALSE(v.active);
        EXPECT_EQ(int64_t(v.hitmark), 2);
        EXPECT_EQ(int64_t(w.shipstats[0].kills), 1);
        EXPECT_EQ(int64_t(w.shipstats[0].score), 400);
        EXPECT_EQ(int64_t(w.shipstats[1].deaths), 1);
        EXPECT_EQ(int64_t(w.sounddir), 10);
        // Two drops (inside the explosion and after it), each skipping one entry first.
        const int perDrop = mo == kModeGame ? 3 : 2;
        EXPECT_EQ(activeCount(w.pickups), 2 * perDrop) << mo;
        const pickuprec& first = w.pickups[2];
        EXPECT_EQ(int64_t(first.droppedby), 5);
        EXPECT_EQ(int64_t(first.missiles), 2);
        EXPECT_EQ(int64_t(first.admissiles), 1);
        EXPECT_EQ(int64_t(first.egun), 2);
        EXPECT_EQ(int64_t(first.refill), 3);
        EXPECT_EQ(int64_t(first.frame), 10);
        EXPECT_EQ(int64_t(w.pickups[3].droppedby), 0);
        if (mo == kModeGame) {
            EXPECT_EQ(int64_t(w.pickups[4].refill), 0);
        }
        EXPECT_EQ(activeCount(w.fragments), 15);
        EXPECT_EQ(activeCount(w.cinders), 6);
    }

    // A class with no shield factor: the shield statement fails and is logged; the rest goes on.
    auto g = duel();
    const TempFolder tf;
    const auto log = tf / "hit.log";
    g->log.open(log);
    g->world.shipclasses[2].classshield = 0;
    partrec p = projectile(0, 4);
    hit(*g, 6050, 1050, 100, p);
    g->log.close();
    EXPECT_EQ(int64_t(g->world.ships[1].shield), 1000);
    EXPECT_EQ(int64_t(g->world.ships[1].aistate), 4);
    std::FILE* f = std::fopen(log.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[200] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf).rfind("Fehler in Procedure hit : 11 Division by zero", 0), 0u) << buf;
}

TEST(Bursts, SmallBurstsOnlyInView) {
    struct Case { int kind; long x; int shots, sparks; };
    for (const Case& c : {Case{3, 900, 30, 1}, Case{3, 90000, 0, 0}, Case{2, 900, 3, 1},
                          Case{4, 900, 0, 1}, Case{1, 90000, 6, 1}}) {
        auto g = duel();
        burst(*g, c.x, 900, c.kind, 1, 0, 2, 3);
        EXPECT_EQ(activeCount(g->world.shots), c.shots) << c.kind << " " << c.x;
        EXPECT_EQ(activeCount(g->world.sparks), c.sparks) << c.kind << " " << c.x;
        if (c.sparks) {
            EXPECT_EQ(int64_t(g->world.sparks[1].vy), 3);
        }
    }
}

TEST(Bursts, BlastWavePushesAndHurtsNearBodies) {
    auto g = duel();
    World& w = g->world;
    objrec& v = w.ships[1];
    EXPECT_EQ(int64_t(w.bolts[0].kind), 0);
    rocketblast(*g, v.x - 300, v.y, 1, 0);
    EXPECT_EQ(int64_t(w.bolts[0].kind), 23450);
    EXPECT_LT(int64_t(v.shield), 1000);  // near (dist 0): hit with 50
    EXPECT_GT(int64_t(v.vx), 0);         // and pushed away from the centre
    EXPECT_EQ(activeCount(w.shots), 12);
}

TEST(Collisions, BoxEdgesAreStrict) {
    struct Case { long tx, ty; bool touch; };
    for (const Case& c : {Case{1080, 1080, false}, Case{1079, 1079, true}, Case{910, 910, false},
                          Case{911, 911, true}}) {
        auto g = duel();
        World& w = g->world;
        objrec& b = w.ships[0];
        objrec& t = w.ships[1];
        t.x = c.tx;
        t.y = c.ty;
        Kollision2(*g, b);
        EXPECT_EQ(int64_t(b.vx) != 0 || int64_t(b.vy) != 0, c.touch) << c.tx;
    }
}

TEST(Collisions, SideZeroTakesNoCollisionDamageUntilABlast) {
    auto g = duel();
    World& w = g->world;
    objrec& b = w.ships[0];
    objrec& t = w.ships[1];
    t.team = 0;
    t.x = b.x + 50;
    t.y = b.y + 50;
    Kollision2(*g, b);
    EXPECT_EQ(int64_t(t.shield), 1000);
    EXPECT_NE(int64_t(b.vx), 0);  // bounced all the same
    // Any blast wave that reaches a body marks the shared record for good.
    objrec far{};
    far.x = 50000;
    shockhit(*g, far, 50000, 0, 10, 0, 0, 0, 1);
    EXPECT_EQ(int64_t(w.bolts[0].kind), 23450);
    Kollision2(*g, b);
    EXPECT_LT(int64_t(t.shield), 1000);
}

TEST(Collisions, AsteroidPixelsDecide) {
    struct Case { int solidFromX; bool set; bool bounce; };
    for (const Case& c : {Case{50, true, true},    // (20, 20) clear, (80, 20) solid
                          Case{200, true, false},  // transparent everywhere
                          Case{0, false, false}}) { // no picture: the test ends quietly
        auto g = duel();
        World& w = g->world;
        Surface& pic = g->render.pt.pics[kPicAsteroid];
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) pic.px[y * 200 + x] = x >= c.solidFromX ? 0x303030 : 0;
        pic.set = c.set;
        objrec& s = w.ships[1];
        s.vx = 40;
        objrec& a = w.asteroids[2];
        a.active = kTrue;
        a.x = s.x;
        a.y = s.y;
        a.shipid = 50;
        kollision(*g, s);
        if (c.bounce) {
            // Offset from the asteroid's centre, -100; then the two hits of the crash push the
            // ship by three steps of heading 0 each (3 * 3) and the asteroid by one (3).
            EXPECT_EQ(int64_t(s.vx), -100 - 18);
            EXPECT_EQ(int64_t(a.vx), -100 - 6);
            EXPECT_EQ(int64_t(s.lasthitby), 100);
        } else {
            EXPECT_EQ(int64_t(s.vx), 40);
            EXPECT_EQ(int64_t(a.vx), 0);
        }
    }
}

TEST(Collisions, AsteroidsPushEachOther) {
    auto g = duel();
    World& w = g->world;
    objrec& a = w.asteroids[0];
    objrec& q = w.asteroids[1];
    a.active = q.active = kTrue;
    a.x = 0;
    a.y = 0;
    q.x = 100;
    q.y = 100;
    kollisionast(*g, a, 0);
    const int l = sanimp(0, 0, 100, 100);
    EXPECT_EQ(int64_t(a.vx), 2 * dirtab[l].dx);
    EXPECT_EQ(int64_t(q.vx), -5 * dirtab[l].dx);
    q.x = 180;  // (10, 20) .. (180, 180): no point strictly inside
    q.y = 180;
    a.vx = 0;
    kollisionast(*g, a, 0);
    EXPECT_EQ(int64_t(a.vx), 0);
}

namespace {

// A bolt fired in a view of 1024 x 768 whose bolt picture marks each frame with its own bit, so
// the blended back buffer tells which frames were drawn.
struct LightningTest : SlotsTest {
    LightningTest() {
        w.mo = kModeMenu;
        w.shakex = 500;
        w.shakey = 700;
        g.render.backbuffer = makeSurface(1024, 768);
        g.render.screenrect = RECT{0, 0, 1024, 768};
        Surface& pic = g.render.pt.firepics[2];
        pic = makeSurface(200, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x) pic.px[y * 200 + x] = 1u << (x / 20 + 8);
        pic.set = true;
        g.render.pt.firerects[2] = RECT{0, 0, 200, 20};
        for (auto& c : w.shipclasses) {
            c.classshield = 100;
            c.classhull = 100;
        }
        ship(1, 2, 1000, 1000);  // the shooter; its centre is the screen point (550, 400)
    }
    // The set of frames drawn, bit k-1 for frame k.
    unsigned framesDrawn() const {
        uint32_t all = 0;
        for (uint32_t p : g.render.backbuffer.px) all |= p;
        return all >> 8;
    }
};

}  // namespace

TEST_F(LightningTest, AFreeBoltRunsItsGroupsAndBranches) {
    g.rnd.seed(7);
    lightning(g, 1, 31, 2);
    const unsigned frames = framesDrawn();
    // Glow, then frames 2..8 along the fifteen groups; 10 never.
    EXPECT_EQ(frames & 0xFFu, 0xFFu);
    EXPECT_EQ(frames & 0x200u, 0u);
    // The tip went down the screen (heading 31) by a few hundred pixels at most.
    const partrec& tip = w.bolts[1];
    EXPECT_GT(int64_t(tip.y), 400);
    EXPECT_LT(int64_t(tip.y), 400 + 15 * 20 * 2);
    EXPECT_EQ(int64_t(tip.kind), 2);
}

TEST_F(LightningTest, TheFirstHitEndsTheBoltAndSparesTheOwnSide) {
    for (int team : {2, 1}) {
        g.render.backbuffer = makeSurface(1024, 768);
        objrec& v = ship(2, team, 1000, 1000);  // right on the muzzle
        v.shieldlevel = 1;
        g.rnd.seed(7);
        lightning(g, 1, 31, 2);
        const bool enemy = team != 2;
        EXPECT_EQ(int64_t(v.shield) < 1000, enemy) << team;
        // A struck bolt ends within its first groups: only the glow and frame 2.
        EXPECT_EQ(framesDrawn() == 0x3u, enemy) << team;
        if (enemy) {
            const partrec& tip = w.bolts[1];
            EXPECT_GT(int64_t(tip.x) + w.shakex, 1010);
            EXPECT_LT(int64_t(tip.y) + w.shakey, 1090);
        }
    }
}

TEST(Battle, AFullTickAllocatesNothing) {
    auto g = makeBattle(7);
    for (int t = 0; t < 200; ++t) {
        battleControls(*g);
        updatePos(*g);
    }
    long total = 0;
    for (int t = 0; t < 20; ++t) {
        battleControls(*g);
        fillTables(*g);
        ASSERT_EQ(activeCount(g->world.shots), kShots);
        total += allocationsIn([&] { updatePos(*g); });
    }
    EXPECT_EQ(total, 0);
}

// The quick look-up of the hit test changes nothing: the same battle with and without it, also
// far from the origin and across negative coordinates, stays the same record for record.
TEST(Battle, HitLookUpGivesTheSameBattle) {
    auto packed = [](const Game& g) {
        const World& w = g.world;
        std::vector<uint8_t> out;
        auto add = [&out](const auto& table, size_t size, auto pack) {
            for (const auto& r : table) {
                out.resize(out.size() + size);
                pack(r, out.data() + out.size() - size);
            }
        };
        add(w.ships, kObjrecSize, packObjrec);
        add(w.asteroids, kObjrecSize, packObjrec);
        add(w.shots, kPartrecSize, packPartrec);
        add(w.rockets, kPartrecSize, packPartrec);
        add(w.fragments, kPartrecSize, packPartrec);
        add(w.cinders, kPartrecSize, packPartrec);
        for (const statrec& r : w.shipstats) {
            out.push_back(uint8_t(r.kills));
            out.push_back(uint8_t(r.deaths));
        }
        return out;
    };
    for (const auto& [dx, dy] : {std::pair<long, long>{0, 0}, {-3000, 70000}, {-1000000, -2047}}) {
        std::unique_ptr<Game> runs[2] = {makeBattle(11), makeBattle(11)};
        runs[1]->combat.grid.enabled = false;
        for (auto& g : runs) {
            for (objrec& s : g->world.ships) { s.x += dx; s.y += dy; }
            for (objrec& a : g->world.asteroids) { a.x += dx; a.y += dy; }
        }
        for (int t = 0; t < 1500; ++t) {
            for (auto& g : runs) {
                World& w = g->world;
                bool lost[kShips];
                for (int i = 0; i < kShips; ++i) lost[i] = !w.ships[i].active;
                battleControls(*g);
                for (int i = 0; i < kShips; ++i)
                    if (lost[i]) {  // a ship that came back joins the others
                        w.ships[i].x += dx;
                        w.ships[i].y += dy;
                    }
                if (t % 3 == 0) fillTables(*g);
                updatePos(*g);
            }
            if (t % 50 == 49) {
                ASSERT_EQ(packed(*runs[0]), packed(*runs[1])) << dx << " " << t;
            }
        }
        long deaths = 0;
        for (const statrec& r : runs[0]->world.shipstats) deaths += r.deaths;
        EXPECT_GT(deaths, 3) << dx;
    }
}

// A long seeded battle: the ships fight, die and come back; the world stays within its rules.
TEST(Battle, LongHeadlessBattleKeepsTheWorldSound) {
    const char* env = std::getenv("KORVAT_BATTLE_TICKS");
    const long ticks = env ? std::atol(env) : 100000;
    auto g = makeBattle(3);
    World& w = g->world;
    long deaths = 0;
    for (long t = 0; t < ticks; ++t) {
        battleControls(*g);
        updatePos(*g);
        for (int i = 0; i < kShips; ++i) {
            const objrec& s = w.ships[i];
            if (!s.active) {
                ++deaths;
                continue;
            }
            ASSERT_GE(int64_t(s.angle), 1) << t;
            ASSERT_LE(int64_t(s.angle), 359) << t;
            ASSERT_GE(int64_t(s.heading), 1) << t;
            ASSERT_LE(int64_t(s.heading), 60) << t;
        }
        ASSERT_LE(w.shotcursor, kShots - 1);
        ASSERT_LE(w.rocketcursor, 20);
    }
    EXPECT_GT(deaths, 0);
}
