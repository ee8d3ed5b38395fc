// Computer opponents: steering towards the aim, the enemy scan, the choice of targets, the
// scheduler of decisions, the weapons drawn against ships and asteroids, and a seeded battle
// flown wholly by computer control.
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "ai/ai.h"
#include "battle_fixture.h"
#include "core/geometry.h"
#include "slots_fixture.h"
#include "world/world.h"

using namespace korvat;

namespace {

struct AiTest : korvat::testing::SlotsTest {};

}  // namespace

TEST_F(AiTest, SteeringTakesTheShortWayToTheAim) {
    struct Case { int heading, aim; bool left, right; };
    for (auto c : {Case{50, 5, false, true}, Case{5, 50, true, false}, Case{30, 30, false, false},
                   Case{10, 20, false, true}, Case{20, 10, true, false}, Case{45, 14, false, true},
                   Case{14, 45, true, false}}) {
        objrec& s = ship(1, 2, 0, 0, c.heading);
        s.aimdir = c.aim;
        ctlrec& ctl = w.shipctl[1];
        ctl.accel = ctl.brake = ctl.strafea = ctl.firemissile = kTrue;
        ctl.left = vb(!c.left);
        ctl.right = vb(!c.right);
        kicrtl(g, 1);
        EXPECT_EQ(bool(ctl.left), c.left) << c.heading << " -> " << c.aim;
        EXPECT_EQ(bool(ctl.right), c.right) << c.heading << " -> " << c.aim;
        EXPECT_FALSE(ctl.accel || ctl.brake || ctl.strafea || ctl.firemissile);
    }
}

TEST_F(AiTest, EnemyScanMovesAtMostHalfTheSlotsPerCall) {
    ship(0, 1, 0, 0);
    ship(5, 2, 9000, 9000);
    g.ai.prey = 3;
    zielsuchen(g);
    EXPECT_EQ(int64_t(g.ai.enemyscan), 2);
    EXPECT_EQ(int64_t(g.ai.prey), 3);
    zielsuchen(g);
    EXPECT_EQ(int64_t(g.ai.enemyscan), 4);
    EXPECT_EQ(int64_t(g.ai.prey), 3);
    zielsuchen(g);  // lands on the enemy in slot 5
    EXPECT_EQ(int64_t(g.ai.enemyscan), 5);
    EXPECT_EQ(int64_t(g.ai.prey), 0);
}

TEST_F(AiTest, FriendsFollowThePlayersTargetAndEnemiesFallBackOnPrey) {
    // Far apart, facing away from each other: nothing in anyone's line of fire.
    ship(0, 1, 0, 0).target = 4;
    ship(1, 1, 0, 5000).target = 5;  // a friend with a valid target of its own
    ship(3, 2, 5000, 20000).target = 2;  // an enemy whose target is gone
    ship(4, 2, 10000, 20000);
    ship(5, 2, 15000, 20000);
    g.ai.prey = 0;

    angriffs(g, 1);
    EXPECT_EQ(int64_t(w.ships[1].target), 4);
    w.ships[0].target = 5;
    angriffs(g, 1);
    EXPECT_EQ(int64_t(w.ships[1].target), 5);

    angriffs(g, 3);
    EXPECT_EQ(int64_t(w.ships[3].target), 0);
    // It turns towards the player's ship, which lies up and to the left.
    EXPECT_EQ(int64_t(w.ships[3].aimdir), sanimp(5050, 20050, 50, 50));
}

TEST_F(AiTest, SchedulerDecidesForOneShipPerCallInSlotOrder) {
    ship(0, 1, 0, 0).target = 0;
    for (int s = 1; s <= 5; ++s) ship(s, 2, 3000 * s, 30000, 1).aimdir = 7;
    w.firstai = 1;
    for (int call = 1; call <= 5; ++call) {
        Ki(g);
        for (int s = 1; s <= 5; ++s)
            EXPECT_EQ(w.ships[s].aimdir != 7, s <= call) << "call " << call << " slot " << s;
    }
    // The player's own ship is left alone in a game and flown in the demonstration.
    w.ships[0].aimdir = 7;
    Ki(g);
    EXPECT_EQ(int64_t(g.ai.aiturn), 0);
    EXPECT_EQ(int64_t(w.ships[0].aimdir), 7);
    w.firstai = 0;
    w.demomode = kTrue;
    for (int call = 0; call < 6; ++call) Ki(g);
    EXPECT_NE(int64_t(w.ships[0].aimdir), 7);
}

TEST_F(AiTest, AnEnemyInTheLineOfFireDrawsEveryWeapon) {
    objrec& s = ship(1, 2, 0, 0, 1);  // heading 1 flies up the screen
    s.phaserlevel = 1;
    s.egun = 1;
    s.missilekind = 1;
    s.missiles = 5;
    s.admissiles = 1;
    ship(0, 1, 0, -150);  // straight ahead, close
    angriffs(g, 1);
    const ctlrec& c = w.shipctl[1];
    EXPECT_TRUE(c.fire && c.firephaser && c.firemissile && c.fireegun && c.brake && c.strafed);
    EXPECT_FALSE(c.accel);
    EXPECT_EQ(int64_t(s.target), 0);
    EXPECT_EQ(int64_t(s.aistate), 1);
    EXPECT_EQ(int64_t(w.ships[0].aistate), 4);

    // With nobody ahead, facing the aim fires the guns only for ships of type 1.
    w.ships[0].x = 20000;
    w.ships[0].y = 20000;
    for (int type : {1, 2}) {
        s.shiptype = type;
        w.shipctl[1] = ctlrec{};
        angriffs(g, 1);
        s.aimdir = s.heading;
        angriffs(g, 1);
        EXPECT_EQ(bool(w.shipctl[1].fire), type == 1) << type;
        EXPECT_TRUE(w.shipctl[1].accel);
    }
}

TEST_F(AiTest, AnAsteroidAheadTurnsTheShipAwayFiringEverything) {
    ship(0, 1, 30000, 30000);
    objrec& s = ship(1, 2, 0, 0, 1);
    s.target = 0;
    s.egun = 2;
    s.phaserlevel = 1;
    objrec& a = w.asteroids[3];
    a.active = kTrue;
    a.x = 100;
    a.y = 100;
    angriffs(g, 1);
    EXPECT_EQ(int64_t(s.aistate), 5);
    EXPECT_EQ(int64_t(s.aimdir), sanimp(100, 100, 0, 0));
    const ctlrec& c = w.shipctl[1];
    EXPECT_TRUE(c.fireegun && c.firephaser && c.firemissile && c.strafea);
}

namespace {

// The seeded battle of 21 ships and ten asteroids as the menu's demonstration runs it:
// computer control flies every ship.
std::unique_ptr<Game> battle(int64_t seed) {
    auto g = korvat::testing::makeBattle(seed);
    g->world.mo = kModeMenu;
    g->world.demomode = kTrue;
    g->world.firstai = 0;
    return g;
}

// One tick as the main loop runs it, with k decisions between ticks.
void battletick(Game& g, int k) {
    World& w = g.world;
    shipsnrup(g);
    for (int i = 0; i < k; ++i) Ki(g);
    Ki(g);
    updatePos(g);
    for (int64_t i = w.firstai; i <= w.shipmax; ++i)
        if (w.ships[i].active && (i != w.owni || w.demomode || w.autopilot)) kicrtl(g, static_cast<int>(i));
}

std::vector<uint8_t> packedShips(const Game& g) {
    std::vector<uint8_t> out(kShips * kObjrecSize);
    for (int s = 0; s < kShips; ++s) packObjrec(g.world.ships[s], out.data() + s * kObjrecSize);
    return out;
}

}  // namespace

TEST(Battle, ShipsTurnFireHitAndAreDestroyedTheSameWayEveryRun) {
    auto a = battle(3);
    auto b = battle(3);
    int faced = 0, fired = 0;
    for (int t = 1; t <= 10000; ++t) {
        battletick(*a, 4);
        battletick(*b, 4);
        for (int s = 0; s < kShips && t <= 500; ++s) {
            const objrec& o = a->world.ships[s];
            faced += o.active && o.heading == o.aimdir;
            fired += a->world.shipctl[s].fire != 0;
        }
        if (t == 5000) {
            ASSERT_EQ(packedShips(*a), packedShips(*b));
        }
    }
    EXPECT_EQ(packedShips(*a), packedShips(*b));
    int64_t deaths = 0, kills = 0;
    for (const statrec& s : a->world.shipstats) {
        deaths += s.deaths;
        kills += s.kills;
    }
    std::printf("destructions %lld, kills credited %lld in 10000 ticks\n",
                static_cast<long long>(deaths), static_cast<long long>(kills));
    EXPECT_GT(faced, 0);
    EXPECT_GT(fired, 0);
    EXPECT_GT(deaths, 0);
    EXPECT_GT(kills, 0);
}
