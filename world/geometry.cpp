// The small geometric helpers every part of the world shares: headings towards a point, the
// coarse distance and the in-view tests.
#include <cmath>

#include "shell/game.h"
#include "world/world.h"

namespace korvat {

// Heading index 1..60 whose step points from (x2, y2) towards (x1, y1). A target exactly level
// or exactly above gives 60, the heading whose step is (0, 0).
int sanimp(double x1, double y1, double x2, double y2) {
    if (x1 == x2 || y1 == y2) return 60;
    const Currency m = (y1 - y2) / (x1 - x2);
    int h = sanim(m);
    if ((y2 < y1 && x2 < x1) || (y1 < y2 && x2 < x1)) h += 30;
    if (h > 60) h -= 59;
    if (h == 0) h = 60;
    return h;
}

// Heading index from a slope: arctangent in degrees plus 90, rounded, then \ 6.
int sanim(Currency m) {
    const double deg = std::atan(m.toDouble()) * 57.295827908797776 + 90.0;
    return static_cast<int>(idiv(roundeven(deg), 6));
}

// Coarse distance of two points, from the square-root table; 201 means far.
int dist(long x1, long y1, long x2, long y2) {
    const int64_t b = idiv(static_cast<int64_t>(y1) - y2, 100);
    const int64_t c = idiv(static_cast<int64_t>(x1) - x2, 100);
    if (b < -100 || b > 100 || c < -100 || c > 100) return 201;
    const int64_t n = idiv(b * b + c * c, 1000);
    if (n > 200) return 201;
    if (n == 0) return 0;
    return sqrttab[static_cast<size_t>(n)];
}

// True when a 100 x 100 object at world (x, y) touches the view.
bool aufbildschirm(const Game& g, long x, long y) {
    const World& w = g.world;
    const int64_t sx = w.shakex, sy = w.shakey;
    const int64_t X = x, Y = y;
    return sx < X + 100 && X - 100 < sx + w.viewwidth && sy < Y + 100 &&
           Y - 100 < sy + w.viewheight;
}

// The same test for a point already in view coordinates.
bool aufbildschirm2(const Game& g, long x, long y) {
    const World& w = g.world;
    const int64_t X = x, Y = y;
    return X > -100 && X - 100 < w.viewwidth && Y > -100 && Y - 100 < w.viewheight;
}

}  // namespace korvat
