/*
 * Lays out the star layers, then the background decorations, from one generator with a fixed seed,
 * so an added or reordered draw shifts everything placed after it.
 */
#include <cmath>

#include "world/world.h"

namespace korvat {

void initStarfield(Game& g) {
    World& w = g.world;
    g.rnd.seed(1);
    for (size_t i = 0; i < w.starlayers.size(); ++i) {
        starlayer& s = w.starlayers[i];
        const int64_t maxx = 10 * static_cast<int64_t>(w.SWidth);
        const int64_t maxy = 10 * static_cast<int64_t>(w.SHeight);
        int64_t x = 0;
        int64_t y = 0;
        // A view of zero size could never be satisfied; give up after a fair number of draws.
        for (int tries = 0; tries < 100000; ++tries) {
            x = roundeven(g.rnd.next() * 20000);
            y = roundeven(g.rnd.next() * 20000);
            if (x > 0 && x <= maxx && y > 0 && y <= maxy) break;
        }
        s.sx = x;
        s.sy = y;
        // Share of the parallax the layer scrolls by: layer 3 gets 0.01.
        s.depth = static_cast<double>(i) / 300.0;
        s.layerflag = kTrue;
    }
    for (int i = 0; i < kBgObjects; ++i) {
        objrec& o = w.bgobjects[i];
        // Scrolling divides by this plus one: type 5 moves a sixth of the parallax, type 1 half.
        o.rigtype = i < 20 ? 5 : i < 30 ? 4 : i < 40 ? 3 : 1;
        o.x = g.rnd.next() * 2000;
        o.y = g.rnd.next() * 2000;
        o.active = kTrue;
    }
}

}  // namespace korvat
