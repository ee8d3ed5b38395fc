// The static tables: the heading steps, the square roots, the star field and the rotating cursor.
#include <gtest/gtest.h>
#include <memory>

#include "core/geometry.h"
#include "world/world.h"

using namespace korvat;

TEST(StaticTables, DirtabRunsClockwiseWithTheGivenSteps) {
    struct Case { int h, dx, dy; };
    // Entries 0 to 59 are the headings. Entry 60 is a zero step, so the length check below must
    // stop before it.
    for (auto c : {Case{0, 3, 15}, Case{1, 1, 15}, Case{16, -14, 0}, Case{23, -10, -10},
                   Case{31, 1, -15}, Case{46, 16, 0}, Case{59, 4, 15}, Case{60, 0, 0}}) {
        EXPECT_EQ(int64_t(dirtab[c.h].dx), c.dx) << c.h;
        EXPECT_EQ(int64_t(dirtab[c.h].dy), c.dy) << c.h;
    }
    // Every stored step is about 16 pixels long; the left half a little shorter.
    for (int h = 0; h < 60; ++h) {
        // The bounds leave room for whole-number steps: entry 23 (-10, -10) measures about 14.1,
        // entry 46 (16, 0) exactly 16.
        double len = std::hypot(double(dirtab[h].dx), double(dirtab[h].dy));
        EXPECT_GT(len, 13.5) << h;
        EXPECT_LT(len, 16.6) << h;
    }
}

TEST(StaticTables, SqrttabHoldsRoundedRoots) {
    // Entries are ten times the root, rounded: for 20, 44.72 becomes 45; for 200, 141.42 becomes
    // 141.
    EXPECT_EQ(sqrttab[0], 0);
    EXPECT_EQ(sqrttab[1], 10);
    EXPECT_EQ(sqrttab[20], 45);
    EXPECT_EQ(sqrttab[200], 141);
}

TEST(StaticTables, StarfieldIsTheSameInEveryRunAndInsideItsBounds) {
    // Two separate games are filled, so equal values show that the placement does not vary between
    // calls.
    auto a = std::make_unique<Game>();
    auto b = std::make_unique<Game>();
    initStarfield(*a);
    initStarfield(*b);
    for (int i = 0; i < 3; ++i) {
        const starlayer& s = a->world.starlayers[i];
        EXPECT_EQ(int64_t(s.sx), int64_t(b->world.starlayers[i].sx));
        EXPECT_EQ(int64_t(s.sy), int64_t(b->world.starlayers[i].sy));
        EXPECT_GT(int64_t(s.sx), 0);
        EXPECT_LE(int64_t(s.sx), 10 * 1024);
        EXPECT_GT(int64_t(s.sy), 0);
        EXPECT_LE(int64_t(s.sy), 10 * 768);
        // Comparing raw values puts both sides through the same Currency rounding, so the match
        // can be exact.
        EXPECT_EQ(s.depth.raw, Currency(i / 300.0).raw);
    }
    for (int i = 0; i < kBgObjects; ++i) {
        const objrec& o = a->world.bgobjects[i];
        // The index alone decides the type: 0-19 give 5, 20-29 give 4, 30-39 give 3, the rest 1.
        EXPECT_EQ(int64_t(o.rigtype), i < 20 ? 5 : i < 30 ? 4 : i < 40 ? 3 : 1);
        EXPECT_EQ(int64_t(o.x), int64_t(b->world.bgobjects[i].x));
        EXPECT_GE(int64_t(o.x), 0);
        EXPECT_LE(int64_t(o.x), 2000);
        EXPECT_EQ(int64_t(o.active), -1);
    }
}

TEST(StaticTables, RotatingCursorSkipsEntryZero) {
    int cursor = 0;
    std::vector<int> seen;
    // The call advances the cursor itself; after 3 it wraps to 1, not 0.
    for (int i = 0; i < 5; ++i) seen.push_back(nextCursor(cursor, 3));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2}));
}
