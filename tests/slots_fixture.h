// A game in mode 2 with slots 0..5 in use and the player's ship in slot 0; every ship is of side 0
// and inactive until ship() puts an active one into its slot. For the tests of computer control,
// fleet arrival and the lightning gun.
#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "context/game.h"

namespace korvat::testing {

struct SlotsTest : ::testing::Test {
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;

    SlotsTest() {
        w.shipmax = 5;
        w.owni = 0;
        w.mo = kModeGame;
        for (auto& s : w.ships) s.team = 0;
    }

    // An active ship of the given team at (x, y) facing heading h.
    objrec& ship(int slot, int team, long x, long y, int h = 1) {
        objrec& s = w.ships[slot];
        s.active = kTrue;
        s.team = team;
        s.x = x;
        s.y = y;
        s.heading = h;
        s.aimdir = h;
        s.shiptype = 2;
        s.shipid = slot + 4;
        s.hull = 1000;
        s.shield = 1000;
        return s;
    }
};

}  // namespace korvat::testing
