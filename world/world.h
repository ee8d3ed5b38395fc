// The world simulation: the world tick, ship loss and fleet arrival, the effect tables and the
// star field. Sits on combat/ (weapons, hits, collisions), persist/ (the highscores at the end of
// a game), render/ (light flashes and messages) and audio/. Flying into the star gate enters the
// next sector through the context's side door (`enterSector`), since missions/ sits above.
#pragma once

#include <string>
#include <string_view>

#include "context/game.h"

namespace korvat {

// Lets go of the steering keys of one ship: thrust, brake, both sideways pushes, both turns and
// the missile trigger.
inline void releaseSteering(ctlrec& c) {
    c.accel = kFalse;
    c.brake = kFalse;
    c.strafea = kFalse;
    c.strafed = kFalse;
    c.left = kFalse;
    c.right = kFalse;
    c.firemissile = kFalse;
}

// --- world/init.cpp ---
// Places the star layers and background decorations from the generator seeded with 1.
void initStarfield(Game& g);

// --- world/hash.cpp ---
// A fingerprint of the world: the tables and game-wide values the world tick works on, the
// random generator, the script's place and the computer pilots' cursors.
uint64_t worldhash(const Game& g);
// The same parts of the world in the hashes of its tables, so that a difference can be named:
// ships (with the seats and the game-wide values), shots, missiles, asteroids, effects (with
// the bonus items), the random generator, the script.
constexpr int kWorldHashTables = 7;
std::array<uint64_t, kWorldHashTables> worldTableHashes(const Game& g);

// --- world/update.cpp ---
// One world tick: ships, shots, missiles, asteroids, bonus items and effects.
void updatePos(Game& g);

// --- world/spawn.cpp ---
// Ship loss and fleet entry: the arrival step before every world tick.
void shipsnrup(Game& g);
// The arrival queue: every eleventh call the next queued ship comes through the gate.
void insertarmada(Game& g);
// Counts the player's team mates in every slot, active or not, into friendcount.
void friendscountermitteln(Game& g);
// One ship of the given level comes through the gate into the first free slot.
void insertship(Game& g, int level);
// Scales what an enemy ship brings at a difficulty (0 "Leicht", 1 "Normal", 2 "Schwer").
void scaleForDifficulty(objrec& s, int difficulty);
// The arrival queue of a fleet at a difficulty: "Leicht" sends every second ship, "Schwer" one
// more of the last level when the fleet has two or more, "Normal" the fleet as written.
std::string scaleFleet(std::string_view queue, int difficulty);
// The player's words for a ship type ("die Fregatte").
std::string shipTypeName(int64_t type);
// Shield and hull an enemy ship arrives with on "Leicht" (else 1000 each).
constexpr int kEasyShield = 300;
constexpr int kEasyHull = 600;
// The player takes over the first active ship of the own team (one no other player flies).
void takenextship(Game& g);
// The players of a game for several take their ships: slot 0 the own ship (owni), each further
// player the next active ship of the own team nobody flies yet, or, with none, a ship like the
// own one beside it in a free slot (no free slot: it waits for a ship of the team).
void seatplayers(Game& g, int players);
// Player k (1..players-1) whose ship is lost takes the first active ship of its team nobody
// else flies; with none free it waits for one (its ship -1).
void takeplayership(Game& g, int k);
// Team against team the battle is over when a team of the players has no active ship left; the
// world stops in kModeFailed and the end screen shows each player the own team's result.
void endTeamBattle(Game& g);
// Team against team: the players of odd slots take ships of the other team of the sector. False
// (nobody moved) when the sector has no active ship of another team.
bool splitTeams(Game& g);
// Gate area test of the player's ship.
void checkgate(Game& g, int slot);

// --- world/effects.cpp ---
// The walks of the effect tables after the ships: asteroids, flashes, bonus items, explosions,
// the gate, smoke, shield flares, sparks and hot fragments.
void moveasteroids(Game& g);
void carryasteroids(Game& g);
void moveflashes(Game& g);
void movepickups(Game& g);
// The first ship over bonus item p collects it.
void collectpickup(Game& g, int p);
void moveexplosions(Game& g);
void movegate(Game& g);
void movesmoke1(Game& g);
void movehitflares(Game& g);
void movesparks(Game& g);
void movefragments(Game& g);
void movecinders(Game& g);
void movesmoke2(Game& g);

}  // namespace korvat
