// The player's presses and clicks as they reach the game: a tap between two ticks is latched,
// a command key acts once per press while the flight keys act every tick, a click reaches only
// the widget of a shown page it lands on, and a click is used up where it lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "control/control.h"
#include "input/input.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "flight_fixture.h"
#include "temp_folder.h"
#include "ui/ui.h"
#include "world/world.h"

using namespace korvat;
namespace fs = std::filesystem;

namespace {

// A game in flight (mode 2) with the player in slot 0 among a few ships, its widgets laid out.
struct ControlsFixture : ::testing::Test {
    korvat::testing::TempFolder folder;
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;

    void SetUp() override {
        korvat::testing::layOutFlight(g, folder.path(), 4);
        w.ships[0].cruisespeed = 7;
        // A small visible page for the screenshots.
        Surface& front = g.render.frontsurface;
        front.w = 8;
        front.h = 4;
        front.px.assign(32, 0x123456);
    }
    void event(PlatformEvent::Type t, int key = 0, double x = 0, double y = 0, int button = 0) {
        PlatformEvent e;
        e.type = t;
        e.key = key;
        e.x = x;
        e.y = y;
        e.button = button;
        handleEvent(g, e);
    }
    void down(int key) { event(PlatformEvent::KeyDown, key); }
    void up(int key) { event(PlatformEvent::KeyUp, key); }
    // One tick's command step with fresh control flags.
    ctlrec& tick() {
        w.shipctl[0] = ctlrec{};
        Steurung(g);
        return w.shipctl[0];
    }
    // Lets the menu widgets slide until they rest.
    void settle() {
        for (int i = 0; i < 200; ++i) drawWidgets(g);
    }
    // A left click at the point as the window reports it: press, release, click.
    void click(double x, double y) {
        event(PlatformEvent::MouseDown, 0, x, y, 1);
        event(PlatformEvent::MouseUp, 0, x, y, 0);
        event(PlatformEvent::Click, 0, x, y, 1);
    }
    void clickOn(const widget& wd) { click(double(wd.x) + 20, double(wd.y) + 20); }
    int files(const char* sub) {
        std::error_code ec;
        int n = 0;
        for (auto it = fs::directory_iterator(folder.path() / sub, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
};

}  // namespace

// A key pressed and released between two ticks counts as held for the next tick, and only that.
TEST_F(ControlsFixture, TapBetweenTwoTicksIsLatchedForOneTick) {
    struct Case {
        const char* what;
        int key;
        std::function<bool(const ctlrec&)> acted;
    };
    const std::vector<Case> cases = {
        {"turn left", kVkLeft, [](const ctlrec& c) { return bool(c.left); }},
        {"thrust", kVkUp, [](const ctlrec& c) { return bool(c.accel); }},
        {"fire", kVkControl, [](const ctlrec& c) { return bool(c.fire); }},
        {"afterburner", kVkSpace, [](const ctlrec& c) { return bool(c.warp); }},
        {"phaser", kVkShift, [](const ctlrec& c) { return bool(c.firephaser); }},
    };
    for (const Case& k : cases) {
        down(k.key);
        up(k.key);
        EXPECT_EQ(keystatus(g, k.key), 2) << k.what;
        EXPECT_TRUE(k.acted(tick())) << k.what;
        EXPECT_FALSE(k.acted(tick())) << k.what << ": a tap lasts one tick";
    }
    // A tapped code word letter and digit reach the game as well.
    down('3');
    up('3');
    tick();
    EXPECT_EQ(g.input.selweapon, 4);
}

// The key capture of the controls page catches a key tapped between two frames.
TEST_F(ControlsFixture, KeyCaptureCatchesATap) {
    w.mo = kModeMenu;
    g.ui.menuaction = kActControls;
    dispatchAction(g);
    down('X');
    up('X');
    Steurung(g);  // the tick takes the tap
    g.ui.menuaction = kActFirstKey + 5;
    dispatchAction(g);  // no window: the capture looks once
    EXPECT_EQ(g.input.keylayout[kActCtrl].keycode, 'X');
}

// Command keys act on the press, once, however long they are held; the flight keys act on every
// tick they are held.
TEST_F(ControlsFixture, CommandKeysActOncePerPress) {
    struct Case {
        const char* what;
        int key;
        std::function<void()> reset;       // undoes the action's trace before each tick
        std::function<bool()> acted;       // the action left its trace this tick
    };
    const std::vector<Case> cases = {
        {"F5 screenshot", kVkF5, [&] { fs::remove_all(folder.path() / "screenshots"); },
         [&] { return files("screenshots") > 0; }},
        {"F3 screenshot", kVkF3, [&] { fs::remove_all(folder.path() / "screenshots"); },
         [&] { return files("screenshots") > 0; }},
        {"F2 quick save", kVkF2, [&] { fs::remove_all(folder.path() / "saves" / "sichrung"); },
         [&] { return fs::exists(folder.path() / "saves" / "sichrung"); }},
        {"F6 quick save", kVkF6, [&] { fs::remove_all(folder.path() / "saves" / "quicksave"); },
         [&] { return fs::exists(folder.path() / "saves" / "quicksave"); }},
        {"Escape", kVkEscape, [&] { w.menuopen = kFalse; }, [&] { return bool(w.menuopen); }},
        {"weapon key", '5', [&] { g.input.selweapon = 1; }, [&] { return g.input.selweapon == 6; }},
        {"selection key", kVkS, [&] { w.sel = 0; }, [&] { return w.sel == 1; }},
    };
    for (const Case& k : cases) {
        down(k.key);
        for (int t = 0; t < 4; ++t) {
            k.reset();
            if (t == 2) down(k.key);  // auto-repeat of the held key is no new press
            tick();
            EXPECT_EQ(k.acted(), t == 0) << k.what << " tick " << t;
        }
        up(k.key);
        k.reset();
        tick();
        EXPECT_FALSE(k.acted()) << k.what << " released";
        // Pressed again, it acts again.
        down(k.key);
        tick();
        EXPECT_TRUE(k.acted()) << k.what << " pressed again";
        up(k.key);
        w.menuopen = kFalse;
    }
    // Held flight keys keep acting.
    g.input.selweapon = 1;
    down(kVkLeft);
    down(kVkControl);
    for (int t = 0; t < 4; ++t) {
        const ctlrec& c = tick();
        EXPECT_TRUE(c.left && c.fire) << t;
    }
}

// In a menu the arrow keys step the highlight once per press and Enter runs it once.
TEST_F(ControlsFixture, MenuKeysStepOncePerPress) {
    w.mo = kModeMenu;
    mainMenuOpen(g);
    g.ui.menuaction = kActHighscore;
    down(kVkDown);
    for (int t = 0; t < 5; ++t) tick();
    EXPECT_EQ(g.ui.menuaction, kActOptions);  // the entry below
    up(kVkDown);
    down(kVkUp);
    up(kVkUp);
    tick();
    EXPECT_EQ(g.ui.menuaction, kActHighscore);
}

// During flight no widget is shown: a click (or a drag) leaves the game running and only fires
// while the button is held.
TEST_F(ControlsFixture, ClickInFlightOnlyFires) {
    g.ui.menuaction = kActLoadPage;  // what a click used to run
    for (double x : {10.0, 470.0, 900.0}) {
        event(PlatformEvent::MouseDown, 0, x, 300, 1);
        cur(g);
        EXPECT_TRUE(w.shipctl[0].fire) << x;
        event(PlatformEvent::MouseMove, 0, x + 30, 310, 1);
        event(PlatformEvent::MouseUp, 0, x + 30, 310, 0);
        event(PlatformEvent::Click, 0, x + 30, 310, 1);
        EXPECT_EQ(w.mo, kModeGame) << x;
        EXPECT_FALSE(w.menuopen) << x;
        w.shipctl[0] = ctlrec{};
        cur(g);
        EXPECT_FALSE(w.shipctl[0].fire) << x << ": released, the firing ends";
    }
    EXPECT_FALSE(fs::exists(folder.path() / "conf.dat"));  // no menu action ran
    // The quick-save key right after still works.
    down(kVkF2);
    up(kVkF2);
    tick();
    EXPECT_TRUE(fs::exists(folder.path() / "saves" / "sichrung"));
}

// A click acts on the widget it lands on, even when no frame has moved the highlight there yet;
// a click beside every widget runs nothing.
TEST_F(ControlsFixture, ClickActsOnTheWidgetUnderIt) {
    w.mo = kModeMenu;
    mainMenuOpen(g);
    settle();
    struct Case {
        const char* what;
        double x, y;
        bool optionsOpen;
    };
    const widget& options = g.ui.mainbuttons[5];  // "Optionen"
    for (const Case& k : {Case{"beside", 20, 20, false},
                          Case{"on Optionen", double(options.x) + 20, double(options.y) + 20, true}}) {
        g.ui.menuaction = kActHighscore;  // selected by the last frame, elsewhere
        event(PlatformEvent::MouseMove, 0, k.x, k.y, 0);
        click(k.x, k.y);
        EXPECT_EQ(g.ui.audiobutton.tx == 150, k.optionsOpen) << k.what;
        EXPECT_FALSE(g.ui.scorepageopen) << k.what;
    }
}

// A click is used where it lands: the save sliding in under "Laden" is not started, and
// after "weiter" the ship neither fires nor thrusts.
TEST_F(ControlsFixture, ClickIsUsedUpWhereItLands) {
    // Main menu: click "Laden" and keep the mouse still while the load page comes in.
    w.mo = kModeMenu;
    mainMenuOpen(g);
    settle();
    const widget& single = g.ui.mainbuttons[2];  // "Laden"
    const double sx = double(single.x) + 20, sy = double(single.y) + 20;
    g.persist.savelist[0] = "velmora";
    click(sx, sy);
    ASSERT_EQ(w.mo, kModeLoadPage);
    // Every row of the list stands under the cursor in turn.
    for (int frame = 0; frame < 20; ++frame) {
        g.persist.listx = long(sx) - 50;
        g.persist.listy = long(sy) - 5 - 20 * (frame % 3);
        g.persist.listw = 300;
        gmenuedraw(g);
        cur(g);
        EXPECT_EQ(w.mo, kModeLoadPage) << frame;
    }

    // In-game menu: click "weiter".
    w.mo = kModeGame;
    escape(g);
    settle();
    const double thrust = w.ships[0].thrust.toDouble();
    clickOn(g.ui.resumebutton);
    EXPECT_FALSE(w.menuopen);
    for (int frame = 0; frame < 3; ++frame) {
        w.shipctl[0] = ctlrec{};
        cur(g);
        EXPECT_FALSE(w.shipctl[0].fire) << frame;
        EXPECT_EQ(w.ships[0].thrust.toDouble(), thrust) << frame;
    }
}

// Rebinding keeps the label's action name; the options button reads "Steuerung" throughout.
TEST_F(ControlsFixture, KeyLabelsKeepTheirActionNames) {
    w.mo = kModeMenu;
    g.ui.menuaction = kActOptions;
    dispatchAction(g);
    g.ui.menuaction = kActControls;
    dispatchAction(g);
    struct Case {
        int label;
        int key;
        const char* caption;
    };
    for (const Case& k : {Case{5, 'X', "Feuern :X / Pad RT"}, Case{4, 'P', "Phaser :P / Pad LT"},
                          Case{6, kVkTab, "Nachbrenner :Tab-Taste / Pad A"},
                          Case{5, kVkEscape, "Feuern :X / Pad RT"}}) {  // Escape keeps the binding
        g.input.keystate.fill(0);
        down(k.key);
        g.ui.menuaction = kActFirstKey + k.label;
        dispatchAction(g);
        up(k.key);
        EXPECT_EQ(g.ui.keylabels[size_t(k.label)].caption, k.caption);
    }
    EXPECT_EQ(g.ui.controlbutton.caption, "Steuerung");
    g.ui.menuaction = kActBack;
    dispatchAction(g);
    EXPECT_EQ(g.ui.controlbutton.caption, "Steuerung");
}

namespace korvat {
namespace {

// S walks the active ships but never stops at the player's own; a ship handed over never has
// itself as the target.
TEST_F(ControlsFixture, TargetingNeverPicksThePlayersOwnShip) {
    for (int i = 0; i <= 4; ++i) w.ships[size_t(i)].team = i < 3 ? 1 : 2;
    w.ships[2].active = kFalse;
    struct Case { int owni; int sel; std::vector<int> walk; };
    for (const Case& c : {Case{0, 0, {1, 3, 4, 1, 3}}, Case{1, 4, {0, 3, 4, 0}}, Case{3, 1, {4, 0, 1, 4}}}) {
        w.owni = c.owni;
        w.sel = c.sel;
        std::vector<int> got;
        for (size_t n = 0; n < c.walk.size(); ++n) {
            down(kVkS);
            up(kVkS);
            tick();
            got.push_back(int(int64_t(w.sel)));
        }
        EXPECT_EQ(got, c.walk) << "own ship " << c.owni;
    }
    // The player's ship is lost while its team mate in slot 1 is the target: slot 1 takes over
    // and aims at the enemy it had, else at the next enemy.
    struct Loss { int target; int expected; };
    for (const Loss& l : {Loss{4, 4}, Loss{1, 3}, Loss{-1, 3}}) {
        for (int i = 0; i <= 4; ++i) w.ships[size_t(i)].active = i != 2 ? kTrue : kFalse;
        w.owni = 0;
        w.sel = 1;
        w.ships[1].target = l.target;
        w.ships[0].active = kFalse;
        takenextship(g);
        EXPECT_EQ(int64_t(w.owni), 1);
        EXPECT_EQ(int64_t(w.sel), l.expected) << l.target;
        EXPECT_EQ(int64_t(w.shipctl[1].sel), l.expected) << l.target;
    }
}

// The ship taken over after a loss is spared for 50 ticks: hits push it but take neither shield
// nor hull, a burning hull burns no further; then it is hit as any ship. A change of ship the
// player did not lose one for starts no spared time.
TEST_F(ControlsFixture, TheShipTakenOverIsSparedForFiftyTicks) {
    for (int i = 0; i <= 4; ++i) w.ships[size_t(i)].team = i < 3 ? 1 : 2;
    w.ships[1].shiptype = 1;
    w.shipclasses[1].classshield = 100;
    w.shipclasses[1].classhull = 100;
    w.ships[1].shield = 5;
    w.ships[1].hull = 60;  // burning
    w.ships[0].active = kFalse;
    shipsnrup(g);
    ASSERT_EQ(int64_t(w.owni), 1);
    EXPECT_EQ(int64_t(w.takeoverguard), 50);
    partrec shot{};
    shot.active = kTrue;
    shot.range = 100;
    shot.dir = 1;
    shot.shooter = w.ships[3].shipid;
    shot.kind = 2;
    auto fire = [&] {
        shot.active = kTrue;
        shot.range = 100;
        hit(g, long(w.ships[1].x) + 50, long(w.ships[1].y) + 50, 400, shot);
    };
    const int64_t vx = w.ships[1].vx;
    for (int t = 1; t < 50; ++t) {
        shipsnrup(g);
        fire();
        updatePos(g);
    }
    EXPECT_EQ(int64_t(w.takeoverguard), 1);
    EXPECT_TRUE(w.ships[1].active);
    EXPECT_EQ(int64_t(w.ships[1].hull), 60);
    EXPECT_NE(int64_t(w.ships[1].vx), vx);  // pushed all the same
    shipsnrup(g);
    EXPECT_EQ(int64_t(w.takeoverguard), 0);
    w.ships[1].shield = 0;
    fire();
    EXPECT_LT(int64_t(w.ships[1].hull), 60);
    // Taken over without a loss (the first ship of a game): nothing spared.
    w.takeoverguard = 0;
    w.ships[1].active = kTrue;
    takenextship(g);
    EXPECT_EQ(int64_t(w.takeoverguard), 0);
}

}  // namespace
}  // namespace korvat
