// State of the player's input: the key table, the key layout, the text entry, the weapon choice
// and the aim. Written by input/ and control/ (and the shell's event handler for the key table).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace korvat {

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
    std::array<uint8_t, 256> keystate{};  // by window key code: 0 never pressed, 1 down, 2 released
    // Presses are latched, so a tap between two ticks is not lost: keydown collects the keys
    // that went down since the last command step, keypressed holds those of the current tick.
    std::array<uint8_t, 256> keydown{};
    std::array<uint8_t, 256> keypressed{};
};

// Action codes of the game's commands (each is its default key's window key code).
enum : int {
    kActEnter = kVkReturn,
    kActShift = kVkShift,   // phaser
    kActCtrl = kVkControl,    // fire the selected weapon
    kActEscape = kVkEscape,
    kActSpace = kVkSpace,   // afterburner
    kActLeft = kVkLeft,
    kActUp = kVkUp,
    kActRight = kVkRight,
    kActDown = kVkDown,
    kActA = kVkA,
    kActD = kVkD,
    kActS = kVkS,
    kActF1 = kVkF1,
    kActF2 = kVkF2,
    kActF3 = kVkF3,
    kActF5 = kVkF5,
    kActF6 = kVkF6,
};

}  // namespace korvat
