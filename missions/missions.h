// Missions and sector maps: the script interpreter, sector folders, highscores, game start and
// end.
#pragma once

namespace korvat {

struct Game;

// State of the mission script, the sector and the highscores.
struct MissionState {
    bool moviemode = false;  // a film sequence is running
};

// Executes at most one line of the mission script.
void scriptStep(Game& g);
// The game is over: load the highscores and open the highscore screen.
void Scoreload(Game& g);

}  // namespace korvat
