// State of the main loop: pacing, counters, the frame rate, the window. Written by shell/; the
// rooms below read `quit` (a modal wait ends when the window closes) and `saver`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <vector>

#include "context/input_state.h"
#include "context/missions_state.h"
#include "context/net_state.h"
#include "context/screen_state.h"
#include "context/ui_state.h"
#include "context/world_state.h"
#include "core/random.h"
#include "platform/platform.h"

namespace korvat {

// Shortest time from the start of one tick to the start of the next, in milliseconds.
constexpr int kTickMs = 60;

// What an in-between frame may write while it draws, kept aside and put back after it, and the
// world of the tick before the last one, whose positions the in-between frames start from.
struct InBetween {
    World before;                       // the world before the last tick
    bool haveBefore = false;            // `before` holds the world of the tick before the last
    World world;                        // kept while an in-between frame draws
    ScreenState screen;
    UiState ui;
    std::vector<sectorobj> sectorobjs;
    Random rnd;
    InputState input;
    NetPage netpage = NetPage::None;    // the Mehrspieler page shown and its field being typed
    int netediting = 0;
    Byte blinkcount;                    // the highscore name entry's caret counts the ticks' frames
};

// The own view of a player who is not the game's own player (owni): a game for several plays
// every rule with one view, the camera on slot 0's ship and the first player's screen size, on
// every machine alike; each other player is shown its own ship with a camera of its own, drawn
// on a copy of the moment as an in-between frame is.
struct OwnView {
    int slot = 0;                 // the local player's slot (0: the rules view is the own view)
    bool placed = false;          // the camera has been placed on the ship once
    int64_t camx = 0, camy = 0;   // the own camera after the last tick (world x, y at the top left)
    int64_t prevx = 0, prevy = 0; // and after the tick before
    int width = 1024, height = 768;  // the local screen size
    int detail = 10;              // the local graphics detail
};

// The ship of the player at this machine: owni in a game alone and on the first player's
// machine, else the ship the player's slot flies (-1: none left).
inline int64_t localPlayerShip(const World& w, const OwnView& v) {
    if (v.slot <= 0) return int64_t(w.owni);
    if (v.slot >= std::min(w.players, kPlayerSlots)) return -1;
    const int64_t s = w.playership[size_t(v.slot)];
    return s >= 0 && s <= lastShip(w) ? s : -1;
}

// The world's screen, view and detail as the own view has them (the display is left as it is).
inline void takeOwnScreen(World& w, const OwnView& v) {
    w.SWidth = v.width;
    w.SHeight = v.height;
    w.viewwidth = v.width;
    w.viewheight = v.height;
    w.detail = v.detail;
}

struct ShellState {
    int64_t lasttick = 0;                 // clock at the start of the last tick
    bool quit = false;                    // set to end the main loop (window closed, " Exit")
    bool quitdenied = false;              // F9's question was answered "no": not asked again until F9 is let go
    long tickcount = 0;                   // ticks run by the main loop
    long kiruns = 0;                      // between-tick runs of the computer opponents
    int framecount = 0;                   // frames drawn since the last frame-rate measurement
    int64_t frametime = 0;                // clock at the last frame-rate measurement
    std::string framerate;                // frames per second as shown by the HUD ("#.0")
    std::string infotext;                 // caption passed to the fade-info step every frame
    double firstmovex = 0;                // first nonzero mouse position ever seen
    double firstmovey = 0;
    std::unique_ptr<Platform> window;     // the platform made by start-up (g.platform points here)
    bool saver = false;                   // the screen-saver build: its own log, pacing and hints
    int tickms = kTickMs;                 // shortest time between two ticks (48 in the saver)
    long passes = 0;                      // passes of the main loop during a game (saver hints)
    bool video = true;                    // frames are drawn (the windowed mode's "Video" key)
    int kipertick = 42;                   // computer opponent thinking runs between two ticks
    // Smooth motion: between two ticks as many in-between frames as the display takes, every
    // moving thing placed between its positions of the last two ticks (option "Flüssige
    // Bewegung", --smooth on|off). Windowed runs only: a headless run draws one frame per tick.
    bool smooth = true;
    bool holdframe = false;               // the tick now running keeps its frame for later
    int64_t nextframe = 0;                // clock when the next in-between frame is due
    std::unique_ptr<InBetween> between;   // made on the first in-between frame
    int shown = 0;                        // frames shown since `shownsince`
    int64_t shownsince = 0;               // clock at the last "Bilder/s" line
    OwnView view;                         // the own view in a game for several
};

}  // namespace korvat
