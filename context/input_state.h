// State of the player's input: the key table, the key layout, the text entry, the weapon choice
// and the aim. Written by input/ and control/ (and the shell's event handler for the key table).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "context/world_state.h"
#include "core/inputframe.h"
#include "platform/platform.h"

namespace korvat {

// One entry of the key layout: the key bound to a game action, and the display name of the key
// whose code equals the entry's index.
struct keybinding {
    bool isjoy = false;   // a joystick input; never set on this system
    int32_t keycode = 0;  // window key code bound to this action
    std::string keyname;  // display name of the key with this entry's code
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
    // The gamepad's own commands, with no key of their own (codes no key ever has).
    kActMissiles = 1,     // fire missiles
    kActNextWeapon = 2,   // the next weapon slot
    kActPrevWeapon = 3,   // the previous weapon slot
};

// The actions only the gamepad has: no key of the keyboard is ever bound to them.
constexpr bool padOnlyAction(int action) {
    return action == kActMissiles || action == kActNextWeapon || action == kActPrevWeapon;
}

// The gamepad input bound to each action (-1: none) as a new game has it: the d-pad (and the
// left stick) turns and thrusts, the triggers fire the selected weapon and the phaser, A is the
// afterburner, X fires missiles, the shoulder buttons cycle the weapons, Start opens the menu.
constexpr std::array<int8_t, 256> defaultPadLayout() {
    std::array<int8_t, 256> p{};
    for (auto& v : p) v = -1;
    p[kActLeft] = kPadLeft;
    p[kActRight] = kPadRight;
    p[kActUp] = kPadUp;
    p[kActDown] = kPadDown;
    p[kActCtrl] = kPadRightTrigger;
    p[kActShift] = kPadLeftTrigger;
    p[kActSpace] = kPadA;
    p[kActMissiles] = kPadX;
    p[kActNextWeapon] = kPadRightShoulder;
    p[kActPrevWeapon] = kPadLeftShoulder;
    p[kActEscape] = kPadStart;
    return p;
}

// No key of the keyboard rebound: every action keeps its own key.
constexpr std::array<int16_t, 256> noKeptKeys() {
    std::array<int16_t, 256> k{};
    for (auto& v : k) v = -1;
    return k;
}

// A line of typed text (a field of the Mehrspieler pages, the chat line of a network game):
// while it is open the typed characters go here instead of `typedtext`, and keys going down
// count as no presses (they neither steer the ship nor work the menus).
struct TextField {
    bool open = false;
    std::string text;
    size_t max = 20;          // bytes at most
    int done = 0;             // 1: ended by Enter, 2: by Escape (the owner takes it and closes)
    bool enterOpens = false;  // Enter opens an empty field (set while a network game flies)
};

// State of the player's input.
struct InputState {
    double curx = 0;         // mouse cursor x on the back buffer
    double cury = 0;         // mouse cursor y on the back buffer
    Integer butt;            // mouse button state: 1 a press not yet used
    Integer butt2;           // kind of the last click
    std::array<keybinding, 256> keylayout{};  // action code -> bound key (initkeylayout)
    std::string typedtext;   // the one text-entry buffer (player name, save name, code words)
    TextField field;         // a text field being typed, or the chat line
    int16_t selweapon = 0;   // selected weapon slot of the player (1 gun, 3 E-gun, 4 packs, ...)
    int16_t aimtimer = 0;    // mouse aiming is in charge while above 10
    int16_t prevcurx = 0;    // cursor at the end of the previous cursor step, rounded
    int16_t prevcury = 0;
    std::array<uint8_t, 256> keystate{};  // by window key code: 0 never pressed, 1 down, 2 released
    // Presses are latched, so a tap between two ticks is not lost: keydown collects the keys
    // that went down since the last command step, keypressed holds those of the current tick.
    std::array<uint8_t, 256> keydown{};
    std::array<uint8_t, 256> keypressed{};
    // The gamepad, by PadInput: held (1), latched and pressed as the keys are.
    std::array<uint8_t, kPadInputs> padstate{};
    std::array<uint8_t, kPadInputs> paddown{};
    std::array<uint8_t, kPadInputs> padpressed{};
    std::array<int8_t, 256> padlayout = defaultPadLayout();  // action code -> pad input (-1 none)
    // The keyboard keys the player bound to actions, as the settings file keeps them (-1: the
    // action keeps its own key); initkeylayout lays them over the built-in layout.
    std::array<int16_t, 256> keptkeys = noKeptKeys();
    double padaimx = 0;  // the right stick, -1..1 (0, 0 at rest)
    double padaimy = 0;
    // The player's input frame of this tick: the world reads only this. Live, the devices fill
    // it piece by piece as the tick goes (code words, keys, mouse); when frames are fed (a
    // replay), they come from there and the devices fill `sampled`, which nothing applies.
    InputFrame frame{};
    InputFrame sampled{};
    bool fed = false;
    // The frames of the other players of a game for several (slots 1..players-1), fed with the
    // own one; nothing else fills them.
    std::array<InputFrame, kPlayerSlots> others{};
};

}  // namespace korvat
