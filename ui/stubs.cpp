#include "shell/game.h"

namespace korvat {

void mainMenuOpen(Game&) {}
void mainMenuClose(Game&) {}
void loadMenuOpen(Game&) {}
void loadMenuClose(Game&) {}
void dispatchAction(Game&) {}

}  // namespace korvat
