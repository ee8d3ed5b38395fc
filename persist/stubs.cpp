#include "shell/game.h"

namespace korvat {

void loadgame(Game&, std::string_view) {}
void savegame(Game&, std::string_view) {}
void gmenuedraw(Game&) {}
int checkData(Game&) { return 0; }

}  // namespace korvat
