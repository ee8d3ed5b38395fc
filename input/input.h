// Player input: the key layout, the key queries and the text entry. A low room (on the context
// only); what the keys do to the game is control/'s.
#pragma once

#include <string>

#include "context/game.h"

namespace korvat {

// --- input/keys.cpp ---
// Fills the key layout with its defaults: every action bound to its own key code.
void initkeylayout(Game& g);
// Records a key going down or up (auto-repeat downs of a held key are not new presses).
void keyevent(Game& g, int code, bool down);
// Starts a tick's command step: the presses latched since the last step become this tick's.
void takekeypresses(Game& g);
// The raw state of a key: 0 never pressed, 1 down, 2 released.
int keystatus(const Game& g, int code);
// True when the key is down, or went down since the last tick (a tap counts for one tick).
bool keyheld(const Game& g, int code);
// The key counts as up until it is pressed again (a held fire key after the packs it dropped).
void releaseKey(Game& g, int code);
// True when the key bound to the action is held down (or was tapped since the last tick).
bool actionheld(const Game& g, int action);
// True on the tick after the key bound to the action went down: once per press.
bool actionpressed(const Game& g, int action);
// Forgets the presses latched since the last tick (a page that waited for a key used them).
void forgetkeypresses(Game& g);
// Records a gamepad input going down or up, and the right stick's aim.
void padevent(Game& g, int input, bool down);
void padaim(Game& g, double x, double y);
// True while the gamepad input is down (or went down since the last tick).
bool padheld(const Game& g, int input);
// True on the tick after the gamepad input went down.
bool padpressed(const Game& g, int input);
// The name shown for a gamepad input ("Pad A", "Pad RT", ...; "" for none).
std::string padInputName(int input);
// Text entry: one typed 8-bit character (8 = backspace, 13 = Enter, 27 = Escape). An open text
// field takes it; otherwise it goes to the typed text (Enter opens the field where it may).
void ttt(Game& g, int ch);
// Opens the text field with a text and a length limit; the keys held now stop counting.
void openTextField(Game& g, const std::string& text, size_t max);
// Closes the text field.
void closeTextField(Game& g);

}  // namespace korvat
