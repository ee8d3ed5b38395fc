// Widgets, menu pages and their dispatcher: sliding, hover and keys, sliders and boxes, the
// options, controls, highscore, in-game and load pages.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/recording.h"
#include "control/control.h"
#include "input/input.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "ui/ui.h"

using namespace korvat;
namespace fs = std::filesystem;

namespace {

// A fresh game over a program folder of its own, its widgets laid out as at start-up.
struct UiFixture : ::testing::Test {
    korvat::testing::TempFolder root;
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;

    void SetUp() override {
        fs::create_directories(root / "saves" / "velmora");
        g.files.root = root;
        g.world.mo = kModeMenu;
        initkeylayout(g);
        buildWidgets(g);
        // The cursor rests where no widget is.
        g.input.curx = 1010;
        g.input.cury = 5;
    }
    void TearDown() override { g.log.close(); }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Puts the cursor inside a widget.
    void pointAt(const widget& wd) {
        g.input.curx = double(wd.x) + 5;
        g.input.cury = double(wd.y) + 5;
    }
    // Runs a menu action as a click would.
    void act(int64_t a) {
        g.ui.menuaction = a;
        dispatchAction(g);
    }
    // Lets every widget slide until it rests.
    void settle() {
        for (int i = 0; i < 200; ++i) drawWidgets(g);
    }
};

// A widget slides a seventh of the way each frame and takes the last few pixels at once: it
// stands exactly on its target from either side (the new game page's entries came from both).
TEST_F(UiFixture, WidgetSlidesASeventhOfTheWayAndRestsOnItsTarget) {
    widget wd{};
    wd.tx = 500;
    wd.moving = kTrue;
    std::vector<int64_t> steps;
    for (int i = 0; i < 100; ++i) {
        const int64_t before = wd.x;
        updateWidget(g, wd);
        if (wd.x == before) break;
        steps.push_back(wd.x - before);
    }
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0], 71);
    EXPECT_EQ(steps[1], 61);
    EXPECT_EQ(steps[2], 52);
    EXPECT_EQ(wd.x, 500);
    wd.tx = 100;
    for (int i = 0; i < 100; ++i) updateWidget(g, wd);
    EXPECT_EQ(wd.x, 100);
    // A widget that is not moving stays where it is.
    widget still{};
    still.tx = 500;
    updateWidget(g, still);
    EXPECT_EQ(still.x, 0);
}

TEST_F(UiFixture, TheSelectionStaysWithinTheActions) {
    drawWidgets(g);
    // Every widget counts, also those off screen and those without an action.
    EXPECT_EQ(g.ui.actionmin, 0);
    EXPECT_EQ(g.ui.actionmax, kActLastAction);
    // Not hovering keeps the last selection.
    g.ui.menuaction = 3;
    drawWidgets(g);
    EXPECT_EQ(g.ui.menuaction, 3);
    g.ui.menuaction = kActLastAction + 1;
    drawWidgets(g);
    EXPECT_EQ(g.ui.menuaction, 0);
    g.ui.menuaction = -1;
    drawWidgets(g);
    EXPECT_EQ(g.ui.menuaction, kActLastAction);
    // The network start selected by the keys does nothing.
    g.ui.menuaction = kActNetStart;
    dispatchAction(g);
    EXPECT_EQ(g.world.mo, 1);
    EXPECT_FALSE(g.shell.quit);
}

TEST_F(UiFixture, HoverSelectsTheWidgetsAction) {
    mainMenuOpen(g);
    settle();
    pointAt(g.ui.mainbuttons[5]);
    drawWidgets(g);
    EXPECT_EQ(g.ui.menuaction, kActOptions);
    EXPECT_TRUE(g.ui.mainbuttons[5].hover);
    EXPECT_EQ(g.ui.mainbuttons[5].glow, 1);
    EXPECT_FALSE(g.ui.mainbuttons[4].hover);
    // The main buttons stand in a column at the centre.
    for (int i = 0; i < kMainButtons; ++i) {
        EXPECT_NEAR(double(g.ui.mainbuttons[size_t(i)].x), 1024 / 2 - 80, 6);
        EXPECT_NEAR(double(g.ui.mainbuttons[size_t(i)].y), 70 * i + 250, 6);
    }
    EXPECT_EQ(g.ui.mainbuttons[0].caption, "Neues Spiel");
    EXPECT_EQ(g.ui.mainbuttons[1].caption, "Fortsetzen");
    EXPECT_EQ(g.ui.mainbuttons[3].caption, "Mehrspieler");
    EXPECT_EQ(g.ui.mainbuttons[6].caption, "Beenden");
}

TEST_F(UiFixture, SliderTakesItsValueFromTheCursor) {
    widget& s = g.ui.volumeslider;
    s.x = 350;
    s.y = 300;
    struct Case {
        double curx;
        int64_t state;
        int64_t volume;
    };
    for (const Case& c : {Case{350 + 153 - 10, 0, -2000}, Case{350 + 153 + 3 * 20, 20, -1200},
                          Case{350 + 153 + 3 * 20 + 1.4, 20, -1200},
                          Case{350 + 153 + 3 * 20 + 1.6, 21, -1160}, Case{2000, 50, 0}}) {
        g.input.curx = c.curx;
        setSlider(g, s);
        EXPECT_EQ(s.state, c.state) << c.curx;
        EXPECT_EQ(g.world.volume, c.volume) << c.curx;
    }
    // Picture quality: slider 0..50 gives detail 10..0, halves to even.
    widget& q = g.ui.qualityslider;
    q.x = 512;
    for (auto [state, detail] : std::vector<std::pair<int, int>>{
             {0, 10}, {12, 8}, {13, 7}, {25, 5}, {37, 3}, {50, 0}}) {
        g.input.curx = 512 + 153 + 3.0 * state;
        setSlider(g, q);
        EXPECT_EQ(g.world.detail, detail) << state;
    }
}

TEST_F(UiFixture, DraggingOverTheVolumeSliderSetsTheVolumeAsItGoes) {
    g.ui.menuaction = kActAudio;
    dispatchAction(g);
    settle();
    const widget& s = g.ui.volumeslider;
    pointAt(s);
    drawWidgets(g);
    ASSERT_EQ(g.ui.menuaction, kActVolume);
    int64_t last = -3000;
    for (int step = 10; step <= 40; step += 10) {
        PlatformEvent ev;
        ev.type = PlatformEvent::MouseMove;
        ev.button = 1;
        ev.x = double(s.x) + 153 + 3 * step;
        ev.y = double(s.y) + 5;
        handleEvent(g, ev);
        EXPECT_EQ(g.world.volume, step * 40 - 2000);
        EXPECT_GT(int64_t(g.world.volume), last);
        last = g.world.volume;
    }
}

TEST_F(UiFixture, PagesShowTheSettingsTheyChange) {
    struct Case {
        int volume;
        int soundmod;
        int slider;
        int box3d;
        int quad;
    };
    for (const Case& c : {Case{-1200, 1, 20, 0, 0}, Case{-1220, 2, 20, 1, 0},
                          Case{-1260, 3, 18, 1, 1}, Case{-2000, 1, 0, 0, 0}}) {
        g.world.volume = c.volume;
        g.world.soundmod = c.soundmod;
        g.ui.menuaction = kActAudio;
        dispatchAction(g);
        EXPECT_EQ(g.ui.volumeslider.state, c.slider) << c.volume;
        EXPECT_EQ(g.ui.sound3dbox.state, c.box3d);
        EXPECT_EQ(g.ui.quadbox.state, c.quad);
    }
    g.world.detail = 3;
    g.ui.menuaction = kActVideo;
    dispatchAction(g);
    EXPECT_EQ(g.ui.qualityslider.state, 35);
    EXPECT_EQ(g.ui.qualityslider.w, 400);
    EXPECT_EQ(g.ui.qualityslider.h, 80);
}

TEST_F(UiFixture, SoundBoxes) {
    g.world.soundmod = 1;
    g.ui.menuaction = kActAudio;
    dispatchAction(g);
    // "4 Lautsprecher:" on switches 3D on with it.
    g.ui.menuaction = kActQuad;
    dispatchAction(g);
    EXPECT_EQ(g.world.soundmod, 3);
    EXPECT_EQ(g.ui.sound3dbox.state, 1);
    // Off again it leaves the sound mode and "3D-Sound:" as they are.
    dispatchAction(g);
    EXPECT_EQ(g.ui.quadbox.state, 0);
    EXPECT_EQ(g.world.soundmod, 3);
    EXPECT_EQ(g.ui.sound3dbox.state, 1);
    // "3D-Sound:" off ends both; on again gives plain 3D.
    g.ui.menuaction = kAct3dSound;
    dispatchAction(g);
    EXPECT_EQ(g.world.soundmod, 1);
    EXPECT_EQ(g.ui.quadbox.state, 0);
    dispatchAction(g);
    EXPECT_EQ(g.world.soundmod, 2);
}

// The in-game menu's column stands under the objective and the message lines and clear of the
// weapon bar: closer on a screen of 600, where "weiter" joins the second column (under the
// language). No title
// covers the top of the game.
TEST_F(UiFixture, OptionsLayoutOnNormalAndSmallScreens) {
    struct Case {
        int height;
        int x, top, pitch;
        int resumex, resumey;
    };
    for (const Case& c : {Case{768, 150, 150, 70, 150, 500}, Case{600, 50, 190, 60, 270, 430}}) {
        g.world.SWidth = c.height == 600 ? 800 : 1024;
        g.world.SHeight = c.height;
        g.world.mo = kModeGame;
        g.world.menuopen = kTrue;
        openOptions(g);
        const widget* col[] = {&g.ui.audiobutton, &g.ui.videobutton, &g.ui.controlbutton, &g.ui.keysbutton,
                               &g.ui.backbutton};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(col[i]->tx, c.x) << c.height << " " << i;
            EXPECT_EQ(col[i]->ty, c.top + c.pitch * i) << c.height << " " << i;
        }
        EXPECT_EQ(g.ui.resumebutton.tx, c.resumex) << c.height;
        EXPECT_EQ(g.ui.resumebutton.ty, c.resumey) << c.height;
        // Above the weapon bar (80 high at the bottom).
        for (const widget* wd : {col[4], static_cast<const widget*>(&g.ui.resumebutton), static_cast<const widget*>(&g.ui.messagesbutton),
                                 static_cast<const widget*>(&g.ui.languagebutton)})
            EXPECT_LE(wd->ty + wd->th + 18, c.height - 80) << c.height << " " << wd->caption;
        EXPECT_LT(g.ui.optionstitle.tx, 0) << c.height;
    }
    g.world.mo = kModeMenu;
    // Without the in-game menu "weiter" stays away.
    g.world.menuopen = kFalse;
    buildWidgets(g);
    openOptions(g);
    EXPECT_GT(g.ui.resumebutton.ty, 768);
}

TEST_F(UiFixture, MainMenuToOptionsAndBack) {
    g.log.open(root / "log.log");
    g.ui.menuaction = kActOptions;
    dispatchAction(g);
    EXPECT_EQ(g.ui.mainbuttons[0].tx, 2400);
    EXPECT_EQ(g.ui.mainbuttons[1].tx, -1400);
    EXPECT_EQ(g.ui.audiobutton.tx, 150);
    g.ui.menuaction = kActControls;
    dispatchAction(g);
    EXPECT_EQ(g.ui.controlleranchor.tx, 340);
    EXPECT_EQ(g.ui.keylabels[5].caption, "Feuern :Strg-Taste / Pad RT");
    EXPECT_EQ(g.ui.keylabels[5].tx, 340 + 40);
    EXPECT_EQ(g.ui.keylabels[5].ty, 190 + 344);
    g.ui.menuaction = kActBack;
    dispatchAction(g);
    EXPECT_EQ(g.world.mo, 1);
    EXPECT_LT(g.ui.controlleranchor.ty, 0);
    EXPECT_EQ(g.ui.mainbuttons[0].tx, 1024 / 2 - 80);
    // Leaving the options keeps the settings.
    EXPECT_TRUE(fs::exists(root / "conf.dat"));
    // " Exit" keeps them too and ends the program.
    fs::remove(root / "conf.dat");
    g.ui.menuaction = kActExit;
    dispatchAction(g);
    EXPECT_TRUE(g.shell.quit);
    EXPECT_TRUE(fs::exists(root / "conf.dat"));
}

TEST_F(UiFixture, KeyCaptureBindsThePressedKeyAndEscapeBindsNothing) {
    widget& fire = g.ui.keylabels[5];
    showControllerPage(g);
    ASSERT_EQ(fire.state, kActCtrl);
    const std::string capture = "Bitte Taste dr\xfc" "cken";

    g.input.keystate[27] = 1;
    g.input.keydown[27] = 1;
    g.ui.menuaction = kActFirstKey + 5;
    dispatchAction(g);
    EXPECT_EQ(g.input.keylayout[kActCtrl].keycode, kActCtrl);
    EXPECT_EQ(g.input.keydown[27], 0) << "the capture's Escape would close the menu next tick";
    EXPECT_EQ(fire.caption, "Feuern :Strg-Taste / Pad RT");  // the label names its key again

    g.input.keystate[27] = 2;
    g.input.keystate[70] = 1;  // F
    dispatchAction(g);
    EXPECT_EQ(g.input.keylayout[kActCtrl].keycode, 70);
    EXPECT_EQ(fire.caption, "Feuern :F / Pad RT");  // the action's name stays
    EXPECT_TRUE(actionheld(g, kActCtrl));
    // Laid out again, the label shows its prefix with the new key.
    showControllerPage(g);
    EXPECT_EQ(fire.caption, "Feuern :F / Pad RT");

    // The Enter that chose the label from the keys is still held: it is not the key bound.
    g.input.keystate[70] = 0;
    g.input.keystate[13] = 1;
    dispatchAction(g);
    EXPECT_EQ(g.input.keylayout[kActCtrl].keycode, 70);
}

TEST_F(UiFixture, AnyClickOnTheHighscoreScreenSavesAndReturns) {
    g.log.open(root / "log.log");
    g.ui.menuaction = kActHighscore;
    dispatchAction(g);
    ASSERT_EQ(g.world.mo, 4);
    EXPECT_EQ(g.persist.cursave, "velmora");
    EXPECT_EQ(g.ui.backbutton.tx, 1024 / 2 - 100);
    EXPECT_EQ(g.ui.backbutton.ty, 700);
    EXPECT_EQ(g.ui.trailgrow, 1);
    // Whatever is selected, the click saves the table and goes back to the main menu.
    g.ui.menuaction = kActVideo;
    dispatchAction(g);
    EXPECT_EQ(g.world.mo, 1);
    // A score of 0 does not reach the table: the eleventh row says so.
    EXPECT_NE(read(root / "saves" / "velmora" / "score.sco").find("Das geh\xf6rt hier nicht hin :"),
              std::string::npos);
    EXPECT_EQ(g.ui.mainbuttons[0].ty, 250);
    EXPECT_LT(g.ui.scoretitle.tx, 0);
    EXPECT_LT(g.ui.qualityslider.ty, 0);  // the video page was not opened
}

TEST_F(UiFixture, InGameMenuResumes) {
    g.world.mo = kModeGame;
    g.world.SHeight = 768;
    escape(g);
    EXPECT_TRUE(g.world.menuopen);
    EXPECT_EQ(g.ui.resumebutton.ty, 500);
    g.ui.menuaction = kActVideo;
    dispatchAction(g);
    g.ui.menuaction = kActResume;
    dispatchAction(g);
    EXPECT_FALSE(g.world.menuopen);
    EXPECT_EQ(g.render.screen.blendstep, 2);
    EXPECT_EQ(g.ui.resumebutton.ty, 3000);
    EXPECT_EQ(g.ui.audiobutton.ty, 2000);
    // Opened again, the menu shows its column and the game's buttons, not the video page.
    escape(g);
    EXPECT_LT(g.ui.qualityslider.ty, 0);
    EXPECT_LT(g.ui.savebutton.ty, 768);
}

// Escape goes one step back: in flight it opens the in-game menu and closes it again, on a
// menu page it returns to the main menu, and it leaves the end screen's choice alone.
TEST_F(UiFixture, EscapeGoesOneStepBack) {
    World& w = g.world;
    auto mainMenuShown = [&] { return 0 <= g.ui.mainbuttons[0].tx && g.ui.mainbuttons[0].tx < 1024; };
    const struct {
        const char* page;
        void (*open)(UiFixture&);
        int16_t mode;  // after Escape
        bool mainMenu;
    } cases[] = {
        {"main menu", [](UiFixture&) {}, kModeMenu, true},
        // (The first Escape closes the Video page, the second leaves the options.)
        {"options", [](UiFixture& f) { f.act(kActOptions); f.act(kActVideo); escape(f.g); }, kModeMenu, true},
        {"new game", [](UiFixture& f) { f.act(kActNewGamePage); }, kModeMenu, true},
        {"load page", [](UiFixture& f) { f.act(kActLoadPage); }, kModeMenu, true},
        {"highscores", [](UiFixture& f) { f.act(kActHighscore); }, kModeMenu, true},
        {"Mehrspieler", [](UiFixture& f) { f.act(kActMultiplayer); }, kModeMenu, true},
        {"end screen", [](UiFixture& f) { mainMenuClose(f.g); f.g.world.mo = kModeFailed; }, kModeFailed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        w.mo = kModeMenu;
        w.menuopen = kFalse;
        mainMenuOpen(g);
        c.open(*this);
        escape(g);
        EXPECT_EQ(w.mo, c.mode);
        EXPECT_FALSE(w.menuopen) << "the demonstration stands still";
        EXPECT_EQ(mainMenuShown(), c.mainMenu);
        EXPECT_GE(g.ui.audiobutton.ty, 768) << "the options are away";
        EXPECT_EQ(g.net.page, NetPage::None);
    }
    // In flight: the page of messages shut first, then the menu: open, the question before
    // leaving, no, closed.
    w.mo = kModeGame;
    g.ui.messagelogopen = true;
    escape(g);
    EXPECT_FALSE(g.ui.messagelogopen);
    EXPECT_FALSE(w.menuopen);
    escape(g);
    ASSERT_TRUE(w.menuopen);
    act(kActBack);
    ASSERT_TRUE(g.ui.quitasked);
    escape(g);
    EXPECT_FALSE(g.ui.quitasked);
    EXPECT_TRUE(w.menuopen);
    escape(g);
    EXPECT_FALSE(w.menuopen);
    // A key capture and a text field take their Escape themselves.
    escape(g);
    g.ui.capturing = true;
    escape(g);
    EXPECT_TRUE(w.menuopen);
    g.ui.capturing = false;
    g.input.field.open = true;
    goBack(g);
    EXPECT_TRUE(w.menuopen);
}

// The arrow keys walk the entries shown, top to bottom and around, never onto a page's entry
// that is not on the screen.
TEST_F(UiFixture, ArrowKeysWalkTheEntriesShown) {
    auto walk = [&](int steps, int step) {
        std::vector<int64_t> seen;
        for (int i = 0; i < steps; ++i) {
            stepMenu(g, step);
            seen.push_back(g.ui.menuaction);
        }
        return seen;
    };
    mainMenuOpen(g);
    g.ui.menuaction = kActExit;
    EXPECT_EQ(walk(8, 1), (std::vector<int64_t>{kActNewGamePage, kActContinue, kActLoadPage, kActMultiplayer,
                                                kActHighscore, kActOptions, kActExit, kActNewGamePage}));
    EXPECT_EQ(walk(2, -1), (std::vector<int64_t>{kActExit, kActOptions}));
    // The options of the main menu with the audio page beside them, row by row (the difficulty
    // steps aside for the pages); the volume slider follows the mouse only.
    act(kActOptions);
    act(kActAudio);
    g.ui.menuaction = 0;
    EXPECT_EQ(walk(10, 1), (std::vector<int64_t>{kActAudio, kActVideo, kActControls, kAct3dSound, kActKeyPage,
                                                 kActQuad, kActBack, kActAudio, kActVideo, kActControls}));
}

TEST_F(UiFixture, LoadPageFrameSlidesIn) {
    g.world.mo = kModeLoadPage;
    loadMenuOpen(g);
    settle();
    EXPECT_NEAR(double(g.persist.listx), 1024 / 2 - 380, 6);
    EXPECT_NEAR(double(g.persist.listy), 250, 6);
    EXPECT_NEAR(double(g.persist.listw), 480, 6);
    EXPECT_NEAR(double(g.persist.listh), 370, 6);
    EXPECT_EQ(g.ui.backbutton.ty, 650);
    loadMenuClose(g);
    EXPECT_LT(g.ui.listbox.tx, 0);
}

// --- the Mehrspieler pages and the chat line ---

// Types a text as the window's character events bring it (8 Backspace, 13 Enter, 27 Escape).
void typeText(Game& g, const std::string& text) {
    for (unsigned char c : text) ttt(g, c);
}

bool clickOn(Game& g, const widget& wd) { return clickWidget(g, double(wd.x) + 5, double(wd.y) + 5); }

TEST_F(UiFixture, TheMultiplayerPageFillsTheRequestsFromItsFields) {
    mainMenuOpen(g);
    settle();
    EXPECT_EQ(g.ui.mainbuttons[3].caption, "Mehrspieler");
    ASSERT_TRUE(clickOn(g, g.ui.mainbuttons[3]));
    EXPECT_EQ(g.net.page, NetPage::Choice);
    settle();
    // A field takes what is typed; Enter takes it over, and keys meanwhile are no presses.
    ASSERT_TRUE(clickOn(g, g.ui.netname));
    keyevent(g, kVkUp, true);
    EXPECT_EQ(keystatus(g, kVkUp), 0);
    typeText(g, std::string(7, '\b') + "Anna\r");
    drawWidgets(g);
    EXPECT_EQ(g.net.name, "Anna");
    EXPECT_FALSE(g.input.field.open);
    EXPECT_EQ(g.input.typedtext, "");
    struct Case {
        const char* typed;
        uint16_t port;
        bool error;
    };
    for (const Case& c : {Case{"4711\r", 4711, false}, Case{"99999\r", 4711, true},
                          Case{"12\x1b", 4711, false}, Case{"x1\r", 4711, true}}) {
        g.net.error.clear();
        ASSERT_TRUE(clickOn(g, g.ui.netport));
        typeText(g, std::string(5, '\b') + c.typed);
        drawWidgets(g);
        EXPECT_EQ(g.net.port, c.port) << c.typed;
        EXPECT_EQ(!g.net.error.empty(), c.error) << c.typed;
    }
    // A click elsewhere takes the field too.
    ASSERT_TRUE(clickOn(g, g.ui.netaddress));
    typeText(g, std::string(15, '\b') + "localhost:4711");
    ASSERT_TRUE(clickOn(g, g.ui.netmode));
    EXPECT_EQ(g.net.address, "localhost:4711");
    EXPECT_EQ(g.net.mode, NetMode::Teams);
    EXPECT_EQ(g.ui.netmode.caption, "Gefecht Team gegen Team");
    ASSERT_TRUE(clickOn(g, g.ui.netjoin));
    EXPECT_TRUE(g.net.joinRequest);
    EXPECT_FALSE(g.net.hostRequest);
    // "Zurück" goes back to the main menu.
    ASSERT_TRUE(clickOn(g, g.ui.netleave));
    EXPECT_EQ(g.net.page, NetPage::None);
}

// "Beitreten" lists the games nearby the shell found, under the address; a click on one joins it
// as if its address had been typed. The list and the page stay inside the screen at 800 x 600.
TEST_F(UiFixture, TheJoinListShowsTheGamesNearbyAndAClickJoins) {
    for (const auto& [w, h] : {std::pair<int, int>{1024, 768}, {800, 600}, {1920, 1080}}) {
        SCOPED_TRACE(w);
        World& wo = g.world;
        wo.SWidth = wo.ScreenWidth = wo.viewwidth = w;
        wo.SHeight = wo.ScreenHeight = wo.viewheight = h;
        buildWidgets(g);
        g.net = NetState{};
        g.net.version = "Korvat 1.02";
        openNetPage(g);
        drawWidgets(g);
        EXPECT_EQ(g.ui.netgames[0].caption, "Suche Spiele in der N\xe4he ...");
        net::GameNearby anna{"192.168.1.20", 47000, {"Anna", 1, 2, 4, "Korvat 1.02"}, 0};
        net::GameNearby bert{"192.168.1.21", 47001, {"Bert", 0, 1, 4, "Korvat 0.99"}, 0};
        g.net.nearby = {anna, bert};
        drawWidgets(g);
        settle();
        EXPECT_EQ(g.ui.netgames[0].caption, "Anna - Team gegen Team, 2 von 4");
        EXPECT_EQ(g.ui.netgames[1].caption, "Bert - Kampagne, 1 von 4 (andere Version)");
        EXPECT_EQ(g.ui.netgames[2].caption, " ");
        // Everything of the page stands inside the screen, the list between the address and
        // "Beitreten".
        for (const widget* wd : {&g.ui.netname, &g.ui.netport, &g.ui.netmode, &g.ui.netcreate, &g.ui.netaddress,
                                 &g.ui.netgames[0], &g.ui.netgames[2], &g.ui.netjoin, &g.ui.netleave}) {
            EXPECT_GE(wd->x, 0);
            EXPECT_LE(wd->x + wd->w, w);
            EXPECT_LE(wd->y + wd->h, h);
        }
        EXPECT_GT(g.ui.netgames[0].y, g.ui.netaddress.y + g.ui.netaddress.h);
        EXPECT_LT(g.ui.netgames[2].y + g.ui.netgames[2].h, g.ui.netjoin.y);
        EXPECT_GT(g.ui.netgames[0].x, g.ui.netport.x + g.ui.netport.w);
        ASSERT_TRUE(clickOn(g, g.ui.netgames[1]));
        EXPECT_TRUE(g.net.joinRequest);
        EXPECT_EQ(g.net.address, "192.168.1.21:47001");
        // Nothing is joined from a row without a game.
        g.net.joinRequest = false;
        clickOn(g, g.ui.netgames[2]);
        EXPECT_FALSE(g.net.joinRequest);
    }
}

TEST_F(UiFixture, TheLobbyListsThePlayersAndOnlyTheHostStarts) {
    std::string error;
    g.net.session = net::Session::host(0, "Anna", {}, error);
    ASSERT_TRUE(g.net.session) << error;
    auto guest = net::Session::join("127.0.0.1:" + std::to_string(g.net.session->port()), "Bert", {}, error);
    ASSERT_TRUE(guest) << error;
    for (int i = 0; i < 5000 && (g.net.session->players().size() < 2 || guest->localSlot() < 0); ++i) {
        g.net.session->service(1);
        guest->service(0);
    }
    ASSERT_EQ(g.net.session->players().size(), 2u);
    openNetPage(g);
    drawWidgets(g);
    EXPECT_EQ(g.net.page, NetPage::Lobby);
    settle();
    EXPECT_EQ(g.ui.netrows[0].caption, "1   Anna  (Gastgeber, du)");
    EXPECT_EQ(g.ui.netrows[1].caption, "2   Bert");
    EXPECT_EQ(g.ui.netrows[2].caption, "3   frei");
    ASSERT_TRUE(clickOn(g, g.ui.netok));
    EXPECT_TRUE(g.net.startRequest);
    ASSERT_TRUE(clickOn(g, g.ui.netleave));
    EXPECT_TRUE(g.net.leaveRequest);
    // The shell closed the session: the choice again.
    g.net.session.reset();
    drawWidgets(g);
    EXPECT_EQ(g.net.page, NetPage::Choice);
}

TEST_F(UiFixture, InANetworkGameEnterOpensTheChatLineAndTheKeysStopSteering) {
    std::string error;
    g.net.session = net::Session::host(0, "Anna", {}, error);
    ASSERT_TRUE(g.net.session) << error;
    g.net.session->start("start");
    g.world.mo = kModeGame;
    keyevent(g, kVkUp, true);
    netChatStep(g);
    keyevent(g, kVkReturn, true);
    ttt(g, 13);
    netChatStep(g);
    EXPECT_TRUE(g.net.chatOpen);
    // The thrust held before lets go; keys now type.
    EXPECT_FALSE(actionheld(g, kActUp));
    keyevent(g, 'A', true);
    EXPECT_FALSE(keyheld(g, 'A'));
    typeText(g, "gut so");
    netChatStep(g);
    EXPECT_EQ(g.net.chatLine, "gut so");
    ttt(g, 13);
    netChatStep(g);
    EXPECT_EQ(g.net.chatOut, std::vector<std::string>{"gut so"});
    EXPECT_FALSE(g.net.chatOpen);
    EXPECT_FALSE(g.input.field.open);
    // A line is at most 200 characters where it is typed.
    netChatStep(g);
    ttt(g, 13);
    netChatStep(g);
    typeText(g, std::string(250, 'x'));
    netChatStep(g);
    EXPECT_EQ(g.net.chatLine.size(), net::kMaxChatBytes);
    ttt(g, 13);
    netChatStep(g);
    ASSERT_EQ(g.net.chatOut.size(), 2u);
    EXPECT_EQ(g.net.chatOut[1], std::string(net::kMaxChatBytes, 'x'));
    g.net.chatOut.pop_back();
    // Escape drops the line.
    netChatStep(g);
    ttt(g, 13);
    netChatStep(g);
    EXPECT_TRUE(g.net.chatOpen);
    typeText(g, "doch nicht\x1b");
    netChatStep(g);
    EXPECT_EQ(g.net.chatOut.size(), 1u);
    EXPECT_FALSE(g.net.chatOpen);
    // With the in-game menu open, Enter is the menu's.
    g.world.menuopen = kTrue;
    netChatStep(g);
    ttt(g, 13);
    EXPECT_FALSE(g.input.field.open);
}

}  // namespace

// The pages are laid out on 1024 x 768: a larger screen shows them centred and enlarged, and
// every widget of a shown page comes to rest inside the screen.
TEST_F(UiFixture, PagesFitTheScreenAndStandCentredOnLargerOnes) {
    struct Case {
        int w, h;
        double scale;
    };
    for (const Case& c : {Case{1024, 768, 1}, Case{1920, 1080, 1080.0 / 768}, Case{1280, 1024, 1.25}}) {
        World& w = g.world;
        w.SWidth = c.w;
        w.SHeight = c.h;
        w.ScreenWidth = c.w;
        w.ScreenHeight = c.h;
        w.viewwidth = c.w;
        w.viewheight = c.h;
        EXPECT_DOUBLE_EQ(pageView(g).s, c.scale) << c.w;
        buildWidgets(g);
        mainMenuOpen(g);
        settle();
        // The main menu's column stands in the middle, enlarged with the page.
        const widget& first = g.ui.mainbuttons[0];
        EXPECT_NEAR(double(first.x + first.w / 2), c.w / 2.0 + 20 * c.scale, 8 * c.scale) << c.w;
        EXPECT_NEAR(double(first.w), 200 * c.scale, 7) << c.w;
        auto insideScreen = [&](const char* page) {
            int shown = 0;
            for (const widget* wd : {&g.ui.audiobutton, &g.ui.videobutton, &g.ui.controlbutton,
                                     &g.ui.keysbutton, &g.ui.backbutton, &g.ui.resumebutton,
                                     &g.ui.volumeslider, &g.ui.sound3dbox, &g.ui.quadbox,
                                     &g.ui.qualityslider, &g.ui.controlleranchor}) {
                if (wd->tx < 0 || wd->tx >= c.w || wd->ty < 0 || wd->ty >= c.h) continue;
                ++shown;
                EXPECT_GE(wd->x, 0) << page << " " << wd->caption << " " << c.w;
                EXPECT_LE(wd->x + wd->w, c.w) << page << " " << wd->caption << " " << c.w;
                EXPECT_LE(wd->y + wd->h, c.h) << page << " " << wd->caption << " " << c.w;
            }
            for (const widget& r : g.ui.keyrows) {
                if (r.tx >= c.w) continue;
                ++shown;
                EXPECT_GE(r.y, 0) << page << " " << r.caption << " " << c.w;
                EXPECT_LE(r.x + r.w, c.w) << page << " " << r.caption << " " << c.w;
                EXPECT_LE(r.y + r.h, c.h) << page << " " << r.caption << " " << c.w;
            }
            EXPECT_GT(shown, 4) << page;
        };
        w.menuopen = kTrue;
        for (int action : {kActAudio, kActVideo, kActControls, kActKeyPage}) {
            g.ui.menuaction = kActOptions;
            dispatchAction(g);
            g.ui.menuaction = action;
            dispatchAction(g);
            settle();
            insideScreen(std::to_string(action).c_str());
        }
        w.menuopen = kFalse;
        // A slider takes the same value from the same place of its enlarged track.
        widget& s = g.ui.volumeslider;
        g.input.curx = double(s.x) + c.scale * (153 + 3 * 20);
        setSlider(g, s);
        EXPECT_EQ(int64_t(s.state), 20) << c.w;
    }
}

// The video page in a game: the size button steps through the screen sizes and the box switches
// full screen; the main loop makes the choice before the next tick, keeps it in the settings and
// lays the shown pages out for the new screen at once, the in-game menu still open.
TEST_F(UiFixture, VideoPageChangesTheScreenWithoutRestarting) {
    World& w = g.world;
    w.mo = kModeGame;
    w.menuopen = kTrue;
    g.ui.menuaction = kActOptions;
    dispatchAction(g);
    g.ui.menuaction = kActVideo;
    dispatchAction(g);
    settle();
    EXPECT_EQ(g.ui.sizebutton.caption, "Aufl\xf6sung: 1024 x 768");
    EXPECT_EQ(g.ui.fullbox.state, 0);
    g.ui.menuaction = kActScreenSize;
    dispatchAction(g);
    g.ui.menuaction = kActFullscreen;
    dispatchAction(g);
    // Chosen, not yet made: the world keeps its view until the next tick.
    EXPECT_EQ(g.ui.sizebutton.caption, "Aufl\xf6sung: 1280 x 720");
    EXPECT_EQ(g.ui.fullbox.state, 1);
    EXPECT_EQ(w.SWidth, 1024);
    struct Step {
        int w, h;
    };
    for (const Step& c : {Step{1280, 720}, Step{1920, 1080}}) {
        if (c.w == 1920) {
            g.ui.menuaction = kActScreenSize;
            while (g.ui.sizebutton.caption != "Aufl\xf6sung: 1920 x 1080") dispatchAction(g);
        }
        applyScreenChange(g, false);
        EXPECT_FALSE(g.ui.screenwanted);
        EXPECT_EQ(w.SWidth, c.w);
        EXPECT_EQ(w.viewheight, c.h);
        EXPECT_EQ(g.render.backbuffer.w, c.w);
        EXPECT_EQ(g.render.backbuffer.h, c.h);
        EXPECT_EQ(w.fullscreen, 1);
        EXPECT_TRUE(w.menuopen) << "the game stays held in its menu";
        // conf.dat: the height, the width (lines 4 and 5) and full screen (line 8).
        std::vector<std::string> lines;
        const std::string conf = read(root / "conf.dat");
        for (size_t at = 0, end; (end = conf.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(conf.substr(at, end - at));
        ASSERT_GE(lines.size(), 9u) << conf;
        EXPECT_EQ(lines[3], std::to_string(c.h));
        EXPECT_EQ(lines[4], std::to_string(c.w));
        EXPECT_EQ(lines[7], "1");
        // The page stands at once where the new screen shows it, inside the screen.
        const PageView v = pageView(g);
        for (const widget* wd : {&g.ui.sizebutton, &g.ui.fullbox, &g.ui.qualityslider, &g.ui.videobutton,
                                 &g.ui.resumebutton}) {
            EXPECT_EQ(wd->x, wd->tx) << wd->caption;
            EXPECT_GE(wd->x, 0) << wd->caption << " " << c.w;
            EXPECT_LE(wd->x + wd->w, c.w) << wd->caption << " " << c.w;
            EXPECT_LE(wd->y + wd->h, c.h) << wd->caption << " " << c.w;
        }
        EXPECT_EQ(g.ui.sizebutton.tx, korvat::roundeven(v.ox + v.s * 400)) << c.w;
        // What is hidden stays off the larger screen.
        for (const widget& r : g.ui.keyrows) EXPECT_GE(r.x, c.w) << c.w;
        EXPECT_GE(g.ui.savebutton.y, c.h) << c.w;
    }
}

// The new game page, the failed mission's buttons, the question before leaving and the load
// page stand on the page too: centred on every screen, enlarged on larger ones, inside it.
TEST_F(UiFixture, CampaignQuestionAndLoadPagesStandCentredOnThePage) {
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{1024, 768}, Case{1920, 1080}, Case{1280, 720}, Case{800, 600}}) {
        World& w = g.world;
        w.SWidth = w.ScreenWidth = w.viewwidth = c.w;
        w.SHeight = w.ScreenHeight = w.viewheight = c.h;
        const double s = pageView(g).s;
        struct Page {
            const char* name;
            int mode;
            void (*open)(Game&);
            std::vector<const widget*> shown;
            bool centred;  // the page's widgets together stand in the middle of the screen
        };
        const Page pages[] = {
            {"new game", kModeMenu, openNewGamePage, {&g.ui.difficultybutton, &g.ui.backbutton}, true},
            {"failed", kModeFailed, openFailPage, {&g.ui.retrybutton, &g.ui.failmenubutton}, true},
            {"leave", kModeGame, askBeforeLeaving, {&g.ui.quityes, &g.ui.quitno}, true},
            {"load", kModeLoadPage, loadMenuOpen, {&g.ui.listbox, &g.ui.backbutton}, false},
        };
        for (const Page& p : pages) {
            buildWidgets(g);
            w.mo = p.mode;
            w.menuopen = p.mode == kModeGame ? kTrue : kFalse;
            p.open(g);
            settle();
            long left = c.w, right = 0;
            for (const widget* wd : p.shown) {
                EXPECT_GE(wd->x, 0) << p.name << " " << wd->caption << " " << c.w;
                EXPECT_GE(wd->y, 0) << p.name << " " << wd->caption << " " << c.w;
                EXPECT_LE(wd->x + wd->w, c.w) << p.name << " " << wd->caption << " " << c.w;
                EXPECT_LE(wd->y + wd->h, c.h) << p.name << " " << wd->caption << " " << c.w;
                left = std::min<long>(left, long(wd->x));
                right = std::max<long>(right, long(wd->x + wd->w));
            }
            if (p.centred) {
                // Widgets come to rest up to 6 pixels short of their targets.
                EXPECT_NEAR((left + right) / 2.0, c.w / 2.0, 12 * s) << p.name << " " << c.w;
            }
            EXPECT_NEAR(double(p.shown.back()->w), 200 * s, 7) << p.name << " " << c.w;
        }
    }
}

// A mission that fails while the in-game menu and one of its pages are open shows only the
// failure's buttons.
TEST_F(UiFixture, AMissionFailingUnderTheInGameMenuTakesItsPagesAway) {
    World& w = g.world;
    buildWidgets(g);
    w.mo = kModeGame;
    w.menuopen = kTrue;
    for (int action : {kActOptions, kActVideo}) {
        g.ui.menuaction = action;
        dispatchAction(g);
    }
    settle();
    ASSERT_LT(g.ui.videobutton.x, 1024);
    w.mo = kModeFailed;
    settle();
    for (const widget* wd : {&g.ui.audiobutton, &g.ui.videobutton, &g.ui.keysbutton, &g.ui.savebutton,
                             &g.ui.loadbutton, &g.ui.resumebutton, &g.ui.optionstitle}) {
        const bool away = wd->x + wd->w <= 0 || wd->x >= 1024 || wd->y >= 768 || wd->y + wd->h <= 0;
        EXPECT_TRUE(away) << wd->caption << " at " << wd->x << "," << wd->y;
    }
    EXPECT_GT(g.ui.retrybutton.x, 0);
    EXPECT_LT(g.ui.retrybutton.x, 1024);
}

// A game for several is not saved, loaded or played again on one machine alone: its in-game menu
// has no "Speichern" and "Laden", and its end screen only the way out.
TEST_F(UiFixture, AGameForSeveralOffersNoSaveLoadOrRetry) {
    World& w = g.world;
    const auto shown = [](const widget& wd) { return wd.x + wd.w > 0 && wd.x < 1024 && wd.y < 768 && wd.y + wd.h > 0; };
    for (bool several : {false, true}) {
        buildWidgets(g);
        g.net.running = several;
        w.mo = kModeGame;
        w.menuopen = kTrue;
        g.ui.menuaction = kActOptions;
        dispatchAction(g);
        settle();
        EXPECT_EQ(shown(g.ui.savebutton), !several);
        EXPECT_EQ(shown(g.ui.loadbutton), !several);
        EXPECT_TRUE(shown(g.ui.messagesbutton));
        w.mo = kModeFailed;
        settle();
        EXPECT_EQ(shown(g.ui.retrybutton), !several);
        EXPECT_TRUE(shown(g.ui.failmenubutton));
    }
    g.net.running = false;
}

// The key page, from the options and from the in-game menu, lists every key and mouse action
// with its binding as it stands now.
TEST_F(UiFixture, KeyPageListsEveryActionAsBoundNow) {
    for (bool ingame : {false, true}) {
        buildWidgets(g);
        g.world.menuopen = ingame ? kTrue : kFalse;
        g.ui.menuaction = kActOptions;
        dispatchAction(g);
        EXPECT_LT(g.ui.keysbutton.tx, 1024);
        g.ui.menuaction = kActKeyPage;
        dispatchAction(g);
        settle();
        std::string all;
        for (const widget& r : g.ui.keyrows) {
            EXPECT_LT(r.x, 1024) << r.caption;
            all += r.caption + "\n";
        }
        for (const char* line : {"Tastenbelegung\t", "Schub\tPfeiltaste oben / Pad oben\n",
                                 "Feuern (gew\xe4hlte Waffe)\tStrg-Taste / Pad RT\n",
                                 "Phaser\tShift-Taste / Pad LT\n", "Nachbrenner (ab 900 Energie)\tLeertaste / Pad A\n",
                                 "Waffe 1: Kanonen\t1\n", "Waffe 5: Lenkraketen\t5\n", "Waffe 6: keine (gesichert)\t6\n",
                                 "N\xe4" "chstes Ziel\tS\n", "Team greift dein Ziel an\tF1\n",
                                 "Schnellspeichern\tF6\n", "Bildschirmfoto\tF3, F5\n", "\tF4\n", "\tF9\n",
                                 "\tEsc-Taste / Pad Start\n", "Linke Maustaste\t", "Rechte Maustaste\tSchub\n"})
            EXPECT_NE(all.find(line), std::string::npos) << line;
        // Leaving the options takes the page away.
        g.ui.menuaction = ingame ? kActResume : kActBack;
        dispatchAction(g);
        if (!ingame) {
            EXPECT_GT(g.ui.keyrows[0].tx, 1024);
        }
    }
    // A key bound anew shows on the page the next time it opens.
    g.input.keylayout[kActCtrl].keycode = 'X';
    showKeyPage(g);
    EXPECT_EQ(g.ui.keyrows[7].caption, "Feuern (gew\xe4hlte Waffe)\tX / Pad RT");
}

// Escape on a page of the options (Audio, Video, Steuerung, Tastenbelegung) goes back to the
// options, and once more to the main menu.
TEST_F(UiFixture, EscapeOnAPageOfTheOptionsGoesBackToThem) {
    for (int page : {kActAudio, kActVideo, kActControls, kActKeyPage}) {
        mainMenuOpen(g);
        act(kActOptions);
        act(page);
        settle();
        ASSERT_TRUE(optionsSubPageShown(g)) << page;
        goBack(g);
        settle();
        EXPECT_FALSE(optionsSubPageShown(g)) << page;
        EXPECT_TRUE(g.ui.optionsopen) << page;
        EXPECT_EQ(g.world.mo, kModeMenu) << page;
        goBack(g);
        EXPECT_FALSE(g.ui.optionsopen) << page;
    }
}

// A replay being watched offers neither "Nochmal" on a failed mission nor "Speichern" and
// "Laden" in its in-game menu.
TEST_F(UiFixture, AReplayOffersNothingToPlayAgainOrToSave) {
    World& w = g.world;
    for (bool replay : {false, true}) {
        buildWidgets(g);
        g.replay.playing = replay;
        w.mo = kModeFailed;
        w.menuopen = kFalse;
        openFailPage(g);
        settle();
        auto shown = [](const widget& wd) { return wd.tx >= 0 && wd.tx < 1024 && wd.ty >= 0 && wd.ty < 768; };
        EXPECT_EQ(shown(g.ui.retrybutton), !replay) << replay;
        hideCampaignPages(g);
        w.mo = kModeGame;
        w.menuopen = kTrue;
        openOptions(g);
        EXPECT_EQ(shown(g.ui.savebutton), !replay) << replay;
        EXPECT_EQ(shown(g.ui.loadbutton), !replay) << replay;
    }
}
