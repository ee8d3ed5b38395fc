// Computer opponents: target choice, attack decisions, collision avoidance and steering. The
// pilots fly by the same control flags as the player; they sit on world/ (the world's data and
// `releaseSteering`) and call nothing else.
#pragma once

#include "context/game.h"

namespace korvat {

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
