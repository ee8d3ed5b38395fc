// One player's input of one tick: everything a player does that changes the world, as one
// compact record. The devices (keyboard, mouse, gamepad) fill it at the tick; the world tick
// reads only this record, so a replay or another machine that feeds the same records to the
// same start gets the same world.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvat {

// What the player holds or commands this tick, one bit each.
enum InputBit : uint32_t {
    kInLeft = 1u << 0,        // turn left
    kInRight = 1u << 1,       // turn right
    kInAccel = 1u << 2,       // thrust
    kInBrake = 1u << 3,       // brake
    kInStrafeA = 1u << 4,     // sideways push, one side
    kInStrafeD = 1u << 5,     // sideways push, the other side
    kInFire = 1u << 6,        // fire the selected weapon
    kInPhaser = 1u << 7,      // the phaser's binding is held
    kInShiftKey = 1u << 8,    // the Shift key itself is held (fires the phaser whatever the layout)
    kInWarp = 1u << 9,        // afterburner
    kInMissiles = 1u << 10,   // missiles straight away (the gamepad's button)
    kInAnyKey = 1u << 11,     // some key is down: the camera goes back to the own ship
    kInEnter = 1u << 12,      // Enter is held: the tick's remaining commands are skipped
    kInAttack = 1u << 13,     // the team attacks the own target
    kInFollow = 1u << 14,     // the team follows the own ship
    kInNextTarget = 1u << 15, // the next active ship becomes the target
    kInScriptKey = 1u << 16,  // the key a waiting mission script asks for is held
    kInPaused = 1u << 17,     // the in-game menu holds the world this tick
    kInAimSet = 1u << 18,     // a quick mouse move or the right stick sets the aimed heading
    kInAimThrust = 1u << 19,  // the aimed heading lies roughly ahead: cruise thrust
    kInAimTurn = 1u << 20,    // the mouse aim is in charge: the ship snaps to the aimed heading
    kInMouseFire = 1u << 21,  // the left mouse button is held
    kInMouseThrust = 1u << 22,// the right mouse button is held
    kInAllBits = (1u << 23) - 1,
};

// The typed code words.
enum InputCode : uint8_t {
    kCodeNone = 0,
    kCodeSunflare = 1,    // "sunflare": the enemies get missiles
    kCodeMoonwalker = 2,  // "moonwalker": the player takes the next ship of the team
    kCodeVoltmax = 3,     // "VOLTMAX": the player's ship fully equipped
    kCodeLast = 3,
};

struct InputFrame {
    uint32_t flags = 0;  // InputBit
    uint8_t sel = 0;     // selected weapon slot 0..7
    uint8_t aim = 0;     // aimed heading (with kInAimSet)
    uint8_t code = 0;    // InputCode
    uint8_t spare = 0;   // always 0

    bool has(uint32_t bit) const { return (flags & bit) != 0; }
    void set(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    friend bool operator==(const InputFrame&, const InputFrame&) = default;
};

// Packed length of a frame in replays and network packets.
constexpr size_t kInputFrameSize = 8;
// The highest aimed heading a frame may hold.
constexpr uint8_t kMaxAim = 60;
// The highest weapon slot.
constexpr uint8_t kMaxSel = 7;

// --- core/inputframe.cpp ---
// Packs a frame into kInputFrameSize bytes, little-endian.
void packInputFrame(const InputFrame& f, uint8_t* out);
// Reads a frame back; false (and f untouched) when the bytes are no frame this game writes:
// unknown bits, a slot, heading or code out of range.
bool unpackInputFrame(const uint8_t* in, InputFrame& f);

}  // namespace korvat
