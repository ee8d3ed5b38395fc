// The player's control of the game: every tick the held keys become the control flags of the
// own ship and the game's commands (menus, saves, screenshots, weapon choice, code words); every
// frame the cursor aims, points at widgets and clicks. Sits on ui/ (the menus it opens),
// persist/, world/, combat/, render/, audio/ and input/.
#pragma once

#include "context/game.h"

namespace korvat {

// The key of the message log page.
constexpr int kMessageLogKey = 'N';

// --- control/controls.cpp ---
// The input frame the devices fill this tick: the world's own frame, or, while frames are fed
// from a replay, the one nothing applies.
InputFrame& sampleTarget(Game& g);
// The per-tick command step: the game's commands (menus, screenshots, saves) act at once, the
// held keys go into the tick's input frame, which then reaches the world (unless frames are fed
// or the in-game menu holds the world).
void Steurung(Game& g);
// The keys' part of an input frame reaches the player's ship: control flags, the weapons, the
// target and the orders to the team.
void applyKeys(Game& g, const InputFrame& f);
// The Escape key: in flight it opens the in-game menu; with a menu open or on a menu page it
// goes back (goBack).
void escape(Game& g);
// One step back, for Escape and the pad's B: the page of the mission's messages closes, the
// in-game menu closes (or its question before leaving is answered no), a menu page or the
// highscores return to the main menu, a Mehrspieler page leaves as its "Zurück" does. The end
// screens and flight are left alone, and so are a key capture and a text field being typed in.
void goBack(Game& g);
// Checks the typed text for the code words (mode 2 only).
void cheatloop(Game& g);
// The typed code word of an input frame takes effect.
void applyCode(Game& g, const InputFrame& f);

// The parts of a tick's input frame, in the order the tick applies them.
enum class FramePart { Code, Keys, Mouse };
// The other players' frames of this tick (g.input.others) reach their ships: each applied as
// the own frame is, with that player's ship and selection in place of the own ones; the camera
// stays with the own ship and typed code words count only for the own player.
void applyOtherFrames(Game& g, FramePart part);

// --- control/cursor.cpp ---
// The per-frame cursor step: aiming and buttons go into the tick's input frame (and reach the
// world unless frames are fed), menu pointing, drawing the cursor.
void cur(Game& g);
// The mouse's part of an input frame reaches the player's ship: the aimed heading and its
// thrust, the snap to it, and the buttons.
void applyAim(Game& g, const InputFrame& f);
void applyButtons(Game& g, const InputFrame& f);
void applyMouse(Game& g, const InputFrame& f);
// Turns slot s towards the player's aim and snaps its heading to it.
void mouseaim(Game& g, int s);

}  // namespace korvat
