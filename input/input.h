// Player input: the key layout, the key queries and the text entry. A low room (on the context
// only); what the keys do to the game is control/'s.
#pragma once

#include "context/game.h"

namespace korvat {

// --- input/keys.cpp ---
// Fills the key layout with its defaults: every action bound to its own key code.
void initkeylayout(Game& g);
// The raw state of a key: 0 never pressed, 1 down, 2 released.
int keystatus(const Game& g, int code);
// True when the key bound to the action is held down.
bool actionheld(const Game& g, int action);
// Text entry: one typed 8-bit character (8 = backspace).
void ttt(Game& g, int ch);
// Key-up hook of the fallback window; there is nothing to do.
void steurung2(Game& g);

}  // namespace korvat
