// The game's records: world objects, particles, controls, statistics, ship classes and the
// smaller ones. Field names are the game's own; the unnamed members are kept because the record
// files store every member in declared order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/numbers.h"

namespace korvat {

// One step of the direction table: about 16 pixels, clockwise on screen.
struct dirstep {
    Long dy;  // y component of the step
    Long dx;  // x component of the step
};

// World object: a ship, an asteroid, a background decoration or the star gate.
struct objrec {
    Long bleft;            // bounding box left (ships: x)
    Long btop;             // bounding box top (ships: y)
    Long bright;           // bounding box right (ships: x + 100)
    Long bbottom;          // bounding box bottom (ships: y + 100)
    Integer target;        // slot of the ship this ship attacks (player: the selected ship)
    Boolean firing;        // the E-gun fires this tick
    Integer shieldlevel;   // shield system level 1..10
    Integer hitmark;       // set to 2 when destroyed
    Long drawx2;           // x + 100, written when drawn
    Long drawy2;           // y + 100, written when drawn
    Integer shipid;        // unique identity; shots carry it
    Integer missiles;      // missile magazine plus one (1 = empty)
    Integer shiptype;      // index into shipclasses; 0 = slot carries the asteroid of its index
    Integer aistate;       // behaviour / alert state (1, 2, 4 = hit, 5 = missile locked on)
    Long x;                // world x of the sprite box's top-left
    Long y;                // world y of the sprite box's top-left
    Integer vx;            // velocity x (ships: vx / 40 pixels per tick)
    Integer vy;            // velocity y
    Integer heading;       // direction index 1..60 (gate: animation frame)
    Integer angle;         // facing in degrees 1..359
    Long spin;             // turning rate in degrees per tick
    Boolean moved;         // asteroids: moved this tick
    Boolean active;        // entry in use
    Byte launchtick;       // launcher cadence 1..10
    Long shield;           // shield 0..1000
    Integer powerreserve;  // set to 5000 every tick
    Integer hull;          // hull 0..1000; 1..99 burning; below 0 destroyed
    Integer charge;        // weapon energy
    Currency energy;       // drive energy (warp needs more than 900)
    Currency thrust;       // engine setting, the current speed
    Integer unused31;      // not used by the game
    Byte egun;             // E-gun level, 0 = none
    Byte missilekind;      // missile launcher level, 0 = none
    Byte phaserlevel;      // phaser level
    Integer mklevel;       // primary gun level 1..6; also the ship's worth
    Integer detpacks;      // detonation packs carried
    Integer admissiles;    // second missile magazine plus one
    Integer unused38;      // not used by the game
    Integer lasthitby;     // shipid of the ship that hit this one last
    Currency unused40;     // not used by the game
    Currency unused41;     // not used by the game
    Currency cruisespeed;  // normal top thrust; strength of a sideways push
    Byte aimdir;           // heading the ship wants to face
    Byte animdiv;          // sub-counter, set back to 1 every tick
    Boolean hitflash;      // draw one shield flash, then clear
    Integer rigtype;       // second class index: turning damping and gun mounts
    Byte gunport;          // alternates 1, 2 between the two gun mounts
    Long unused48;         // not used by the game
    Byte team;             // side; equal team = friends
    Integer blip;          // radar blip brightness 0..255
};

// Particle: a shot, a guided missile or a short-lived effect.
struct partrec {
    Long bleft;       // box left (shots: x)
    Long btop;        // box top (shots: y)
    Long bright;      // box third value (shots: y + 30)
    Long bbottom;     // box fourth value (shots: x + 30)
    Long x;           // world x
    Long y;           // world y
    Integer vx;       // velocity x
    Integer vy;       // velocity y
    Integer range;    // shots: remaining range; missiles: 0 = homing
    Long unused1;     // not used by the game
    Long unused2;     // not used by the game
    Integer owner;    // missiles: slot of the target ship
    Integer shooter;  // shots: shipid of the firing ship
    Integer dir;      // heading index into dirtab
    Integer frame;    // animation frame
    Boolean onscreen; // inside the view this tick
    Boolean active;   // entry in use
    Long kind;        // team of the firing side; 10, 20, 30 mark cluster fragments
    Integer age;      // ticks since creation
    Long unused3;     // not used by the game
    Long unused4;     // not used by the game
    Byte lockdir;     // missiles with a range: copy of dir
    Byte subtick;     // sparks: sub-counter
    Integer unused5;  // not used by the game
    Integer boltvar;  // lightning bolts only
    Integer power;    // shots: weapon class (8 = detonation pack); effects: drawing value
    Integer radarmark;  // radar bookkeeping
};

// Controls of one ship for one tick.
struct ctlrec {
    Boolean warp;         // afterburner engaged
    Byte slot;            // not used by the game
    Boolean fire;         // fire the primary guns
    Boolean firemissile;  // fire a missile
    Boolean firephaser;   // phaser trigger held
    Boolean fireegun;     // fire the E-gun
    Long sel;             // target chosen for the ship
    Boolean accel;        // raise thrust
    Boolean brake;        // lower thrust
    Boolean left;         // turn left
    Boolean right;        // turn right
    Boolean strafea;      // push sideways (one side)
    Boolean strafed;      // push sideways (other side)
    Integer speed;        // thrust rounded, for display
    Integer special;      // special weapon kind selected
    Boolean specialfire;  // fire the special weapon
};

// Statistics of one ship slot.
struct statrec {
    Long score;   // points of this ship
    Long kills;   // ships destroyed
    Long deaths;  // times destroyed
    Long unused;  // not used by the simulation
};

// One heading's gun mounts: offsets in sprite pixels from the ship's x, y.
struct mountentry {
    Long ay;  // mount A (or C) y
    Long ax;  // mount A (or C) x
    Long by;  // mount B (or D) y
    Long bx;  // mount B (or D) x
};

// Ship class, one per ship type, as stored in "so.spo".
struct classrec {
    std::array<mountentry, 61> mounttable1;  // mounts A and B per heading 0..60
    std::array<mountentry, 61> mounttable2;  // mounts C and D per heading 0..60
    Long unused1;      // not used
    Long classspeed;   // top speed ("Maxspeed")
    Long classshield;  // shield factor ("Schilde")
    Long classhull;    // hull factor ("panzerung")
    Long mass;         // mass ("masse")
    Long unused2;      // set to 0 by the game after reading
    Byte ligup;        // editor value, not used by the game
    Byte tup;          // editor value, not used by the game
    Byte lup;          // editor value, not used by the game
    Integer upgrade;   // editor value, not used by the game
    Integer qanz;      // editor value ("sprengköpfe"), not used by the game
};

// One layer of the parallax star field.
struct starlayer {
    Long sx;            // pattern position x, within 1..10 x view width
    Long sy;            // pattern position y
    Long dsx;           // scroll accumulated this tick, x
    Long dsy;           // scroll accumulated this tick, y
    Integer layerflag;  // written when the layer is placed and drawn
    Currency depth;     // parallax factor
};

// Bonus item, and the equipment of a ship template.
struct pickuprec {
    Long x;               // world x
    Long y;               // world y
    Integer vx;           // velocity x
    Integer vy;           // velocity y
    Integer frame;        // animation frame 1..29
    Boolean active;       // entry in use
    Long refill;          // 0: collecting also refills shield, charge and energy
    Byte life;            // 1..250
    Byte egun;            // E-gun level
    Byte missilekind;     // missile launcher level
    Byte phaserlevel;     // phaser level
    Integer mklevel;      // gun level; also points and shield on collecting
    Integer shieldlevel;  // shield level
    Integer missiles;     // missiles plus one
    Integer admissiles;   // second magazine plus one
    Integer detpacks;     // detonation packs
    Long droppedby;       // shipid of the ship that may not collect it
    Integer blip;         // scanner mark brightness 0..255
};

// The levels of equipment a ship shares with bonus items and ship templates (objrec or
// pickuprec on either side): E-gun, missile launcher, phaser, gun and shield. The magazines are
// not levels; each caller decides what of them goes along.
template <class To, class From>
void copyLevels(To& to, const From& from) {
    to.egun = from.egun;
    to.missilekind = from.missilekind;
    to.phaserlevel = from.phaserlevel;
    to.mklevel = from.mklevel;
    to.shieldlevel = from.shieldlevel;
}

// The box around all active ships of the tick.
struct boxrec {
    Long left;
    Long top;
    Long right;
    Long bottom;
};

// Record lengths in the game's files.
constexpr size_t kObjrecSize = 144;
constexpr size_t kPartrecSize = 74;
constexpr size_t kClassrecSize = 1983;

// The equipment levels as far as the weapons use them: the gun level picks tables and beam
// widths (0 fires as 1, above 6 fires as 6) and the shield level divides the damage taken
// (level + 1). Values read from files and scripts are clamped into these ranges where they
// enter, so no table index or divisor of a level can leave them.
constexpr int64_t kMinGunLevel = 0;
constexpr int64_t kMaxGunLevel = 6;
constexpr int64_t kMinShieldLevel = 0;

// Clamps the levels of a ship or a bonus item read from a file or a script.
template <class Rec>
void clampLevels(Rec& r) {
    if (r.mklevel < kMinGunLevel) r.mklevel = kMinGunLevel;
    if (r.mklevel > kMaxGunLevel) r.mklevel = kMaxGunLevel;
    if (r.shieldlevel < kMinShieldLevel) r.shieldlevel = kMinShieldLevel;
}

// --- core/records.cpp ---
// Packing field by field, little-endian, no gaps. Unpacking reads every member back as stored.
void packObjrec(const objrec& r, uint8_t* out);      // 144 bytes
void unpackObjrec(const uint8_t* in, objrec& r);
void packPartrec(const partrec& r, uint8_t* out);    // 74 bytes
void unpackPartrec(const uint8_t* in, partrec& r);
void packClassrec(const classrec& r, uint8_t* out);  // 1983 bytes
void unpackClassrec(const uint8_t* in, classrec& r);

}  // namespace korvat
