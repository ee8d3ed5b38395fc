// The rules a player feels, pinned by number in a small world in flight: when the missiles leave
// while the key is held, which way two ships that touch are pushed, and what each weapon puts
// into the world on the first tick its key is held. A change of any of these numbers is a change
// of the game's rules and fails here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "combat/combat.h"
#include "flight_fixture.h"
#include "temp_folder.h"
#include "world/world.h"

using namespace korvat;
using namespace korvat::testing;

namespace {

// The player's ship (slot 0, side 1) at (3000, 3000) facing up, armed with every weapon, and an
// enemy (slot 1, side 0) far to the right as its target.
class RulesWorld : public ::testing::Test {
protected:
    void SetUp() override {
        g = std::make_unique<Game>();
        layOutFlight(*g, folder.path(), 1);
        World& w = g->world;
        w.autoflag = kTrue;
        setupClasses(w);
        setupAsteroidPicture(*g);
        for (int i = 0; i <= 1; ++i) {
            objrec& s = w.ships[size_t(i)];
            s.team = 1 - i;
            s.x = 3000 + 4000 * i;
            s.y = 3000;
            s.angle = 6;
            s.heading = 1;
            s.shiptype = 2;
            s.rigtype = 2;
            s.shield = 1000;
            s.hull = 1000;
            s.charge = 1000;
            s.energy = 1000;
            s.shieldlevel = 1;
            s.mklevel = 1;
            s.shipid = 4 + i;
            s.target = 1 - i;
            s.missiles = 20;
            s.admissiles = 20;
            s.missilekind = 1;
            s.detpacks = 5;
        }
        w.shakex = 3000 - 512;
        w.shakey = 3000 - 384;
    }

    // One world tick with the player's keys as given (the tick releases them afterwards).
    void tick(void (*keys)(ctlrec&)) {
        keys(g->world.shipctl[0]);
        updatePos(*g);
    }

    static int active(const auto& table) {
        int n = 0;
        for (const auto& e : table) n += e.active ? 1 : 0;
        return n;
    }

    TempFolder folder;
    std::unique_ptr<Game> g;
};

// Holding the missile key: the launcher counts once in the weapons step and once more in the
// ship's upkeep and fires when the first count reaches 6, so a missile leaves every third tick;
// when the first one leaves depends on where the count stood.
TEST_F(RulesWorld, MissilesLeaveEveryThirdTickFromWhereTheLauncherStood) {
    struct Case { long launchtick; std::vector<int> launches; };  // ticks 1..9 that launch
    const Case cases[] = {
        {0, {4, 7}},    {1, {3, 6, 9}}, {2, {3, 6, 9}}, {3, {2, 5, 8}}, {4, {2, 5, 8}},
        {5, {1, 4, 7}}, {6, {1, 4, 7}}, {9, {1, 4, 7}}, {10, {1, 4, 7}},
    };
    for (const Case& c : cases) {
        SetUp();
        objrec& s = g->world.ships[0];
        s.launchtick = c.launchtick;
        std::vector<int> launches;
        for (int t = 1; t <= 9; ++t) {
            const long before = s.missiles;
            tick([](ctlrec& k) { k.firemissile = kTrue; });
            if (s.missiles < before) launches.push_back(t);
        }
        EXPECT_EQ(launches, c.launches) << "launcher at " << c.launchtick;
        EXPECT_EQ(active(g->world.rockets), int(c.launches.size())) << "launcher at " << c.launchtick;
    }
}

// Two ships that touch: the one moved is pushed ten steps away from the other, and knocked
// again by the two hits the touch deals; it ends up moving away on both axes. The other ship
// takes the two hits.
TEST_F(RulesWorld, ShipsThatTouchArePushedApart) {
    struct Case { long dx, dy, vx, vy; };  // where the other ship stands, the push it gives
    const Case cases[] = {
        {50, 50, -128, -180}, {-50, 50, 100, -120}, {50, -50, -80, 120}, {-50, -50, 130, 90},
        {60, 20, -158, -120}, {-20, 60, 40, -150},
    };
    for (const Case& c : cases) {
        SetUp();
        World& w = g->world;
        objrec& b = w.ships[0];
        objrec& t = w.ships[1];
        t.x = b.x + c.dx;
        t.y = b.y + c.dy;
        t.team = 2;  // (side 0 takes no harm from a touch before the first blast)
        Kollision2(*g, b);
        EXPECT_EQ(int64_t(b.vx), c.vx) << c.dx << "," << c.dy;
        EXPECT_EQ(int64_t(b.vy), c.vy) << c.dx << "," << c.dy;
        // Each of the two hits takes a tenth of the mover's shield and hull (200) off the
        // other's shield: 200 * 30 / (100 * 2) = 30.
        EXPECT_EQ(int64_t(t.shield), 1000 - 2 * 30) << c.dx << "," << c.dy;
        EXPECT_EQ(int64_t(t.hull), 1000) << c.dx << "," << c.dy;
    }
}

// The first tick a weapon's key is held, from a launcher that has just fired: what leaves the
// ship, where, how fast, and what it cost.
TEST_F(RulesWorld, EachWeaponsFirstShot) {
    struct Expect {
        const char* weapon;
        void (*keys)(ctlrec&);
        long launchtick;
        int shots, packs, rockets;
        long x, y, vx, vy;  // the first shot, pack or missile at the end of the tick
        long missiles, admissiles, detpacks;
    };
    const Expect cases[] = {
        {"guns", [](ctlrec& k) { k.fire = kTrue; }, 0, 2, 0, 0, 3079, 3015, -2, -30, 20, 20, 5},
        {"missiles", [](ctlrec& k) { k.firemissile = kTrue; }, 5, 0, 0, 1, 3078, 2999, -2, -31, 19, 20, 5},
        {"second magazine", [](ctlrec& k) { k.special = 3; k.specialfire = kTrue; }, 5, 0, 0, 1, 3078, 2999, -2,
         -31, 20, 19, 5},
        {"detonation packs", [](ctlrec& k) { k.special = 2; k.specialfire = kTrue; }, 0, 0, 4, 0, 3060, 3100, -12,
         0, 20, 20, 4},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.weapon);
        SetUp();
        World& w = g->world;
        objrec& s = w.ships[0];
        s.launchtick = c.launchtick;
        tick(c.keys);
        int shots = 0, packs = 0;
        for (const partrec& p : w.shots) (p.active && p.power == 8 ? packs : shots) += p.active ? 1 : 0;
        EXPECT_EQ(shots, c.shots);
        EXPECT_EQ(packs, c.packs);
        EXPECT_EQ(active(w.rockets), c.rockets);
        const partrec& first = c.rockets ? w.rockets[1] : w.shots[1];
        EXPECT_EQ(int64_t(first.x), c.x);
        EXPECT_EQ(int64_t(first.y), c.y);
        EXPECT_EQ(int64_t(first.vx), c.vx);
        EXPECT_EQ(int64_t(first.vy), c.vy);
        EXPECT_EQ(int64_t(s.missiles), c.missiles);
        EXPECT_EQ(int64_t(s.admissiles), c.admissiles);
        EXPECT_EQ(int64_t(s.detpacks), c.detpacks);
    }
}

}  // namespace
