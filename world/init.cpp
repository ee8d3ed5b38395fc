#include <cmath>

#include "shell/game.h"
#include "world/world.h"

namespace korvat {

const std::array<dirstep, 61> dirtab = [] {
    // (dx, dy) of headings 0..60, clockwise on screen; entry 60 stays (0, 0).
    static constexpr int16_t steps[61][2] = {
        {3, 15},    {1, 15},    {-1, 15},   {-2, 15},   {-4, 14},   {-5, 14},   {-6, 13},
        {-8, 12},   {-9, 11},   {-10, 10},  {-11, 9},   {-12, 8},   {-13, 6},   {-13, 5},
        {-14, 3},   {-14, 2},   {-14, 0},   {-14, -2},  {-14, -3},  {-13, -5},  {-13, -6},
        {-12, -8},  {-11, -9},  {-10, -10}, {-9, -11},  {-8, -12},  {-7, -13},  {-5, -14},
        {-4, -14},  {-2, -15},  {-1, -15},  {1, -15},   {3, -15},   {4, -15},   {6, -14},
        {7, -14},   {8, -13},   {10, -12},  {11, -11},  {12, -10},  {13, -9},   {14, -8},
        {15, -6},   {15, -5},   {16, -3},   {16, -2},   {16, 0},    {16, 2},    {16, 3},
        {15, 5},    {15, 6},    {14, 8},    {13, 9},    {12, 10},   {11, 11},   {10, 12},
        {8, 13},    {7, 14},    {6, 14},    {4, 15},    {0, 0}};
    std::array<dirstep, 61> t{};
    for (int i = 0; i < 61; ++i) {
        t[i].dx.v = steps[i][0];
        t[i].dy.v = steps[i][1];
    }
    return t;
}();

const std::array<int16_t, 201> sqrttab = [] {
    std::array<int16_t, 201> t{};
    for (int i = 1; i <= 200; ++i)
        t[i] = static_cast<int16_t>(roundeven(std::sqrt(static_cast<double>(i) * 100.0)));
    return t;
}();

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
        s.depth = static_cast<double>(i) / 300.0;
        s.layerflag = kTrue;
    }
    for (int i = 0; i < kBgObjects; ++i) {
        objrec& o = w.bgobjects[i];
        o.rigtype = i < 20 ? 5 : i < 30 ? 4 : i < 40 ? 3 : 1;
        o.x = g.rnd.next() * 2000;
        o.y = g.rnd.next() * 2000;
        o.active = kTrue;
    }
}

int nextCursor(int& cursor, int upper) {
    ++cursor;
    if (cursor > upper) cursor = 1;
    return cursor;
}

}  // namespace korvat
