#include "shell/game.h"

namespace korvat {

// Accepts every sound request and plays nothing.
void playsound(Game&, int, long, long, long, long, long) {}
void playinfsound(Game&, int) {}
void pp(Game&) {}
void stopsounds(Game&) {}
void musicstep(Game&) {}

}  // namespace korvat
