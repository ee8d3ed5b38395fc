// Combat: weapons and firing, the flight of shots and missiles, the hit test, collisions and
// the lightning gun.
#pragma once

#include <array>
#include <cstdint>

#include "core/records.h"

namespace korvat {

struct Game;
struct sectorobj;

// The hit test's quick look-up: the world folded onto 16 x 16 cells of 128 pixels, each cell
// holding one bit per ship slot (bits 0-20) and per asteroid (bits 32-52) whose hit box reaches
// into it. A point's cell names every body whose box may hold the point, in slot order; bodies
// far away share a cell only by the folding and are turned away by the exact box test. The grid
// is a picture of the positions when it was built, so it is only used inside a HitScan.
struct HitGrid {
    static constexpr int kShift = 7;  // 128-pixel cells
    static constexpr int kSide = 16;  // folded every 2048 pixels
    std::array<uint64_t, kSide * kSide> cells{};
    bool enabled = true;  // off: every hit test looks at every body (the tests' reference)
    bool live = false;    // built and no body has moved since
    int top = -1;       // the last ship slot it was built for

    // The folded cell of cell column cx and row cy, and the cell of the world point (x, y).
    static int fold(int64_t cx, int64_t cy) {
        return int(cy & (kSide - 1)) * kSide + int(cx & (kSide - 1));
    }
    static int cell(int64_t x, int64_t y) { return fold(x >> kShift, y >> kShift); }
};

// State of the combat code.
struct CombatState {
    HitGrid grid;
};

// While a HitScan lives, hit() finds its candidates through the grid instead of testing every
// ship and asteroid. Open one around a loop of projectiles in which no ship or asteroid changes
// position: the hit test itself only pushes bodies (velocities), it never moves them.
class HitScan {
public:
    explicit HitScan(Game& g);
    ~HitScan();
    HitScan(const HitScan&) = delete;
    HitScan& operator=(const HitScan&) = delete;

private:
    HitGrid& grid_;
};

// Picks a target on the player's line of fire.
void firetarget(Game& g);
// The hit test: damage at the world point (x, y) from the projectile p; sets getroffen.
void hit(Game& g, long x, long y, long damage, partrec& p);
// The E-gun of slot s fires a lightning bolt along heading h for side t.
void lightning(Game& g, int s, int h, int t);
// A side branch of a bolt from the screen point (x, y) along heading d; struck is the bolt's
// last hit result, and the branch returns its own.
bool smalllightning(Game& g, long x, long y, int d, int t, bool struck);

// --- combat/weapons.cpp ---
// The weapons and drive step of slot s: thrust, sideways pushes, guns, missiles, E-gun trigger,
// detonation packs and admissiles.
void weapons(Game& g, int s);
// One gun shot of ship `ship` from (x, y) for side `team` along heading h, with its muzzle flash;
// the ship's mklevel is clamped to 1..6 and stored back.
void gunshot(Game& g, int ship, long x, long y, int team, int h);
// One missile from (x, y); range 0 homes on the ship's target, 1 keeps its course.
void launchrocket(Game& g, int ship, long x, long y, int team, int h, int range);
// Four detonation packs fanned out around (x, y).
void droppacks(Game& g, int ship, long x, long y, int team, int h);
// The flight of every active shot, and of every active missile.
void moveshots(Game& g);
void moverockets(Game& g);

// --- combat/hit.cpp ---
// A ship blows up at (x, y): debris shots, fragments, sparks, wreck items, sound and blast.
// k is the heading of the fatal projectile (0 for none).
void shipexplode(Game& g, objrec& v, long x, long y, int k);
// Bonus items carrying the wreck's equipment.
void dropwreck(Game& g, long x, long y, objrec& v);
// A burst of kind 1..4 at (x, y): fragments, a spark ring and (kind 1) the area effect.
void burst(Game& g, long x, long y, int kind, int areamode, int ringhits, long rvx, long rvy);
// A missile explosion at (x, y).
void rocketblast(Game& g, long x, long y, int areamode, int ringhits);
// The blast wave reaching body b from the centre (cx, cy).
void shockhit(Game& g, objrec& b, long cx, long cy, long strength, int red, int green, int blue,
              long m);
// A small explosion at (x, y).
void astroexplosion(Game& g, long x, long y);

// --- combat/collide.cpp ---
// Ship against the asteroids, pixel-exact against the asteroid picture.
void kollision(Game& g, objrec& s);
// A ship or an asteroid against the ships and the solid scenery.
void Kollision2(Game& g, objrec& b);
// Asteroid `index` against the other asteroids.
void kollisionast(Game& g, objrec& a, int index);
// 1 when the world point (qx, qy) lies on a solid pixel of the scenery object, else 0.
int structhit(Game& g, long qx, long qy, const sectorobj& o);

}  // namespace korvat
