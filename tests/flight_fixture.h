// Shared scenes of the tests: a game in flight laid out by hand, and the demonstration battle
// started the way `korvat --headless --fast --load NAME` starts a game.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "input/input.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace korvat::testing {

// A game in flight (mode 2) over the program folder `root`: the player in slot 0 and ships
// 1..last of the same team at one spot, the key layout and the menu widgets laid out.
inline void layOutFlight(Game& g, const std::filesystem::path& root, int last) {
    std::filesystem::create_directories(root / "saves");
    g.files.root = root;
    initkeylayout(g);
    buildWidgets(g);
    World& w = g.world;
    w.mo = kModeGame;
    w.owni = 0;
    w.shipmax = last;
    for (int i = 0; i <= last; ++i) {
        objrec& s = w.ships[size_t(i)];
        s.active = kTrue;
        s.team = 1;
        s.x = 400;
        s.y = 300;
        s.heading = 1;
    }
    w.ships[0].energy = 2000;
}

// Starts the program headless on the virtual clock over `root`, as `korvat --headless --fast`
// starts it: the main menu over the demonstration. False, with the reason in error, when
// start-up fails.
inline bool bootHeadless(Game& g, const std::filesystem::path& root, std::string& error, bool autopilot = false) {
    g.files.root = root;
    Options o;
    o.headless = true;
    o.noLauncher = true;
    o.fast = true;
    o.autopilot = autopilot;
    return startup(g, o, error);
}

// Starts the game headless over `root` and begins the save `name` as the command line's --load
// does. False, with the reason in error, when start-up or loading fails.
inline bool startHeadless(Game& g, const std::filesystem::path& root, std::string_view name,
                          std::string& error) {
    if (!bootHeadless(g, root, error)) return false;
    GameStart s;
    s.save = std::string(name);
    if (!beginGame(g, s)) error = "cannot load " + s.save;
    return error.empty();
}

}  // namespace korvat::testing
