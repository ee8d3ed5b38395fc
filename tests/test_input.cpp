// The key table and text entry (input/), and the player's controls and mouse cursor (control/):
// key states and bindings, weapon keys, fire, target selection, the phaser, flight keys and team
// orders, the quick save, the highscore and menu keys, code words, mouse aim and buttons.
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "control/control.h"
#include "core/geometry.h"
#include "input/input.h"
#include "temp_folder.h"

using namespace korvat;
namespace fs = std::filesystem;

namespace {

// A game in mode 2 with the player's ship in slot 0 and a few other ships, keys all up, over a
// program folder of its own (quick saves and highscores land there).
struct InputFixture : ::testing::Test {
    korvat::testing::TempFolder folder;
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;

    void SetUp() override {
        fs::create_directories(folder / "saves");
        g.files.root = folder;
        initkeylayout(g);
        w.mo = kModeGame;
        w.owni = 0;
        w.shipmax = 5;
        for (int i = 0; i <= 5; ++i) {
            w.ships[i].active = kTrue;
            w.ships[i].team = i < 3 ? 1 : 2;
            w.ships[i].heading = 1;
            w.ships[i].x = 400;
            w.ships[i].y = 300;
        }
        w.ships[0].cruisespeed = 7;
    }
    // Keys go down and up as the window reports them: a fresh press counts for the next tick.
    void press(int code) { keyevent(g, code, true); }
    void release(int code) { keyevent(g, code, false); }
    ctlrec& c() { return w.shipctl[0]; }
};

}  // namespace

TEST_F(InputFixture, KeyStatesAndBindings) {
    press(17);
    EXPECT_TRUE(actionheld(g, 17));
    release(17);
    EXPECT_EQ(keystatus(g, 17), 2);
    EXPECT_FALSE(actionheld(g, 17));

    // Fire bound to X: only X fires now, and the binding is labelled with X's name.
    g.input.keylayout[17].keycode = 'X';
    press(17);
    EXPECT_FALSE(actionheld(g, 17));
    press('X');
    EXPECT_TRUE(actionheld(g, 17));
    const auto& kl = g.input.keylayout;
    EXPECT_EQ(kl[kl[17].keycode].keyname, "X");
    EXPECT_EQ(kl[kl[32].keycode].keyname, "Leertaste");
    EXPECT_EQ(kl[16].keyname, "Shift-Taste");
}

TEST_F(InputFixture, TextEntryKeepsTwentyCharactersAndBackspaces) {
    g.input.typedtext.clear();
    ttt(g, 8);
    EXPECT_EQ(g.input.typedtext, "");
    for (int i = 0; i < 21; ++i) ttt(g, 'a' + i);
    EXPECT_EQ(g.input.typedtext, "abcdefghijklmnopqrst");
    ttt(g, 8);
    ttt(g, 13);  // control codes are ignored
    ttt(g, 0xFC);  // an 8-bit letter is kept as one byte
    EXPECT_EQ(g.input.typedtext, "abcdefghijklmnopqrs\xfc");
}

TEST_F(InputFixture, WeaponKeysLastHeldWins) {
    struct Case { std::vector<int> keys; int sel; };
    for (const Case& k : {Case{{'1'}, 1}, Case{{'2'}, 3}, Case{{'3'}, 4}, Case{{'5'}, 6},
                          Case{{'6'}, 7}, Case{{'1', '4'}, 5}, Case{{'0', '2'}, 3},
                          Case{{'0'}, 0}}) {
        g.input.keystate.fill(0);
        g.input.selweapon = 99;
        for (int key : k.keys) press(key);
        Steurung(g);
        EXPECT_EQ(g.input.selweapon, k.sel) << k.keys.back();
    }
}

TEST_F(InputFixture, FireFollowsTheSelectedWeapon) {
    press(17);
    g.input.selweapon = 0;
    Steurung(g);
    EXPECT_EQ(g.input.selweapon, 1);
    EXPECT_TRUE(c().fire);

    c() = ctlrec{};
    g.input.selweapon = 4;
    Steurung(g);
    EXPECT_EQ(int64_t(c().special), 2);
    EXPECT_TRUE(c().specialfire);

    // No weapon: the request comes once per press of the fire key, so that it can be read
    // while the key is held, and nothing fires.
    c() = ctlrec{};
    g.input.selweapon = 7;
    release(17);
    struct Tick {
        bool press;      // the fire key goes down before the tick (it stays held otherwise)
        bool message;    // the request is given again
    };
    for (const Tick& t : {Tick{true, true}, Tick{false, false}, Tick{false, false}, Tick{true, true}}) {
        if (t.press) {
            release(17);
            press(17);
        }
        g.render.screen.msg = MessageSlot{};
        Steurung(g);
        EXPECT_EQ(g.render.screen.msg.text == "Bitte w\xe4hlen sie eine Waffe ", t.message);
    }
    EXPECT_FALSE(c().fire || c().firemissile || c().specialfire || c().fireegun);

    release(17);
    c().fire = kTrue;
    Steurung(g);
    EXPECT_FALSE(c().fire);
}

TEST_F(InputFixture, SSelectsTheNextActiveShipWithABoundedSearch) {
    press('S');
    w.sel = 1;
    w.ships[2].active = kFalse;
    Steurung(g);
    EXPECT_EQ(int64_t(w.sel), 3);
    EXPECT_EQ(int64_t(c().sel), 3);

    // Only the player's own ship is left: it is never selected, the selection stays.
    for (int i = 1; i <= 5; ++i) w.ships[i].active = kFalse;
    release('S');
    press('S');  // each selection is a press of its own
    Steurung(g);
    EXPECT_EQ(int64_t(w.sel), 3);

    // Nothing active at all: the search ends and the selection stays.
    w.ships[0].active = kFalse;
    w.sel = 4;
    release('S');
    press('S');
    Steurung(g);
    EXPECT_EQ(int64_t(w.sel), 4);
}

TEST_F(InputFixture, ShiftFiresThePhaserEvenWhenRebound) {
    g.input.keylayout[16].keycode = 'P';
    press('P');
    Steurung(g);
    EXPECT_TRUE(c().firephaser);
    EXPECT_EQ(int64_t(w.ships[0].phaserlevel), 1);

    c() = ctlrec{};
    w.ships[0].phaserlevel = 0;
    g.input.keystate.fill(0);
    press(16);
    Steurung(g);
    EXPECT_TRUE(c().firephaser);
    EXPECT_EQ(int64_t(w.ships[0].phaserlevel), 0);  // only the bound key hands out a phaser
}

TEST_F(InputFixture, FlightKeysAndOrders) {
    g.input.aimtimer = 50;
    w.ships[0].energy = 950;
    w.ships[0].target = 4;
    w.focusship = 3;
    for (int k : {37, 38, 65, 68, 40, 32, 112}) press(k);
    Steurung(g);
    EXPECT_TRUE(c().left && c().accel && c().strafea && c().strafed && c().brake && c().warp);
    EXPECT_FALSE(c().right);
    EXPECT_EQ(g.input.aimtimer, 0);
    EXPECT_EQ(int64_t(w.focusship), 0);
    EXPECT_EQ(int64_t(w.ships[1].target), 4);  // F1: the team attacks the player's target
    EXPECT_EQ(int64_t(w.ships[3].target), 0);  // not of the player's team

    // F2: the team follows the player (and the game is quick-saved).
    g.input.keystate.fill(0);
    press(113);
    Steurung(g);
    EXPECT_EQ(int64_t(w.ships[1].target), 0);
    EXPECT_EQ(int64_t(w.ships[2].target), 0);
    EXPECT_EQ(g.render.screen.topmsg.text, "Schnell gespeichert ");
    EXPECT_TRUE(fs::exists(folder / "saves" / "sichrung" / "ships.dat"));

    // Too little energy for the afterburner.
    c() = ctlrec{};
    w.ships[0].energy = 900;
    g.input.keystate.fill(0);
    press(32);
    Steurung(g);
    EXPECT_FALSE(c().warp);
}

TEST_F(InputFixture, EnterOnTheHighscoreScreenReturnsToTheMenu) {
    w.mo = kModeGameOver;
    press(13);
    press(17);
    Steurung(g);
    EXPECT_EQ(w.mo, 1);
    EXPECT_FALSE(c().fire);  // the step ends at Enter
}

TEST_F(InputFixture, EscapeOpensTheMenuAndStartsTheTitleRestore) {
    w.SHeight = 600;
    g.missions.moviemode = true;
    press(27);
    Steurung(g);
    EXPECT_TRUE(w.menuopen);
    EXPECT_FALSE(g.missions.moviemode);
    EXPECT_EQ(g.render.screen.blendstep, 302);
}

TEST_F(InputFixture, CodeWords) {
    g.input.typedtext = "sunflare";
    cheatloop(g);
    EXPECT_EQ(int64_t(w.ships[3].missiles), 100);
    EXPECT_EQ(int64_t(w.ships[5].missilekind), 2);
    EXPECT_EQ(int64_t(w.ships[1].missiles), 0);

    g.input.typedtext = "VOLTMAX";
    cheatloop(g);
    EXPECT_EQ(int64_t(w.ships[0].mklevel), 6);
    EXPECT_EQ(int64_t(w.ships[0].shield), 1000);
    EXPECT_EQ(w.ships[0].cruisespeed.toDouble(), 10);

    w.ships[0].mklevel = 1;
    g.input.typedtext = "voltmax";  // case matters
    cheatloop(g);
    EXPECT_EQ(int64_t(w.ships[0].mklevel), 1);
}

TEST_F(InputFixture, MouseAimsOnlyAfterAQuickMove) {
    // The ship at (400, 300), heading 1 (facing up); the camera at (0, 0).
    cur(g);  // parks the cursor ahead of the ship
    const double parkedx = g.input.curx, parkedy = g.input.cury;
    EXPECT_EQ(parkedx, 400 - 15 * 1 + 50);
    EXPECT_EQ(parkedy, 300 - 15 * 15 + 50);

    // A slow move of 15 pixels does not take over.
    g.input.curx = parkedx + 15;
    cur(g);
    EXPECT_EQ(g.input.aimtimer, 0);
    EXPECT_EQ(g.input.curx, parkedx);

    // A move of 16 pixels to the right of the ship aims there and snaps the ship round.
    g.input.curx = 700;
    g.input.cury = 350;
    cur(g);
    EXPECT_EQ(g.input.aimtimer, 88);
    const int aim = sanimp(450, 350, 700, 350);
    EXPECT_EQ(int64_t(w.ships[0].aimdir), aim);
    EXPECT_EQ(int64_t(w.ships[0].heading), aim);
    EXPECT_EQ(int64_t(w.ships[0].angle), 6 * aim);
    EXPECT_EQ(g.input.curx, 700);  // not parked while the mouse aims
}

TEST_F(InputFixture, MouseButtons) {
    g.input.butt2 = 3;
    cur(g);
    EXPECT_TRUE(c().fire);
    EXPECT_EQ(w.ships[0].thrust.toDouble(), 7);

    // In a menu the cursor moves freely; a click still fires.
    c() = ctlrec{};
    w.mo = kModeMenu;
    g.input.butt2 = 1;
    g.input.curx = 123;
    g.input.cury = 45;
    cur(g);
    EXPECT_EQ(g.input.curx, 123);
    EXPECT_EQ(g.input.cury, 45);
    EXPECT_TRUE(c().fire);
}

TEST_F(InputFixture, MouseAimTurnsTheShortWay) {
    struct Case { int heading, aim; bool left, right; };
    for (auto k : {Case{10, 20, false, true}, Case{20, 10, true, false}, Case{50, 5, false, true},
                   Case{5, 50, true, false}, Case{30, 30, false, false}}) {
        c() = ctlrec{};
        w.ships[0].heading = k.heading;
        w.ships[0].aimdir = k.aim;
        mouseaim(g, 0);
        EXPECT_EQ(bool(c().left), k.left) << k.heading << "->" << k.aim;
        EXPECT_EQ(bool(c().right), k.right) << k.heading << "->" << k.aim;
        EXPECT_EQ(int64_t(w.ships[0].heading), k.aim);
    }
}
