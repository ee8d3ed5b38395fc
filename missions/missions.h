// Missions and sector maps: the script interpreter, sector folders, highscores, game start and
// end.
#pragma once

#include <vector>

#include "core/numbers.h"

namespace korvat {

struct Game;

// One scenery object of the sector, read from its description file.
struct sectorobj {
    Boolean active;    // the description has been read
    Long x;            // screen x of the top-left when the camera is at world 0
    Long y;            // screen y likewise
    Long z;            // parallax divisor (1 = fixed in the world, 0 = not drawn)
    Long fbx;          // stored from the description
    Long fby;          // stored from the description
    Integer objtype;   // drawing pass and behaviour (3 = solid)
    Integer layer;     // stored from the description
    Integer picindex;  // index into objpics of the object's picture (0 = none)
};

// State of the mission script, the sector and the highscores.
struct MissionState {
    bool moviemode = false;  // a film sequence is running
    int scriptcmd = 0;       // number of the script's last command (3 = "untilkey:")
    int untilkeycode = 0;    // key binding awaited by "untilkey:"
    int zoomtarget = 0;      // zoom value awaited by "setzoom "
    std::vector<sectorobj> sectorobjs;  // scenery of the sector, entries 0..n (entry n all zero)
};

// Executes at most one line of the mission script.
void scriptStep(Game& g);
// The game is over: load the highscores and open the highscore screen.
void Scoreload(Game& g);
// Writes the highscore table.
void Scoresave(Game& g);

}  // namespace korvat
