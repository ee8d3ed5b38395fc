/*
 * Empty world steps beside a working view test.
 */
#include "shell/game.h"

namespace korvat {

void updatePos(Game&) {}
void shipsnrup(Game&) {}
bool aufbildschirm(const Game& g, long x, long y) {
    const World& w = g.world;
    // Points under 100 units outside the view still count.
    return w.shakex < x + 100 && x - 100 < w.shakex + w.viewwidth && w.shakey < y + 100 &&
           y - 100 < w.shakey + w.viewheight;
}

}  // namespace korvat
