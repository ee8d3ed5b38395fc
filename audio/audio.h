// Sound: effect, information and engine voices and their placement. The lowest room: it sits on
// the context and the platform's sound device only.
#pragma once

#include "context/game.h"

namespace korvat {

// The effect slots of `playsound` (their files are listed in audio/startup.cpp); slots 0 and 2
// stay empty.
enum EffectSound : int {
    kSndBass = 1,        // "bass.wav"
    kSndBeep = 3,        // "piep.wav"
    kSndGun = 4,         // "peng5.wav": a gun shot
    kSndHit = 5,         // "hit.wav": a ship is hit
    kSndPhaser = 6,      // "phaser.wav"
    kSndBlast = 7,       // "ex.wav": a ship or a missile blows up
    kSndSmallBlast = 8,  // "ex.wav": a small explosion
    kSndLightning = 9,   // "lig.wav": the E-gun
    kSndMissile = 10,    // "peng3.wav": a missile starts
};

// The information voices of `playinfsound` (files in audio/startup.cpp).
enum InfoSound : int {
    kInfPickup = 0,      // a bonus item is collected
    kInfKill = 1,        // a ship is destroyed
    kInfUpgrade = 2,     // shields or weapons improved
    kInfExplosion = 3,   // a ship blows up in view
    kInfHullHit = 4,     // the player's hull is hit
    kInfClick = 5,       // the menu click
    kInfAlarm = 6,       // a missile locks onto the player
    kInfAlarm2 = 7,      // the second siren (loaded, not played)
};

// --- audio/sound.cpp ---

// Plays effect slot `index` placed by the world point (x, y); (fbx, fby) is a velocity for
// four-speaker mode; nod divides distance and loudness (every caller passes 1).
void playsound(Game& g, int index, long x, long y, long fbx, long fby, long nod);
// Starts information voice i once (no rewind).
void playinfsound(Game& g, int i);
// Stops information voice i where it is (the head-up display does this to voice 0 every frame).
void stopinfsound(Game& g, int i);
// The menu click.
void pp(Game& g);
// Stops every effect voice.
void stopsounds(Game& g);
// The music step: run at the end of start-up and at the start of every tick.
void musicstep(Game& g);
// The engine sound of ship slot i for this tick: while it accelerates or brakes near the view
// centre, and the sound mode is 3D, the next engine voice starts placed at the ship.
void enginesound(Game& g, int slot);

// --- audio/startup.cpp ---

// Opens the default sound output, unless a device is already set. Without one the game plays
// on silent; the reason goes to the log.
void soundopen(Game& g);
// Sets up the sound output for play: four speakers when `soundmod` is 3. Logs "DDSound Init".
void soundinit(Game& g);
// Loads every sound file into its voices, logging each one to "\log.log" and the effect sounds
// to "\inst.log". The first failure is logged and ends the loading; the rest stay empty.
void loadsounds(Game& g);
// Speaker configuration: four speakers or stereo (the options page switches it).
void speakerconfig(Game& g, bool quad);

}  // namespace korvat
