// Sound: effect, information and engine voices and their placement.
#pragma once

#include <string_view>

namespace korvat {

struct Game;

// State of the sound voices.
struct AudioState {
    int soundmute = 0;  // effect sounds are skipped while above 0
};

// Plays effect slot `index` placed by the world point (x, y); (fbx, fby) is a velocity for
// four-speaker mode; nod divides distance and loudness (every caller passes 1).
void playsound(Game& g, int index, long x, long y, long fbx, long fby, long nod);
// Starts information voice i once (no rewind).
void playinfsound(Game& g, int i);
// The menu click.
void pp(Game& g);
// Stops every effect voice.
void stopsounds(Game& g);
// The music step: run at the end of start-up and at the start of every tick.
void musicstep(Game& g);

}  // namespace korvat
