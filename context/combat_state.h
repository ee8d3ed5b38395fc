// State of the combat code: the hit test's quick look-up and the lightning gun's swing. Written by
// combat/.
#pragma once

#include <array>
#include <cstdint>

namespace korvat {

// The hit test's quick look-up: the world folded onto 16 x 16 cells of 128 pixels, each cell
// holding one bit per ship slot (bits 0-20) and per asteroid (bits 32-52) whose hit box reaches
// into it. A point's cell names every body whose box may hold the point, in slot order; bodies
// far away share a cell only by the folding and are turned away by the exact box test. The grid
// is a picture of the positions when it was built, so it is only used inside a HitScan.
struct HitGrid {
    static constexpr int kShift = 7;  // 128-pixel cells
    static constexpr int kSide = 16;  // folded every 2048 pixels
    std::array<uint64_t, kSide * kSide> cells{};
    bool enabled = true;  // off: every hit test looks at every body (the tests' reference)
    bool live = false;    // built and no body has moved since
    int top = -1;       // the last ship slot it was built for

    // The folded cell of cell column cx and row cy, and the cell of the world point (x, y).
    static int fold(int64_t cx, int64_t cy) {
        return int(cy & (kSide - 1)) * kSide + int(cx & (kSide - 1));
    }
    static int cell(int64_t x, int64_t y) { return fold(x >> kShift, y >> kShift); }
};

// State of the combat code.
struct CombatState {
    HitGrid grid;
    bool flip = false;  // side to which the next swing of a lightning bolt turns
};

}  // namespace korvat
