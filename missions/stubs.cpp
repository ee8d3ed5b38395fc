/*
 * Both functions have empty bodies, so calling them changes nothing.
 */
#include "shell/game.h"

namespace korvat {

void scriptStep(Game&) {}
void Scoreload(Game&) {}

}  // namespace korvat
