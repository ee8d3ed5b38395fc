#include "shell/game.h"

namespace korvat {

void mainMenuOpen(Game&) {}
void mainMenuClose(Game&) {}
void loadMenuOpen(Game&) {}
void loadMenuClose(Game&) {}
void dispatchAction(Game&) {}
void openOptions(Game&) {}
void drawWidgets(Game&) {}
bool titleAnchor(const Game&, int, long&, long&) { return false; }

}  // namespace korvat
