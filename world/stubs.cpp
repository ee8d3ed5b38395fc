#include "shell/game.h"

namespace korvat {

void updatePos(Game&) {}
void shipsnrup(Game&) {}

}  // namespace korvat
