/*
 * Gives four functions empty bodies, so calling them has no effect.
 */
#include "shell/game.h"

namespace korvat {

void Draw(Game&) {}
void fadeinfo(Game&, std::string_view) {}
void gameoverdraw2(Game&) {}
void shipsubrsicht(Game&) {}

}  // namespace korvat
