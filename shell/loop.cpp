#include "shell/game.h"

namespace korvat {

void GameLoop(Game&) {}
void drawLoop(Game&) {}
void loadsettings(Game&) {}
void savesettings(Game&) {}

}  // namespace korvat
