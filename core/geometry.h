// The small geometric helpers every part of the game shares: the direction and square-root
// tables, headings towards a point, the coarse distance and the rotating table cursors.
#pragma once

#include <array>
#include <cstdint>

#include "core/numbers.h"
#include "core/records.h"

namespace korvat {

// --- core/geometry.cpp ---

// The direction table: 60 steps of about 16 pixels, clockwise on screen; entry 60 is (0, 0).
extern const std::array<dirstep, 61> dirtab;
// Square-root table for `dist`: entry i = round(sqrt(i * 100)), i = 1..200; entry 0 is 0.
extern const std::array<int16_t, 201> sqrttab;
// Heading index 1..60 whose dirtab step points from (x2, y2) towards (x1, y1).
int sanimp(double x1, double y1, double x2, double y2);
// Heading index 0..30 of a slope m (arctangent in degrees plus 90, rounded, \ 6).
int sanim(Currency m);
// Coarse distance: 0 when nearer than about 3000 pixels, table values 10..141, 201 = far.
int dist(long x1, long y1, long x2, long y2);
// Advances a rotating table cursor: one past the current entry, back to 1 past the upper bound.
int nextCursor(int& cursor, int upper);

}  // namespace korvat
