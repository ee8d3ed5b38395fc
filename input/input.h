// Player control and input: key layout, text entry, flight controls, mouse cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvat {

struct Game;

// One entry of the key layout: the key bound to a game action, and the display name of the key
// whose code equals the entry's index.
struct keybinding {
    bool isjoy = false;   // a joystick input; never set on this system
    int32_t keycode = 0;  // window key code bound to this action
    std::string keyname;  // display name of the key with this entry's code
};

// State of the player's input.
struct InputState {
    std::array<keybinding, 256> keylayout{};  // action code -> bound key (initkeylayout)
    std::string typedtext;   // the one text-entry buffer (player name, save name, code words)
    int16_t selweapon = 0;   // selected weapon slot of the player (1 gun, 3 E-gun, 4 packs, ...)
    int16_t aimtimer = 0;    // mouse aiming is in charge while above 10
    int16_t prevcurx = 0;    // cursor at the end of the previous cursor step, rounded
    int16_t prevcury = 0;
};

// Action codes of the game's commands (each is its default key's window key code).
enum : int {
    kActEnter = 13,
    kActShift = 16,   // phaser
    kActCtrl = 17,    // fire the selected weapon
    kActEscape = 27,
    kActSpace = 32,   // afterburner
    kActLeft = 37,
    kActUp = 38,
    kActRight = 39,
    kActDown = 40,
    kActA = 65,
    kActD = 68,
    kActS = 83,
    kActF1 = 112,
    kActF2 = 113,
    kActF3 = 114,
    kActF5 = 116,
    kActF6 = 117,
};

// --- keys.cpp ---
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

// --- controls.cpp ---
// The per-tick command step: held keys become the player's control flags and commands.
void Steurung(Game& g);
// Opens the in-game menu.
void escape(Game& g);
// Checks the typed text for the code words (mode 2 only).
void cheatloop(Game& g);
// Every ship not of the player's team gets full missile magazines and the better launcher.
void armenemies(Game& g);

// --- cursor.cpp ---
// The per-frame cursor step: aiming, buttons, menu pointing, drawing the cursor.
void cur(Game& g);
// Turns slot s towards the player's aim and snaps its heading to it.
void mouseaim(Game& g, int s);

}  // namespace korvat
