// Application shell: settings and log, the paced main loop, game modes, window events.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvat {

struct Game;

// State of the main loop and its events.
struct ShellState {
    std::array<uint8_t, 256> keystate{};  // 0 never pressed, 1 down, 2 released
    int64_t lasttick = 0;                 // clock at the start of the last tick
};

// One world tick.
void GameLoop(Game& g);
// One frame.
void drawLoop(Game& g);

// The settings file "\conf.dat": nine lines; a missing file or a bad line keeps the value.
void loadsettings(Game& g);
void savesettings(Game& g);

}  // namespace korvat
