// State of the replays: the running game's recording and the replay being played back. Written
// by persist/ (starting a recording, the files) and the shell (the ticks).
#pragma once

#include <cstddef>
#include <string>

#include "core/replayfile.h"

namespace korvat {

struct ReplayState {
    // --- recording: the running game since it was started ---
    bool recording = false;   // a game runs and its ticks are recorded
    Replay rec;               // its start, the frames and hashes so far
    // --- playing back ---
    bool playing = false;     // the ticks take their input from `play`
    Replay play;              // the replay being played back
    size_t next = 0;          // frames fed so far (= ticks run)
    size_t nexthash = 0;      // the next hash to compare
    size_t nextsize = 0;      // the next size change to make
    bool over = false;        // every frame has been fed
    long overticks = 0;       // ticks the window has held the last picture since
    long mismatch = 0;        // the tick after which the world differed (0: none)
};

}  // namespace korvat
