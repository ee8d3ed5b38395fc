/*
 * Does nothing when asked to decide or steer, so no ship acts.
 */
#include "shell/game.h"

namespace korvat {

void Ki(Game&) {}
void kicrtl(Game&, int) {}

}  // namespace korvat
