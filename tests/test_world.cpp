// The world tick: turning, drag and thrust, warp, shield, burning hulls, the camera, asteroids,
// bonus items and the effect tables; the view and distance tests; the arrival step with its
// fleets through the star gate and the player's change of ship.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "battle_fixture.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "slots_fixture.h"
#include "world/world.h"

using namespace korvat;
using korvat::testing::setupClasses;

namespace {

// A quiet world: the player's ship alone at (3000, 3000), facing up, nothing else moving.
std::unique_ptr<Game> quietWorld() {
    // The tests tune single fields of this world, so a tick changes little else. Slot 0 is both
    // the player's ship and the template that addShip copies.
    auto g = std::make_unique<Game>();
    World& w = g->world;
    w.autoflag = kTrue;
    w.mo = kModeGame;
    // shipmax is the highest slot in use, not a count: 0 means slot 0 alone.
    w.shipmax = 0;
    setupClasses(w);
    objrec& s = w.ships[0];
    s.active = kTrue;
    s.x = 3000;
    s.y = 3000;
    s.angle = 6;
    s.heading = 1;
    s.shiptype = 1;
    s.rigtype = 1;
    s.shield = 1000;
    s.hull = 1000;
    s.shipid = 4;
    s.energy = 1000;
    // Half of the 1024 by 768 view is taken off, so the ship starts in the middle of the picture.
    w.shakex = 3000 - 512;
    w.shakey = 3000 - 384;
    return g;
}

// A second ship in slot i of the given side, far from the player.
objrec& addShip(Game& g, int i, int team) {
    World& w = g.world;
    // The limit is only ever raised, so slots may be added in any order.
    if (w.shipmax < i) w.shipmax = i;
    objrec& s = w.ships[i];
    // The whole of slot 0 is copied first, and then what must differ is set. Changes a test made
    // to the player's ship before this call are therefore inherited, while later ones are not. y
    // stays the same as the player's.
    s = w.ships[0];
    s.team = team;
    s.x = 3000 + 4000 * i;
    s.shipid = 4 + i;
    return s;
}

}  // namespace

TEST(Movement, TurningFromRestRoundsHalvesToEven) {
    // spins lists the expected spin after successive ticks. With mass 0 a left turn takes 3.5 off
    // per tick: 0 - 3.5 = -3.5 rounds to -4, then -7.5 to -8 and -11.5 to -12, so ties go to the
    // even number. Plain rounding away from zero would give the same values here; the case that
    // starts at 1 tells them apart, as -2.5 must become -2.
    struct Case { long mass, spin0; bool left; std::vector<long> spins; };
    for (const Case& c : {Case{0, 0, true, {-4, -8, -12}}, Case{0, 0, false, {4, 8, 12}},
                          Case{0, 1, true, {0}},    // 1 - 3.5 gives -2, which stops the turn
                          Case{25, 0, true, {0, 0}}, // damped to -2, then stopped
                          Case{5, 0, true, {-3, -5}}}) {
        auto g = quietWorld();
        objrec& s = g->world.ships[0];
        g->world.shipclasses[1].mass = c.mass;
        s.angle = 180;
        s.spin = c.spin0;
        // The key is pressed again before each tick, so the expected spins hold whether or not the
        // tick clears it.
        for (long expected : c.spins) {
            (c.left ? g->world.shipctl[0].left : g->world.shipctl[0].right) = kTrue;
            updatePos(*g);
            EXPECT_EQ(int64_t(s.spin), expected) << "mass " << c.mass;
        }
    }
}

TEST(Movement, AngleStaysInOneTo359AndHeadingZeroNeverStays) {
    struct Case { long angle, spin, angleAfter, heading; };
    // The wrap is not a plain modulo 360: below 1 the tick adds 359, as in 1 - 4 + 359 = 356, and
    // past 359 it takes off 358, as in 300 + 100 - 358 = 42. The heading is the angle divided by 6
    // and cut down, so 356 gives 59; angle 5 would give 0 and becomes 1.
    for (const Case& c : {Case{5, 0, 5, 1}, Case{1, -4, 356, 59}, Case{359, 10, 11, 1},
                          Case{300, 100, 42, 7}, Case{0, 0, 359, 59}, Case{359, 0, 359, 59}}) {
        auto g = quietWorld();
        g->world.shipclasses[1].mass = 0;  // no damping: the spin stays as set
        objrec& s = g->world.ships[0];
        s.angle = c.angle;
        s.spin = c.spin;
        updatePos(*g);
        EXPECT_EQ(int64_t(s.angle), c.angleAfter) << c.angle << " " << c.spin;
        EXPECT_EQ(int64_t(s.heading), c.heading) << c.angle << " " << c.spin;
    }
}

TEST(Movement, DragThrustAndOverflow) {
    struct Case { long mass, vx0, angle; double thrust; long vx, dx; };
    // dx is the new vx divided by 40 and rounded: 26 / 40 = 0.65 moves the ship by 1, and 32767 /
    // 40 moves it by 819. In the last case 32767 + 64 would leave the 16-bit range, so the push is
    // dropped and not clamped.
    for (const Case& c : {
             Case{30, 100, 276, 5, 26, 1},     // 100 - 100 / 10 = 90; 90 - 16 * 5 * 0.8 = 26
             Case{0, 100, 276, 5, 36, 1},      // mass 0: no drag
             Case{30, 0, 276, -2.5, 32, 1},    // negative thrust pushes backwards
             Case{0, 32767, 96, 5, 32767, 819}, // the push would overflow: vx keeps its value
         }) {
        auto g = quietWorld();
        g->world.shipclasses[1].mass = c.mass;
        objrec& s = g->world.ships[0];
        s.angle = c.angle;
        // The heading is kept in step with the angle, 276 / 6 = 46, so both name the same
        // direction from the start of the tick.
        s.heading = c.angle / 6;
        s.vx = c.vx0;
        s.thrust = c.thrust;
        s.cruisespeed = 5;
        updatePos(*g);
        EXPECT_EQ(int64_t(s.vx), c.vx) << c.mass << " " << c.vx0;
        EXPECT_EQ(int64_t(s.x), 3000 + c.dx) << c.mass << " " << c.vx0;
    }
}

TEST(Movement, WarpEndsAndThrustFallsBackWhenEnergyRunsLow) {
    struct Case { double energy; bool warpAfter; double thrust, energyAfter; };
    // Both cases lose 30 energy. The ship with 60 still pays for this tick, but leaves warp and is
    // back at its cruise speed of 5 within it; the one with 1000 stays in warp.
    for (const Case& c : {Case{60, false, 5, 30}, Case{1000, true, 20, 970}}) {
        auto g = quietWorld();
        objrec& s = g->world.ships[0];
        s.cruisespeed = 5;
        s.energy = c.energy;
        g->world.shipctl[0].warp = kTrue;
        updatePos(*g);
        EXPECT_EQ(bool(g->world.shipctl[0].warp), c.warpAfter);
        EXPECT_DOUBLE_EQ(double(s.thrust), c.thrust);
        EXPECT_DOUBLE_EQ(double(s.energy), c.energyAfter);
    }
}

TEST(Movement, OnlyThePlayersSideRegainsShield) {
    struct Case { int team; long shield, level, after; };
    // The limit of 1000 is tested before the gain is added, so 999 may end above it: level 9 adds
    // 4 and gives 1003, while a shield already at 1000 gains nothing. Level 0 still adds 1.
    for (const Case& c : {Case{0, 999, 9, 1003}, Case{0, 1000, 9, 1000}, Case{0, 500, 0, 501},
                          Case{1, 999, 9, 999}}) {
        auto g = quietWorld();
        objrec& s = addShip(*g, 1, c.team);
        s.shield = c.shield;
        s.shieldlevel = c.level;
        updatePos(*g);
        EXPECT_EQ(int64_t(s.shield), c.after) << c.team << " " << c.shield;
        // Charge is expected to be the same for both sides; only the shield depends on the team.
        EXPECT_EQ(int64_t(s.charge), 1000);
    }
}

TEST(Movement, BurningHullDestroysTheShipAndCreditsTheFirstShooter) {
    auto g = quietWorld();
    World& w = g->world;
    objrec& victim = addShip(*g, 1, 1);
    objrec& twin = addShip(*g, 2, 0);
    twin.shipid = 4;  // shares the player's id: only the first slot is credited
    victim.x = 3300;
    victim.hull = 99;
    // lasthitby holds a shipid, not a slot number. The shooter has to be looked up among the
    // ships, and 4 matches both slot 0 and the twin.
    victim.lasthitby = 4;
    victim.mklevel = 3;
    // The fire takes 5 hull a tick: 99 - 5 * 19 = 4 still flies, and tick 20 brings -1.
    for (int t = 1; t <= 19; ++t) {
        updatePos(*g);
        ASSERT_TRUE(victim.active) << t;
        EXPECT_EQ(int64_t(victim.hull), 99 - 5 * t);
    }
    updatePos(*g);
    EXPECT_FALSE(victim.active);
    EXPECT_EQ(int64_t(victim.hull), -1);
    EXPECT_EQ(int64_t(w.shipstats[1].deaths), 1);
    EXPECT_EQ(int64_t(w.shipstats[0].kills), 1);
    EXPECT_EQ(int64_t(w.shipstats[0].score), 300);
    EXPECT_EQ(int64_t(w.shipstats[2].kills), 0);
    // One more tick on the dead ship shows that the loss is counted once, although its hull is
    // still below zero.
    updatePos(*g);
    EXPECT_EQ(int64_t(w.shipstats[1].deaths), 1);
}

TEST(Movement, ALostShipThatStillBurnsIsNotLostAgain) {
    auto g = quietWorld();
    World& w = g->world;
    objrec& wreck = addShip(*g, 1, 1);
    wreck.active = kFalse;
    wreck.hull = 3;
    // With a shooter named, a second loss would show up as a kill for slot 0 as well as a death
    // for slot 1.
    wreck.lasthitby = 4;
    objrec& cold = addShip(*g, 2, 1);
    cold.hull = 0;
    updatePos(*g);
    EXPECT_EQ(int64_t(wreck.hull), -2);
    EXPECT_EQ(int64_t(w.shipstats[1].deaths), 0);
    EXPECT_EQ(int64_t(w.shipstats[0].kills), 0);
    EXPECT_TRUE(cold.active);  // a hull of exactly 0 neither burns nor ends the ship
    EXPECT_EQ(int64_t(cold.hull), 0);
}

TEST(Geometry, HeadingTowardsAPoint) {
    // On a shared row or column the answer is the fixed value 60, whichever side the second point
    // lies on.
    EXPECT_EQ(sanimp(100, 50, 300, 50), 60);  // level
    EXPECT_EQ(sanimp(100, 50, 100, 900), 60); // vertical
    // Everywhere else the step of the result points from the second point towards the first.
    for (int x2 = -1000; x2 <= 1000; x2 += 125)
        for (int y2 = -1000; y2 <= 1000; y2 += 125) {
            // The fixed 60 on the axes says nothing about direction, so the check below could not
            // hold there.
            if (x2 == 0 || y2 == 0) continue;
            const int h = sanimp(0, 0, x2, y2);
            // The range is asserted, not just expected, because h indexes dirtab next and a bad
            // value must end the test first.
            ASSERT_GE(h, 1);
            ASSERT_LE(h, 60);
            // The dot product over both lengths is the cosine of the angle between the table step
            // and the line back to the first point. 0.95 allows about 18 degrees, which is three
            // headings of 6 degrees.
            const double dot = double(dirtab[h].dx) * -x2 + double(dirtab[h].dy) * -y2;
            const double len = std::hypot(double(x2), double(y2)) *
                               std::hypot(double(dirtab[h].dx), double(dirtab[h].dy));
            EXPECT_GT(dot / len, 0.95) << x2 << "," << y2 << " -> " << h;
        }
}

TEST(Geometry, CoarseDistance) {
    struct Case { long x1, y1, x2, y2; int d; };
    // The result is a coarse figure, not a length: 2900 apart already counts as 0, so 0 does not
    // mean the same place. Beyond 10000 on one axis the answer is 201 however far it goes, as
    // 10100 and 140000 show.
    for (const Case& c : {Case{0, 0, 2900, 0, 0}, Case{0, 0, 9900, 0, 30}, Case{0, 0, 10100, 0, 201},
                          Case{0, 9900, 0, 0, 30}, Case{0, 0, 4500, 0, 14},
                          Case{0, 0, 9999, 9999, 44}, Case{-70000, 0, 70000, 0, 201}})
        EXPECT_EQ(dist(c.x1, c.y1, c.x2, c.y2), c.d) << c.x2 << "," << c.y2;
}

TEST(Geometry, ViewTests) {
    auto g = quietWorld();
    // With the camera at the origin, world and screen coordinates are the same. The view then
    // reaches 100 beyond the 1024 by 768 picture with the limits themselves outside: 1123 is in,
    // 1124 is out.
    g->world.shakex = 0;
    g->world.shakey = 0;
    struct Case { long x, y; bool in; };
    for (const Case& c : {Case{-99, 0, true}, Case{-100, 0, false}, Case{1123, 0, true},
                          Case{1124, 0, false}, Case{0, 867, true}, Case{0, 868, false}})
        EXPECT_EQ(aufbildschirm(*g, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_TRUE(aufbildschirm2(*g, -99, 867));
    EXPECT_FALSE(aufbildschirm2(*g, -100, 0));
}

TEST(Camera, ClosesAThirdOfTheGap) {
    auto g = quietWorld();
    World& w = g->world;
    objrec& s = w.ships[0];
    s.active = kFalse;  // the camera follows the slot all the same
    s.x = 3000;
    s.y = 900;
    s.heading = 16;  // step (-14, 0)
    // The camera starts at 0, so a third of the gap is also its new position. The ship's step is
    // taken off its place before centring, 3000 + 14, which puts the aim slightly to one side of
    // the ship.
    w.shakex = 0;
    w.shakey = 0;
    updatePos(*g);
    EXPECT_EQ(int64_t(w.shakex), 834);  // (3014 - 512) / 3
    EXPECT_EQ(int64_t(w.shakey), 172);  // (900 - 384) / 3
    EXPECT_EQ(int64_t(w.parallaxx), -331);  // (3000 - 1346) / -5 = -330.8
}

TEST(Asteroids, WrapAroundTheShipsBox) {
    struct Case { long x, after; };
    // The box reaches 1100 to either side of the ship at 3000, limits included. An asteroid beyond
    // it is put 1000 away on the opposite side, so 4101 goes to 2000. Landing 100 inside the limit
    // keeps it from wrapping straight back.
    for (const Case& c : {Case{4101, 2000}, Case{4100, 4100}, Case{1899, 4000}, Case{1900, 1900}}) {
        auto g = quietWorld();
        objrec& a = g->world.asteroids[3];
        a.active = kTrue;
        a.x = c.x;
        a.y = 4000;
        a.shipid = 77;
        updatePos(*g);
        EXPECT_EQ(int64_t(a.x), c.after) << c.x;
        // moved is set whether or not the asteroid wrapped.
        EXPECT_TRUE(a.moved);
    }
}

TEST(Pickups, LowerSlotCollectsAndTheDropperNever) {
    struct Case { long droppedby; int collector; };
    // droppedby is a shipid, and slot 1 has id 5. With 0 no ship here is the dropper and slot 1
    // wins; with 5 slot 1 is barred and slot 2 collects.
    for (const Case& c : {Case{0, 1}, Case{5, 2}}) {
        auto g = quietWorld();
        World& w = g->world;
        objrec& a = addShip(*g, 1, 0);
        objrec& b = addShip(*g, 2, 0);
        // Both ships lie over the item at once, so only slot order and the dropper rule decide.
        a.x = b.x = 10000;
        a.y = b.y = 10000;
        a.shield = b.shield = 100;
        pickuprec& q = w.pickups[7];
        q.active = kTrue;
        q.x = 10050;
        q.y = 10050;
        q.life = 1;
        q.refill = 1;
        q.mklevel = 2;
        q.droppedby = c.droppedby;
        updatePos(*g);
        EXPECT_FALSE(q.active);
        objrec& got = w.ships[c.collector];
        EXPECT_EQ(int64_t(got.shield), 100 + 200 + 1) << c.droppedby;  // + regained shield
        EXPECT_EQ(int64_t(got.mklevel), 2);
        EXPECT_EQ(int64_t(w.shipstats[c.collector].score), 20);
        // 3 - collector names the other of slots 1 and 2, which gets its regained point of shield
        // and nothing from the item.
        EXPECT_EQ(int64_t(w.ships[3 - c.collector].shield), 101);
        EXPECT_EQ(int64_t(q.mklevel), 0);
    }
}

TEST(Pickups, RefillZeroFillsUpAndEdgesAreStrict) {
    auto g = quietWorld();
    World& w = g->world;
    // Side 1 regains no shield by itself, so the 1000 below comes from the item alone.
    objrec& s = addShip(*g, 1, 1);
    s.x = 10000;
    s.y = 10000;
    s.shield = 100;
    s.energy = 10;
    pickuprec& edge = w.pickups[1];
    edge = {};
    edge.active = kTrue;
    edge.x = 10000;  // on the box's left edge: not inside
    edge.y = 10050;
    edge.refill = 0;
    pickuprec& full = w.pickups[2];
    // The copy differs only in x, one unit further in, so the edge alone explains why one item is
    // taken and the other stays.
    full = edge;
    full.x = 10001;
    updatePos(*g);
    EXPECT_TRUE(edge.active);
    EXPECT_FALSE(full.active);
    EXPECT_EQ(int64_t(s.shield), 1000);
    EXPECT_DOUBLE_EQ(double(s.energy), 1000);
}

TEST(Effects, LifetimesOfTheEffectTables) {
    auto g = quietWorld();
    World& w = g->world;
    rauch(*g, 500, 500);
    partrec& puff = w.smoke[1];
    EXPECT_EQ(int64_t(puff.x), 475);
    w.explosions[4].active = kTrue;
    w.explosions[4].age = 1;
    w.flashes[2].active = kTrue;
    w.flashes[2].age = 0;
    // These keep the last tick after which each effect was still active: 7 means it was gone after
    // tick 8. The loop runs well past the longest of them.
    int puffTicks = 0, boomTicks = 0, flashTicks = 0;
    for (int t = 1; t <= 20; ++t) {
        updatePos(*g);
        if (puff.active) puffTicks = t;
        if (w.explosions[4].active) boomTicks = t;
        if (w.flashes[2].active) flashTicks = t;
    }
    EXPECT_EQ(puffTicks, 7);  // frame runs up by two a tick and ends at 16
    EXPECT_EQ(boomTicks, 4);
    EXPECT_EQ(flashTicks, 1);
    EXPECT_LT(int64_t(puff.y), 475);  // the puff rose
}

namespace {

// The arrival step before every world tick: fleets queued for the star gate, and the player's
// change of ship after a loss.
struct ArrivalStep : korvat::testing::SlotsTest {};

}  // namespace

TEST_F(ArrivalStep, FleetArrivesElevenTicksApartAndHoldsTheScript) {
    ship(0, 1, 0, 0);
    w.gate[0].x = 1000;
    w.gate[0].y = 2000;
    w.shiptemplates[10].mklevel = 6;
    w.shiptemplates[10].egun = 3;
    // Each character is the level of one ship, with letters going on after 9, so "12a" asks for
    // levels 1, 2 and 10. Level 1 joins side 1, the other two side 2.
    g.world.armadaqueue = "12a";
    std::vector<int> arrivals;
    int resumed = 0;
    for (int tick = 1; tick <= 40; ++tick) {
        shipsnrup(g);
        int active = 0;
        for (int s = 0; s <= 5; ++s) active += w.ships[s].active != 0;
        // The 1 stands for the player's ship in slot 0, which is active from the start.
        if (active > int(arrivals.size()) + 1) arrivals.push_back(tick);
        if (w.scriptrun && !resumed) resumed = tick;
    }
    EXPECT_EQ(arrivals, (std::vector<int>{11, 22, 33}));
    // The script is released one tick after the last arrival, when the step finds the queue empty.
    EXPECT_EQ(resumed, 34);
    struct Want { int slot, level, team; };
    for (auto c : {Want{1, 1, 1}, Want{2, 2, 2}, Want{3, 10, 2}}) {
        const objrec& s = w.ships[c.slot];
        EXPECT_EQ(int64_t(s.shiptype), c.level);
        EXPECT_EQ(int64_t(s.team), c.team);
        // Ships appear at an offset of 50 and 30 from the gate, not on it.
        EXPECT_EQ(int64_t(s.x), 1050);
        EXPECT_EQ(int64_t(s.y), 2030);
        EXPECT_EQ(int64_t(s.shipid), c.slot + 4);
        EXPECT_TRUE(w.shipctl[c.slot].warp);
    }
    EXPECT_EQ(int64_t(w.ships[3].mklevel), 6);
    EXPECT_EQ(int64_t(w.ships[3].egun), 3);
    EXPECT_EQ(int64_t(g.world.insertedslot), 3);
}

TEST_F(ArrivalStep, WithNoFreeSlotTheQueueWaits) {
    w.shipmax = 2;
    ship(0, 1, 0, 0);
    ship(1, 1, 0, 0);
    ship(2, 2, 0, 0);
    g.world.armadaqueue = "3";
    // The count comes due at tick 11 with slots 0 to 2 all taken. The queue is left as it is and
    // the count starts over, so ticks 12 to 15 bring it to 4.
    for (int tick = 1; tick <= 15; ++tick) insertarmada(g);
    EXPECT_EQ(g.world.armadaqueue, "3");
    EXPECT_EQ(int64_t(g.world.arrivaltick), 4);  // restarted at tick 11
    w.ships[2].active = kFalse;
    // A freed slot does not hurry the fleet: the count has to run its full 11 ticks again, up to
    // tick 22.
    for (int tick = 16; tick <= 21; ++tick) insertarmada(g);
    EXPECT_FALSE(w.ships[2].active);
    insertarmada(g);  // tick 22
    EXPECT_TRUE(w.ships[2].active);
    EXPECT_EQ(g.world.armadaqueue, "");
}

TEST_F(ArrivalStep, OnlyTwoFriendsOfLevelOneAndAnUnreadableLevelWaitsAtTheHead) {
    ship(0, 1, 0, 0);
    // Slot 4 is not active, yet its team field makes it the first friend. The ship inserted next
    // is the second, which shuts out another of level 1. The player is not counted, or the first
    // insert would fail too.
    w.ships[4].team = 1;  // a destroyed team mate still counts
    insertship(g, 1);
    EXPECT_TRUE(w.ships[1].active);
    insertship(g, 1);
    EXPECT_FALSE(w.ships[2].active);
    insertship(g, 8);  // two friends: level 8 still comes
    EXPECT_TRUE(w.ships[2].active);

    g.world.armadaqueue = "x2";
    // One tick short of the due count, so the single call below tries the head of the queue.
    g.world.arrivaltick = 10;
    insertarmada(g);
    // The unreadable character is not dropped, so the readable 2 behind it waits as well; the
    // script is not held meanwhile.
    EXPECT_EQ(g.world.armadaqueue, "x2");
    EXPECT_TRUE(w.scriptrun);
}

TEST_F(ArrivalStep, PlayerContinuesInTheFirstTeamShipWithTheScore) {
    ship(0, 1, 0, 0).active = kFalse;
    // Slot 1 is active but on the other side, so it is passed over; of slots 3 and 4 the lower one
    // is taken.
    ship(1, 2, 0, 0);
    ship(3, 1, 500, 500);
    ship(4, 1, 900, 900);
    w.shipstats[0].score = 1200;
    w.shipstats[0].deaths = 1;
    w.shipstats[3].score = 40;
    shipsnrup(g);
    EXPECT_EQ(int64_t(w.owni), 3);
    EXPECT_EQ(int64_t(w.focusship), 3);
    EXPECT_EQ(int64_t(w.shipstats[3].score), 1200);
    EXPECT_EQ(int64_t(w.shipstats[3].deaths), 1);
    // The two records are swapped, not copied: the 40 points of slot 3 end up in the slot the
    // player left.
    EXPECT_EQ(int64_t(w.shipstats[0].score), 40);
}
