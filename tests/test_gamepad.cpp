// The gamepad: SDL's game-controller layer turned into the game's pad inputs (on SDL's virtual
// joystick), the pad's commands in flight and in the menus, its bindings on the controls page
// and in the settings file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "core/geometry.h"
#include "input/input.h"
#include "persist/persist.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "flight_fixture.h"
#include "temp_folder.h"
#include "ui/ui.h"

using namespace korvat;
namespace fs = std::filesystem;

namespace {

// The window on SDL's dummy driver with a virtual pad plugged in.
struct GamepadWindow : ::testing::Test {
    std::unique_ptr<Platform> p;
    int index = -1;
    SDL_Joystick* stick = nullptr;

    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The dummy window never has the focus; a pad is read all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::string error;
        p = makeSdlPlatform(WindowOptions{}, error);
        ASSERT_TRUE(p) << error;
        drain();
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Korvat test pad";
        index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(index);
        ASSERT_TRUE(stick) << SDL_GetError();
        EXPECT_TRUE(drain().empty());  // plugging in is nothing the game sees
    }
    void TearDown() override {
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0 && SDL_JoystickIsVirtual(index)) SDL_JoystickDetachVirtual(index);
        p.reset();
    }
    // Every game event waiting now.
    std::vector<PlatformEvent> drain() {
        std::vector<PlatformEvent> got;
        PlatformEvent ev;
        SDL_JoystickUpdate();
        while (p->pollEvent(ev))
            if (ev.type != PlatformEvent::MouseMove) got.push_back(ev);
        return got;
    }
};

// A game in flight with the player in slot 0 among a few ships, its widgets laid out.
struct GamepadGame : ::testing::Test {
    korvat::testing::TempFolder folder;
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;

    void SetUp() override {
        korvat::testing::layOutFlight(g, folder.path(), 3);
        w.ships[0].missiles = 10;
    }
    void pad(int input, bool down) {
        PlatformEvent e;
        e.type = down ? PlatformEvent::PadDown : PlatformEvent::PadUp;
        e.key = input;
        handleEvent(g, e);
    }
    void tap(int input) {
        pad(input, true);
        pad(input, false);
    }
    ctlrec& tick() {
        w.shipctl[0] = ctlrec{};
        Steurung(g);
        return w.shipctl[0];
    }
};

}  // namespace

// Buttons, triggers and both sticks come out as the game's pad events; d-pad and left stick hold
// the same four directions; pulling the pad lets go of everything it held.
TEST_F(GamepadWindow, InputsAreTranslatedAndUnpluggingReleasesThem) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<PlatformEvent::Type, int>> want;
    };
    auto button = [&](SDL_GameControllerButton b, bool on) {
        return [=, this] { SDL_JoystickSetVirtualButton(stick, b, on ? 1 : 0); };
    };
    auto axis = [&](SDL_GameControllerAxis a, int v) {
        return [=, this] { SDL_JoystickSetVirtualAxis(stick, a, Sint16(v)); };
    };
    using T = PlatformEvent;
    const std::vector<Step> steps = {
        {"A down", button(SDL_CONTROLLER_BUTTON_A, true), {{T::PadDown, kPadA}}},
        {"A up", button(SDL_CONTROLLER_BUTTON_A, false), {{T::PadUp, kPadA}}},
        {"Start", button(SDL_CONTROLLER_BUTTON_START, true), {{T::PadDown, kPadStart}}},
        {"stick left", axis(SDL_CONTROLLER_AXIS_LEFTX, -30000), {{T::PadDown, kPadLeft}}},
        {"d-pad left too", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), {}},
        {"stick back", axis(SDL_CONTROLLER_AXIS_LEFTX, 0), {}},
        {"d-pad let go", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), {{T::PadUp, kPadLeft}}},
        {"stick slightly up", axis(SDL_CONTROLLER_AXIS_LEFTY, -8000), {}},
        {"stick up", axis(SDL_CONTROLLER_AXIS_LEFTY, -32768), {{T::PadDown, kPadUp}}},
        {"right trigger", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
         {{T::PadDown, kPadRightTrigger}}},
        {"left trigger touched", axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -20000), {}},  // a fifth of the way
        {"right shoulder", button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true),
         {{T::PadDown, kPadRightShoulder}}},
    };
    for (const Step& s : steps) {
        s.act();
        const auto got = drain();
        ASSERT_EQ(got.size(), s.want.size()) << s.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, s.want[i].first) << s.what;
            EXPECT_EQ(got[i].key, s.want[i].second) << s.what;
        }
    }
    // The right stick aims.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    auto aim = drain();
    ASSERT_FALSE(aim.empty());
    EXPECT_EQ(aim.back().type, PlatformEvent::PadAim);
    EXPECT_NEAR(aim.back().x, 1.0, 1e-3);
    EXPECT_NEAR(aim.back().y, 0.0, 1e-3);

    // Unplugged: everything held goes up and the aim rests.
    SDL_JoystickClose(stick);
    stick = nullptr;
    SDL_JoystickDetachVirtual(index);
    index = -1;
    std::vector<int> ups;
    bool aimRests = false;
    for (const auto& e : drain()) {
        if (e.type == PlatformEvent::PadUp) ups.push_back(e.key);
        if (e.type == PlatformEvent::PadAim) aimRests = e.x == 0 && e.y == 0;
    }
    std::sort(ups.begin(), ups.end());
    EXPECT_EQ(ups, (std::vector<int>{kPadStart, kPadRightShoulder, kPadUp, kPadRightTrigger}));
    EXPECT_TRUE(aimRests);
}

// In flight the triggers and face buttons fire, the d-pad turns and thrusts while held; the
// shoulder buttons and Start act once per press.
TEST_F(GamepadGame, FlightCommands) {
    struct Case {
        const char* what;
        int input;
        std::function<bool(const ctlrec&)> acted;
    };
    const std::vector<Case> held = {
        {"RT fires", kPadRightTrigger, [](const ctlrec& c) { return bool(c.fire); }},
        {"LT phaser", kPadLeftTrigger, [](const ctlrec& c) { return bool(c.firephaser); }},
        {"X missiles", kPadX, [](const ctlrec& c) { return bool(c.firemissile); }},
        {"A afterburner", kPadA, [](const ctlrec& c) { return bool(c.warp); }},
        {"left turns", kPadLeft, [](const ctlrec& c) { return bool(c.left); }},
        {"right turns", kPadRight, [](const ctlrec& c) { return bool(c.right); }},
        {"up thrusts", kPadUp, [](const ctlrec& c) { return bool(c.accel); }},
        {"down brakes", kPadDown, [](const ctlrec& c) { return bool(c.brake); }},
    };
    g.input.selweapon = 1;
    for (const Case& k : held) {
        pad(k.input, true);
        for (int t = 0; t < 3; ++t) EXPECT_TRUE(k.acted(tick())) << k.what << " tick " << t;
        pad(k.input, false);
        EXPECT_FALSE(k.acted(tick())) << k.what << " released";
        tap(k.input);  // a tap between two ticks is not lost
        EXPECT_TRUE(k.acted(tick())) << k.what << " tapped";
    }

    // The shoulder buttons walk the weapon slots of the number keys, once per press.
    struct Cycle {
        int input;
        int from, to;
    };
    for (const Cycle& k : {Cycle{kPadRightShoulder, 1, 3}, Cycle{kPadRightShoulder, 7, 1},
                           Cycle{kPadLeftShoulder, 1, 7}, Cycle{kPadLeftShoulder, 4, 3},
                           Cycle{kPadRightShoulder, 0, 1}}) {
        g.input.selweapon = int16_t(k.from);
        pad(k.input, true);
        tick();
        tick();
        pad(k.input, false);
        EXPECT_EQ(g.input.selweapon, k.to) << k.input << " from " << k.from;
    }

    // Start opens the in-game menu, once per press.
    pad(kPadStart, true);
    tick();
    EXPECT_TRUE(w.menuopen);
    w.menuopen = kFalse;
    tick();
    EXPECT_FALSE(w.menuopen);
}

// The menus are walked with the d-pad, A runs the selected entry and B goes back.
TEST_F(GamepadGame, WalksTheMenus) {
    w.mo = kModeMenu;
    mainMenuOpen(g);
    g.ui.menuaction = 1;
    pad(kPadDown, true);
    for (int t = 0; t < 4; ++t) tick();
    pad(kPadDown, false);
    tap(kPadDown);
    tick();
    EXPECT_EQ(g.ui.menuaction, kActHighscore);  // held or tapped, one entry on per press
    tap(kPadDown);
    tick();
    EXPECT_EQ(g.ui.menuaction, kActOptions);
    tap(kPadA);
    tick();
    EXPECT_EQ(g.ui.audiobutton.tx, 150);  // the options page came in
    tap(kPadB);
    tick();
    EXPECT_EQ(g.ui.audiobutton.ty, 2000);  // and went again

    // The in-game menu: B resumes the flight.
    w.mo = kModeGame;
    tap(kPadStart);
    tick();
    ASSERT_TRUE(w.menuopen);
    tap(kPadB);
    tick();
    EXPECT_FALSE(w.menuopen);
}

// The right stick turns the ship towards where it points, and the cursor shows it.
TEST_F(GamepadGame, RightStickAims) {
    PlatformEvent e;
    e.type = PlatformEvent::PadAim;
    e.x = 1;
    e.y = 0;
    handleEvent(g, e);
    cur(g);
    const int aim = sanimp(450, 350, 600, 350);
    EXPECT_EQ(int64_t(w.ships[0].heading), aim);
    EXPECT_EQ(g.input.curx, 600);
    EXPECT_GT(g.input.aimtimer, 10);
    // At rest the stick leaves the aim to the keys again.
    e.x = 0;
    handleEvent(g, e);
    for (int f = 0; f < 60; ++f) cur(g);
    EXPECT_LT(g.input.aimtimer, 10);
}

// Pad bindings are shown on the controls page, rebound by pressing a pad input there, and kept
// in the settings file; a file from before the gamepad still loads.
TEST_F(GamepadGame, BindingsAreShownReboundAndKept) {
    w.mo = kModeMenu;
    showControllerPage(g);
    EXPECT_EQ(g.ui.keylabels[5].caption, "Feuern :Strg-Taste / Pad RT");
    EXPECT_EQ(g.ui.keylabels[7].caption, "Raketen :Pad X");
    EXPECT_EQ(g.ui.keylabels[0].caption, "Schub :Pfeiltaste oben / Pad oben");

    struct Case {
        int label;
        int input;
        const char* caption;
    };
    for (const Case& k : {Case{5, kPadY, "Feuern :Strg-Taste / Pad Y"},
                          Case{8, kPadB, "Waffe vor :Pad B"}}) {
        tap(k.input);
        takekeypresses(g);
        g.ui.menuaction = int64_t(g.ui.keylabels[size_t(k.label)].action);
        dispatchAction(g);
        EXPECT_EQ(g.ui.keylabels[size_t(k.label)].caption, k.caption);
    }
    // Y now fires; RT no longer does.
    g.input.selweapon = 1;
    pad(kPadY, true);
    EXPECT_TRUE(tick().fire);
    pad(kPadY, false);
    pad(kPadRightTrigger, true);
    EXPECT_FALSE(tick().fire);
    pad(kPadRightTrigger, false);

    // Kept in the settings file, below the nine values an older game reads.
    w.detail = 5;
    savesettings(g);
    std::ifstream in(folder.path() / "conf.dat", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "pad 2 1\r");
    EXPECT_EQ(lines[10], "pad 17 3\r");

    struct File {
        const char* what;
        std::string text;
        int fire, next;
    };
    const std::string nine = "-500\r\n2\r\n1\r\n600\r\n800\r\n32\r\n1\r\n1\r\n5\r\n";
    for (const File& f : {File{"as written", "", kPadY, kPadB},
                          File{"older file", nine, kPadRightTrigger, kPadRightShoulder},
                          File{"odd lines", nine + "pad 17\r\nknopf 2 3\r\npad 17 99\r\npad 2 0\r\n",
                               kPadRightTrigger, kPadA}}) {
        if (!f.text.empty()) std::ofstream(folder.path() / "conf.dat", std::ios::binary) << f.text;
        auto fresh = std::make_unique<Game>();
        fresh->files.root = folder.path();
        loadsettings(*fresh);
        EXPECT_EQ(fresh->input.padlayout[kActCtrl], f.fire) << f.what;
        EXPECT_EQ(fresh->input.padlayout[kActNextWeapon], f.next) << f.what;
        EXPECT_EQ(fresh->world.detail, 5) << f.what;
    }
}
