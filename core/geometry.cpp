// The small geometric helpers every part of the game shares: the direction and square-root
// tables, headings towards a point, the coarse distance and the rotating table cursors.
#include "core/geometry.h"

#include <cmath>

#include "core/errors.h"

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

int nextCursor(int& cursor, int upper) {
    ++cursor;
    if (cursor > upper) cursor = 1;
    return cursor;
}

}  // namespace korvat
