// Combat: weapons and firing, the flight of shots and missiles, the hit test, collisions and
// the lightning gun.
#pragma once

namespace korvat {

struct Game;

// State of the combat code.
struct CombatState {
    int reserved = 0;
};

}  // namespace korvat
