// Computer opponents, fleets through the star gate and the change of the player's ship.
#include <gtest/gtest.h>
#include <memory>

#include "ai/ai.h"
#include "battle_fixture.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "world/world.h"

using namespace korvat;

namespace {

struct AiTest : ::testing::Test {
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;

    AiTest() {
        w.shipmax = 5;
        w.owni = 0;
        w.mo = 2;
        for (auto& s : w.ships) s.team = 0;
    }

    // An active ship of the given team at (x, y) facing heading h.
    objrec& ship(int slot, int team, long x, long y, int h = 1) {
        objrec& s = w.ships[slot];
        s.active = kTrue;
        s.team = team;
        s.x = x;
        s.y = y;
        s.heading = h;
        s.aimdir = h;
        s.shiptype = 2;
        s.shipid = slot + 4;
        s.hull = 1000;
        s.shield = 1000;
        return s;
    }
};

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

TEST_F(AiTest, FleetArrivesElevenTicksApartAndHoldsTheScript) {
    ship(0, 1, 0, 0);
    w.gate[0].x = 1000;
    w.gate[0].y = 2000;
    w.shiptemplates[10].mklevel = 6;
    w.shiptemplates[10].egun = 3;
    g.world.armadaqueue = "12a";
    std::vector<int> arrivals;
    int resumed = 0;
    for (int tick = 1; tick <= 40; ++tick) {
        shipsnrup(g);
        int active = 0;
        for (int s = 0; s <= 5; ++s) active += w.ships[s].active != 0;
        if (active > int(arrivals.size()) + 1) arrivals.push_back(tick);
        if (w.scriptrun && !resumed) resumed = tick;
    }
    EXPECT_EQ(arrivals, (std::vector<int>{11, 22, 33}));
    EXPECT_EQ(resumed, 34);
    struct Want { int slot, level, team; };
    for (auto c : {Want{1, 1, 1}, Want{2, 2, 2}, Want{3, 10, 2}}) {
        const objrec& s = w.ships[c.slot];
        EXPECT_EQ(int64_t(s.shiptype), c.level);
        EXPECT_EQ(int64_t(s.team), c.team);
        EXPECT_EQ(int64_t(s.x), 1050);
        EXPECT_EQ(int64_t(s.y), 2030);
        EXPECT_EQ(int64_t(s.shipid), c.slot + 4);
        EXPECT_TRUE(w.shipctl[c.slot].warp);
    }
    EXPECT_EQ(int64_t(w.ships[3].mklevel), 6);
    EXPECT_EQ(int64_t(w.ships[3].egun), 3);
    EXPECT_EQ(int64_t(g.world.insertedslot), 3);
}

TEST_F(AiTest, WithNoFreeSlotTheQueueWaits) {
    w.shipmax = 2;
    ship(0, 1, 0, 0);
    ship(1, 1, 0, 0);
    ship(2, 2, 0, 0);
    g.world.armadaqueue = "3";
    for (int tick = 1; tick <= 15; ++tick) insertarmada(g);
    EXPECT_EQ(g.world.armadaqueue, "3");
    EXPECT_EQ(int64_t(g.world.arrivaltick), 4);  // restarted at tick 11
    w.ships[2].active = kFalse;
    for (int tick = 16; tick <= 21; ++tick) insertarmada(g);
    EXPECT_FALSE(w.ships[2].active);
    insertarmada(g);  // tick 22
    EXPECT_TRUE(w.ships[2].active);
    EXPECT_EQ(g.world.armadaqueue, "");
}

TEST_F(AiTest, OnlyTwoFriendsOfLevelOneAndAnUnreadableLevelWaitsAtTheHead) {
    ship(0, 1, 0, 0);
    w.ships[4].team = 1;  // a destroyed team mate still counts
    insertship(g, 1);
    EXPECT_TRUE(w.ships[1].active);
    insertship(g, 1);
    EXPECT_FALSE(w.ships[2].active);
    insertship(g, 8);  // two friends: level 8 still comes
    EXPECT_TRUE(w.ships[2].active);

    g.world.armadaqueue = "x2";
    g.world.arrivaltick = 10;
    insertarmada(g);
    EXPECT_EQ(g.world.armadaqueue, "x2");
    EXPECT_TRUE(w.scriptrun);
}

TEST_F(AiTest, PlayerContinuesInTheFirstTeamShipWithTheScore) {
    ship(0, 1, 0, 0).active = kFalse;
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
    EXPECT_EQ(int64_t(w.shipstats[0].score), 40);
}

namespace {

// A bolt fired in a view of 1024 x 768 whose bolt picture marks each frame with its own bit, so
// the blended back buffer tells which frames were drawn.
struct LightningTest : AiTest {
    LightningTest() {
        w.mo = 1;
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

namespace {

// The seeded battle of 21 ships and ten asteroids as the menu's demonstration runs it:
// computer control flies every ship.
std::unique_ptr<Game> battle(int64_t seed) {
    auto g = korvat::testing::makeBattle(seed);
    g->world.mo = 1;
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
