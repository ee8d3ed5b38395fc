// The player's control of the game: every tick the held keys become the control flags of the
// own ship and the game's commands (menus, saves, screenshots, weapon choice, code words); every
// frame the cursor aims, points at widgets and clicks. Sits on ui/ (the menus it opens),
// persist/, world/, combat/, render/, audio/ and input/.
#pragma once

#include "context/game.h"

namespace korvat {

// --- control/controls.cpp ---
// The per-tick command step: held keys become the player's control flags and commands.
void Steurung(Game& g);
// Opens the in-game menu.
void escape(Game& g);
// Checks the typed text for the code words (mode 2 only).
void cheatloop(Game& g);

// --- control/cursor.cpp ---
// The per-frame cursor step: aiming, buttons, menu pointing, drawing the cursor.
void cur(Game& g);
// Turns slot s towards the player's aim and snaps its heading to it.
void mouseaim(Game& g, int s);

}  // namespace korvat
