// Computer opponents: target choice, attack decisions, collision avoidance and steering.
#pragma once

namespace korvat {

struct Game;

// State of the computer opponents.
struct AiState {
    int kiSlot = 0;  // next slot the scheduler looks at
};

// The scheduler: lets computer ships choose targets; runs between ticks and once per tick.
void Ki(Game& g);
// Steers computer ship s for this tick.
void kicrtl(Game& g, int s);

}  // namespace korvat
