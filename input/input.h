// Player control and input: key layout, text entry, flight controls, mouse cursor.
#pragma once

#include <string>

namespace korvat {

struct Game;

// State of the player's input.
struct InputState {
    std::string typedtext;  // the one text-entry buffer
};

// The per-tick command step: held keys become the player's control flags and commands.
void Steurung(Game& g);
// The per-frame cursor step: aiming, menu pointing, drawing the cursor.
void cur(Game& g);
// Checks the typed text for the code words (mode 2 only).
void cheatloop(Game& g);
// Text entry: one typed 8-bit character.
void ttt(Game& g, int ch);

}  // namespace korvat
