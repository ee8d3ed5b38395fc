// Computer opponents: target choice, attack decisions, collision avoidance and steering; the
// arrival of fleets through the star gate and the change of the player's ship.
#pragma once

#include <string>

#include "core/numbers.h"

namespace korvat {

struct Game;

// State of the computer opponents and of the fleet arrivals.
struct AiState {
    // --- computer opponents ---
    Integer aiturn;      // slot whose attack decision runs at the next call of Ki
    Integer enemyscan;   // rotating cursor of the enemy scan
    Integer prey;        // slot that enemy ships fall back on when their target is not valid

    // --- fleets through the star gate ---
    std::string armadaqueue;  // pending arrivals, one level per character ("0".."9", "a" = 10)
    Integer arrivaltick;      // calls of insertarmada since the last arrival (0..10)
    Integer friendcount;      // the player's team mates, counted by friendscountermitteln
    Integer insertedslot;     // slot filled by the last insertship; the insertedship commands act on it
    Boolean gateopen;         // flying into the star gate jumps to the gate's sector only while set

    // --- lightning gun ---
    bool flip = false;        // side to which the next swing of a bolt turns
};

// --- ai/ki.cpp ---

// The scheduler: the enemy scan, then the attack decision of the ship whose turn it is.
// Runs many times between ticks and once per tick.
void Ki(Game& g);
// The enemy scan: keeps `prey`, moving at most shipmax / 2 slots per call.
void zielsuchen(Game& g);
// The attack decision of ship s: target, aim, thrust, brake, strafe and fire.
void angriffs(Game& g, int s);
// Look-ahead of ship s for ships and asteroids; sets its alarm state.
void avoid(Game& g, int s);
// Steers computer ship s one notch towards its aim for this tick.
void kicrtl(Game& g, int s);

}  // namespace korvat
