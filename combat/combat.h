// Combat: weapons and firing, the flight of shots and missiles, the hit test, collisions, the
// lightning gun and the phaser. Sits on render/ (light flashes, messages, the beams' pictures,
// the pixel test of collisions) and audio/.
#pragma once

#include "context/game.h"

namespace korvat {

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
// Picks a target on the player's line of fire.
void firetarget(Game& g);
// The flight of every active shot, and of every active missile.
void moveshots(Game& g);
void moverockets(Game& g);
// Every ship not of the player's team gets full missile magazines and the better launcher.
void armenemies(Game& g);

// --- combat/hit.cpp ---
// The hit test: damage at the world point (x, y) from the projectile p; sets getroffen.
void hit(Game& g, long x, long y, long damage, partrec& p);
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
// A smoke puff at (x, y).
void rauch(Game& g, long x, long y);

// --- combat/collide.cpp ---
// 1 when the world point (qx, qy) lies on a solid pixel of the scenery object, else 0.
int structhit(Game& g, long qx, long qy, const sectorobj& o);
// Ship against the asteroids, pixel-exact against the asteroid picture.
void kollision(Game& g, objrec& s);
// A ship or an asteroid against the ships and the solid scenery.
void Kollision2(Game& g, objrec& b);
// Asteroid `index` against the other asteroids.
void kollisionast(Game& g, objrec& a, int index);

// --- combat/lightning.cpp ---
// The E-gun of slot s fires a lightning bolt along heading h for side t.
void lightning(Game& g, int s, int h, int t);
// A side branch of a bolt from the screen point (x, y) along heading d; struck is the bolt's
// last hit result, and the branch returns its own.
bool smalllightning(Game& g, long x, long y, int d, int t, bool struck);

// --- combat/phaser.cpp ---
// The phaser beam of ship p towards ship q, with its hit probes.
void phaserbeam(Game& g, int p, int q);
// The beam weapons of ship i, fired in the frame where the ship is drawn: the phaser (the
// player's also picks a target) and the E-gun's lightning. This is the one place where drawing a
// frame fires weapons and runs hits.
void frameweapons(Game& g, int i);
// Forgets the beams of the tick's frame before: called as a tick's frame begins.
void forgetbeams(Game& g);
// The beams ship i fired in the tick's frame, drawn again moved with the ship, now drawn at the
// screen point (sx, sy): for frames that must leave the world alone.
void drawbeamsagain(Game& g, int i, double sx, double sy);
// The phaser's and the lightning's drawing: drawn (a line not, with draw false: it is off this
// screen), and kept for drawbeamsagain.
void beamglow(Game& g, int pic, double x, double y, long frame, long framewidth);
void beambolt(Game& g, int64_t x, int64_t y, long frame, bool zoomed);
void beamline(Game& g, int width, uint32_t colour, double x1, double y1, double x2, double y2,
              bool draw = true);

}  // namespace korvat
