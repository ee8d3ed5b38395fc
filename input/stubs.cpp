/*
 * Gives four functions empty bodies, so calling them changes nothing.
 */
#include "shell/game.h"

namespace korvat {

void Steurung(Game&) {}
void cur(Game&) {}
void cheatloop(Game&) {}
void ttt(Game&, int) {}

}  // namespace korvat
