// The shell: the paced main loop and its modes, window events, the settings file, the command
// line and start-up; the launcher's choice, the player's own files of an installed game and the
// screen saver.
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/recording.h"
#include "control/control.h"
#include "input/input.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "world/world.h"
#include "render/render.h"
#include "ui/ui.h"
#include "flight_fixture.h"

using namespace korvat;
using korvat::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// A platform with a hand-driven clock: events become due at given times, waits move the clock,
// and every poll may cost time (a busy message queue).
struct FakePlatform : Platform {
    int64_t now = 0;
    std::deque<std::pair<int64_t, PlatformEvent>> events;  // (due time, event), in time order
    int64_t stormUntil = -1;  // a key-up event is waiting at every poll until this time
    int pollCost = 0;         // milliseconds each successful poll takes
    int waits = 0;
    int64_t minimisedUntil = -1;       // the window is minimised until this time
    std::vector<std::string> captions;  // every caption set

    int64_t ticks() override { return now; }
    void present(const uint32_t*, int, int) override {}
    bool pollEvent(PlatformEvent& ev) override {
        if (now < stormUntil) {
            ev = PlatformEvent{};
            ev.type = PlatformEvent::KeyUp;
            ev.key = 65;
            now += pollCost;
            return true;
        }
        if (events.empty() || events.front().first > now) return false;
        ev = events.front().second;
        events.pop_front();
        now += pollCost;
        return true;
    }
    bool waitEvent(PlatformEvent& ev, int timeoutMs) override {
        ++waits;
        if (!events.empty() && events.front().first <= now + timeoutMs) {
            now = std::max(now, events.front().first);
            return pollEvent(ev);
        }
        now += timeoutMs;
        return false;
    }
    bool minimised() override { return now < minimisedUntil; }
    void setCaption(std::string_view c) override { captions.emplace_back(c); }
    void add(int64_t t, PlatformEvent::Type type, int key = 0) {
        PlatformEvent ev;
        ev.type = type;
        ev.key = key;
        events.emplace_back(t, ev);
    }
};

struct ShellFixture : ::testing::Test {
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    FakePlatform fake;
    std::vector<int64_t> starts;  // clock at the start of every tick
    LoopOptions lo;

    void SetUp() override {
        g.platform = &fake;
        g.world.mo = kModeMenu;
        initkeylayout(g);
        lo.afterTick = [this](Game& gg) { starts.push_back(gg.shell.lasttick); };
    }
};

}  // namespace

TEST_F(ShellFixture, TicksStartNoSoonerThan60msApart) {
    // Events arrive at odd moments between ticks; none may pull a tick forward.
    for (int t = 7; t < 2000; t += 23) fake.add(t, PlatformEvent::KeyDown, 40);
    lo.maxTicks = 30;
    runMainLoop(g, lo);
    ASSERT_EQ(starts.size(), 30u);
    EXPECT_GE(starts[0], 60);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 60) << i;
    EXPECT_EQ(starts.back(), 30 * 60);  // and no later than that when nothing is slow
}

TEST_F(ShellFixture, EventsAreDrainedBeforeAnyTick) {
    // A message every millisecond for half a second holds the ticks back.
    fake.stormUntil = 500;
    fake.pollCost = 1;
    lo.maxTicks = 2;
    runMainLoop(g, lo);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_GE(starts[0], 500);
    EXPECT_EQ(g.input.keystate[65], 2);
}

TEST_F(ShellFixture, NoCatchUpTicksAfterAStall) {
    lo.maxTicks = 5;
    lo.afterTick = [this](Game& gg) {
        starts.push_back(gg.shell.lasttick);
        if (starts.size() == 2) fake.now += 400;  // the second tick took 400 ms
    };
    runMainLoop(g, lo);
    ASSERT_EQ(starts.size(), 5u);
    EXPECT_EQ(starts[2], starts[1] + 400);  // the late tick starts at once...
    EXPECT_EQ(starts[3], starts[2] + 60);   // ...and the next keeps the full spacing
    EXPECT_EQ(starts[4], starts[3] + 60);
}

TEST_F(ShellFixture, OpponentsThinkAFixedNumberOfTimesPerTick) {
    for (int k : {0, 1, 7, 42}) {
        g.shell.kiruns = 0;
        g.shell.tickcount = 0;
        lo.kiPerTick = k;
        lo.maxTicks = 5;
        runMainLoop(g, lo);
        EXPECT_EQ(g.shell.kiruns, 5L * k) << k;
    }
    // Between ticks the loop waits rather than spins: a few waits per tick at most.
    EXPECT_LE(fake.waits, 4 * 20);
}

TEST_F(ShellFixture, NothingRunsWhileMinimised) {
    fake.minimisedUntil = 1000;
    lo.maxTicks = 1;
    runMainLoop(g, lo);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_GE(starts[0], 1000);
    ASSERT_GE(fake.captions.size(), 2u);
    EXPECT_EQ(fake.captions.front(), "Korvat (WARTET)");
    EXPECT_EQ(fake.captions.back(), "Korvat Velmora");
}

TEST_F(ShellFixture, ClosingTheWindowEndsTheLoop) {
    fake.add(130, PlatformEvent::Quit);
    runMainLoop(g, lo);
    EXPECT_EQ(starts.size(), 2u);  // ticks at 60 and 120, closed at 130
    EXPECT_TRUE(g.shell.quit);
}

// F9 shows the overview and asks: Escape plays on (and is no Escape of the game), F9 pressed
// again asks again, Enter ends the program.
TEST_F(ShellFixture, OverviewKeyAsksBeforeTheProgramEnds) {
    fake.add(70, PlatformEvent::KeyDown, 120);  // F9
    fake.add(300, PlatformEvent::KeyDown, kVkEscape);
    fake.add(310, PlatformEvent::KeyUp, kVkEscape);
    fake.add(320, PlatformEvent::KeyUp, 120);
    fake.add(500, PlatformEvent::KeyDown, 120);
    fake.add(900, PlatformEvent::KeyDown, kVkReturn);
    lo.maxTicks = 100;
    lo.afterTick = [this](Game& gg) {
        starts.push_back(gg.shell.lasttick);
        EXPECT_EQ(gg.world.mo, kModeMenu);
        EXPECT_FALSE(gg.world.menuopen);
    };
    runMainLoop(g, lo);
    EXPECT_TRUE(g.shell.quit);
    ASSERT_FALSE(starts.empty());
    EXPECT_LT(starts.back(), 900);
    EXPECT_GE(starts.back(), 300);
    EXPECT_LT(g.shell.tickcount, 20);
}

TEST(Events, KeysTextAndMouseAreRecorded) {
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    auto ev = [&](PlatformEvent::Type t, int key, double x = 0, double y = 0, int button = 0) {
        PlatformEvent e;
        e.type = t;
        e.key = key;
        e.ch = key;
        e.x = x;
        e.y = y;
        e.button = button;
        handleEvent(g, e);
    };
    ev(PlatformEvent::KeyDown, 17);
    EXPECT_EQ(g.input.keystate[17], 1);
    ev(PlatformEvent::KeyUp, 17);
    EXPECT_EQ(g.input.keystate[17], 2);
    ev(PlatformEvent::KeyDown, 0);  // unknown key: nothing
    EXPECT_EQ(g.input.keystate[0], 0);

    ev(PlatformEvent::MouseDown, 0, 300, 200, 2);
    EXPECT_EQ(g.input.curx, 300);
    EXPECT_EQ(g.input.cury, 200);
    EXPECT_EQ(int64_t(g.input.butt), 1);
    EXPECT_EQ(int64_t(g.input.butt2), 2);
    ev(PlatformEvent::MouseMove, 0, 310, 220, 3);
    EXPECT_EQ(int64_t(g.input.butt), 0);
    EXPECT_EQ(int64_t(g.input.butt2), 3);
    EXPECT_EQ(g.input.curx, 310);
    ev(PlatformEvent::Click, 0, 311, 221, 1);
    EXPECT_EQ(int64_t(g.input.butt), 1);
    EXPECT_EQ(int64_t(g.input.butt2), 3);
    ev(PlatformEvent::DoubleClick, 0, 311, 221, 1);
    EXPECT_EQ(int64_t(g.input.butt2), 2);
    EXPECT_EQ(g.shell.firstmovex, 310);
}

TEST(Modes, InGameMenuFreezesTheTickButDrawingGoesOn) {
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.world.mo = kModeGame;
    g.world.oldmo = kModeMenu;
    g.world.menuopen = kTrue;
    GameLoop(g);
    EXPECT_EQ(g.world.oldmo, 1);  // the world did not advance
    g.world.menuopen = kFalse;
    GameLoop(g);
    EXPECT_EQ(g.world.oldmo, 2);
    drawLoop(g);
    EXPECT_EQ(int64_t(g.world.demomode), 0);
    g.world.mo = kModeGameOver;
    drawLoop(g);
    EXPECT_EQ(int64_t(g.world.demomode), kTrue);
}

TEST(Modes, FrameRateText) {
    struct Case { double fps; const char* text; };
    for (auto c : {Case{16.666, "16.7"}, Case{0.5, "0.5"}, Case{30, "30.0"}, Case{0.04, "0.0"}})
        EXPECT_EQ(formatFrameRate(c.fps), c.text) << c.fps;
}

TEST(Settings, WrittenAndReadBack) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf.path();
    World& w = g.world;
    w.volume = -400;
    w.soundmod = 3;
    w.blurmode = 0;
    w.SHeight = 1080;
    w.SWidth = 1920;
    w.screencolors = 32;
    w.grdivi = 0.75;
    w.fullscreen = 1;
    w.detail = 7;
    savesettings(g);
    EXPECT_EQ(tf.read("conf.dat"), "-400\r\n3\r\n0\r\n1080\r\n1920\r\n32\r\n0.75\r\n1\r\n7\r\n");
    EXPECT_FALSE(fs::exists(tf.path() / "conf.dat.tmp"));

    auto hp = std::make_unique<Game>();
    Game& h = *hp;
    h.files.root = tf.path();
    loadsettings(h);
    EXPECT_EQ(h.world.volume, -400);
    EXPECT_EQ(h.world.soundmod, 3);
    EXPECT_EQ(h.world.blurmode, 0);
    EXPECT_EQ(h.world.SHeight, 1080);
    EXPECT_EQ(h.world.SWidth, 1920);
    EXPECT_EQ(h.world.grdivi.raw, 7500);
    EXPECT_EQ(h.world.fullscreen, 1);
    EXPECT_EQ(h.world.detail, 7);
}

TEST(Settings, BadOrMissingLinesKeepTheirValues) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf.path();
    World& w = g.world;
    loadsettings(g);  // no file: everything stays
    EXPECT_EQ(w.volume, -1200);
    EXPECT_EQ(w.SWidth, 1024);

    // LF line ends, a comma for grdivi, a word, a value too large, and only eight lines.
    tf.write("conf.dat", "-800\nzwei\n1\n99999\n 800 \n16\n1,5\n1\n");
    w.grdivi = 1;
    loadsettings(g);
    EXPECT_EQ(w.volume, -800);
    EXPECT_EQ(w.soundmod, 1);    // "zwei" does not convert
    EXPECT_EQ(w.SHeight, 768);   // does not fit an Integer
    EXPECT_EQ(w.SWidth, 800);
    EXPECT_EQ(w.screencolors, 16);
    EXPECT_EQ(w.grdivi.raw, 15000);
    EXPECT_EQ(w.fullscreen, 1);
    EXPECT_EQ(w.detail, 0);      // missing line
}

// Two rebound keys and the quality slider at 28 % come back after a restart exactly, and
// leaving the options stores them as they are (not the full detail the picture loading sets).
TEST(Settings, ReboundKeysAndTheQualityOutliveARestart) {
    TempFolder data{TempFolder::GeneratedData};
    std::string error;
    auto a = std::make_unique<Game>();
    ASSERT_TRUE(korvat::testing::bootHeadless(*a, data.path(), error)) << error;
    a->world.mo = kModeMenu;
    showControllerPage(*a);
    struct Rebind { int label; int binding; int key; };
    const Rebind rebinds[] = {{0, kActUp, 'W'}, {5, kActCtrl, 'K'}};  // thrust, fire
    for (const Rebind& r : rebinds) {
        a->input.keystate[size_t(r.key)] = 1;  // held while the row asks for a key
        a->ui.menuaction = int64_t(a->ui.keylabels[size_t(r.label)].action);
        dispatchAction(*a);
        a->input.keystate[size_t(r.key)] = 2;
    }
    showVideoPage(*a);
    widget& q = a->ui.qualityslider;
    a->input.curx = double(q.x) + 153 + 3 * 14;  // 28 %
    setSlider(*a, q);
    ASSERT_EQ(q.state, 14);
    a->ui.menuaction = kActBack;
    dispatchAction(*a);
    std::vector<int> bound;
    for (const Rebind& r : rebinds) bound.push_back(a->input.keylayout[size_t(r.binding)].keycode);
    EXPECT_EQ(bound, (std::vector<int>{'W', 'K'}));

    // Twice: after the first restart the settings are stored again on leaving the options.
    for (int start = 1; start <= 2; ++start) {
        auto b = std::make_unique<Game>();
        ASSERT_TRUE(korvat::testing::bootHeadless(*b, data.path(), error)) << error;
        for (const Rebind& r : rebinds)
            EXPECT_EQ(b->input.keylayout[size_t(r.binding)].keycode, r.key) << start;
        EXPECT_EQ(b->input.keylayout[kActS].keycode, kVkS) << start;  // the others as they come
        EXPECT_EQ(b->world.detail, 7) << start;
        b->world.mo = kModeMenu;
        showVideoPage(*b);
        EXPECT_EQ(b->ui.qualityslider.state, 14) << start;
        b->ui.menuaction = kActBack;
        dispatchAction(*b);
        const std::string conf = data.read("conf.dat");
        EXPECT_NE(conf.find("\r\n7\r\nqualitaet 14\r\n"), std::string::npos) << conf;
    }
}

// The launcher's "Fenstermodus" starts as the command line says, else as stored.
TEST(Launcher, WindowBoxFollowsTheCommandLineAndTheStoredChoice) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf.path();
    struct Case { const char* conf; bool windowed, fullscreen, ticked; };
    const std::string nine = "-500\r\n2\r\n1\r\n600\r\n800\r\n32\r\n1\r\n";
    for (const Case& c : {Case{nullptr, false, false, false}, Case{nullptr, true, false, true},
                          Case{"1", true, false, true}, Case{"0", false, false, true},
                          Case{"1", false, false, false}, Case{"0", false, true, false}}) {
        fs::remove(tf.path() / "conf.dat");
        if (c.conf) tf.write("conf.dat", nine + c.conf + "\r\n0\r\n");
        g.world.fullscreen = 0;
        loadsettings(g);
        EXPECT_EQ(launcherWindowTicked(g, c.windowed, c.fullscreen), c.ticked)
            << (c.conf ? c.conf : "none") << c.windowed << c.fullscreen;
    }
    // Started with --windowed and the box left as it came: the window is stored.
    fs::remove(tf.path() / "conf.dat");
    loadsettings(g);
    applyLauncherChoice(g, false, 0, 0, 0, launcherWindowTicked(g, true, false));
    loadsettings(g);
    EXPECT_EQ(g.world.fullscreen, 0);
}

// Keys bound in the settings file: wrong lines are left alone, an older game's file loads.
TEST(Settings, KeptKeysLinesAreChecked) {
    TempFolder tf;
    const std::string nine = "-500\r\n2\r\n1\r\n600\r\n800\r\n32\r\n1\r\n1\r\n3\r\n";
    tf.write("conf.dat", nine + "taste 83 84\r\ntaste 1 65\r\ntaste 17 0\r\ntaste 300 65\r\n"
                                "taste 38\r\ntaste 37 999\r\nqualitaet 51\r\n");
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf.path();
    loadsettings(g);
    initkeylayout(g);
    EXPECT_EQ(g.input.keylayout[kActS].keycode, 'T');
    EXPECT_EQ(g.input.keylayout[kActMissiles].keycode, 0);  // the pad's own command
    EXPECT_EQ(g.input.keylayout[kActCtrl].keycode, kVkControl);
    EXPECT_EQ(g.input.keylayout[kActUp].keycode, kVkUp);
    EXPECT_EQ(g.input.keylayout[kActLeft].keycode, kVkLeft);
    EXPECT_EQ(g.world.detail, 3);
    EXPECT_EQ(g.ui.qualitystate, 35);  // as the level says: 51 is no slider position
    savesettings(g);
    EXPECT_EQ(tf.read("conf.dat"), nine + "qualitaet 35\r\ntaste 83 84\r\n");
}

TEST(Settings, AFailedWriteKeepsTheOldFile) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf.path();
    g.log.open(tf.path() / "log.log");
    tf.write("conf.dat", "-100\r\n");
    fs::create_directory(tf.path() / "conf.dat.tmp");  // the temporary file cannot be made
    savesettings(g);
    EXPECT_EQ(tf.read("conf.dat"), "-100\r\n");
    g.log.close();
    EXPECT_EQ(g.render.screen.topmsg.text,
              "Einstellungen nicht gespeichert: unter dem Namen steht etwas anderes als eine Datei");
    EXPECT_NE(tf.read("log.log").find("Einstellungen nicht gespeichert: unter dem Namen"), std::string::npos);
}

TEST(CommandLine, GoodAndBadArguments) {
    struct Case { std::vector<const char*> args; bool ok; };
    std::vector<Case> cases = {
        {{"--headless", "--fast", "--ticks", "1000"}, true},
        {{"--mode", "1920x1080", "--windowed", "--no-launcher", "--autopilot"}, true},
        {{"--screenshot-at", "5", "x.bmp", "--save-at", "3", "quick", "--load", "movie"}, true},
        {{"--root", "/tmp", "--ki-per-tick", "0", "--check-data", "--fullscreen"}, true},
        {{"--new-game", "--seed", "1", "--difficulty", "leicht"}, true},
        {{"--difficulty", "mittel"}, false},
        {{"--difficulty"}, false},
        {{"--seed", "-1"}, false},
        {{"--seed", "x"}, false},
        {{"--ticks"}, false},
        {{"--ticks", "-3"}, false},
        {{"--ticks", "12abc"}, false},
        {{"--mode", "1024"}, false},
        {{"--mode", "10x10"}, false},
        {{"--screenshot-at", "5"}, false},
        {{"--load", ""}, false},
        {{"--bogus"}, false},
        // A game for several.
        {{"--host", "47000", "--players", "3", "--load", "velmora", "--name", "Anna", "--teams"}, true},
        {{"--join", "rechner.example:47000", "--net-loss", "0.1", "--net-delay", "50"}, true},
        {{"--host", "0"}, false},
        {{"--host", "47000", "--join", "127.0.0.1:47000"}, false},
        {{"--join", "127.0.0.1"}, false},
        {{"--join", "127.0.0.1:47000", "--load", "velmora"}, false},
        {{"--host", "47000", "--record", "r.kvr"}, true},
        {{"--host", "47000", "--players", "5"}, false},
        {{"--join", "127.0.0.1:47000", "--net-loss", "1.5"}, false},
        {{"--name", "einNameLaengerAlsSechzehn"}, false},
        // How frames reach the window.
        {{"--renderer", "software", "--windowed"}, true},
        {{"--renderer", "gpu"}, true},
        {{"--renderer", "opengl"}, false},
        {{"--renderer"}, false},
        {{"--net-search", "local", "--tick-ms", "10"}, true},
        {{"--net-search", "lan"}, true},
        {{"--net-search", "alle"}, false},
        {{"--tick-ms", "5"}, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"korvat"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options o;
        std::string error;
        EXPECT_EQ(parseCommandLine(int(argv.size()), argv.data(), o, error), c.ok) << c.args[0];
        EXPECT_EQ(error.empty(), c.ok) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    {
        Options o;
        std::string error;
        const char* argv[] = {"korvat", "--new-game", "--seed", "42", "--difficulty", "schwer"};
        ASSERT_TRUE(parseCommandLine(6, argv, o, error));
        EXPECT_TRUE(o.newGame);
        EXPECT_TRUE(o.haveSeed);
        EXPECT_EQ(o.seed, 42);
        EXPECT_EQ(o.difficulty, 2);
    }
    for (auto [name, want] : {std::pair{"software", 1}, std::pair{"gpu", 2}}) {
        Options o;
        std::string error;
        const char* argv[] = {"korvat", "--renderer", name};
        ASSERT_TRUE(parseCommandLine(3, argv, o, error));
        EXPECT_EQ(o.renderer, want) << name;
    }
    Options o;
    std::string error;
    const char* argv[] = {"korvat", "--mode", "800x600", "--screenshot-at", "7", "a.bmp"};
    ASSERT_TRUE(parseCommandLine(6, argv, o, error));
    EXPECT_EQ(o.modeW, 800);
    EXPECT_EQ(o.modeH, 600);
    EXPECT_EQ(o.screenshotAt, 7);
    EXPECT_EQ(o.screenshotFile, "a.bmp");
}

TEST(Startup, ProgramFolderChoice) {
    EXPECT_EQ(programFolder("/a", "/b", "/c"), fs::path("/a"));
    EXPECT_EQ(programFolder("", "/b", "/c"), fs::path("/b"));
    EXPECT_EQ(programFolder("", nullptr, "/c"), fs::path("/c/data"));
    EXPECT_EQ(programFolder("", "", "/c"), fs::path("/c/data"));
}

TEST(Startup, SettingsThenCommandLineThenView) {
    TempFolder tf;
    tf.write("conf.dat", "-500\r\n2\r\n1\r\n600\r\n800\r\n32\r\n1\r\n1\r\n5\r\n");
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf.path();
    Options o;
    o.headless = true;
    o.fast = true;
    o.windowed = true;
    std::string error;
    ASSERT_TRUE(startup(g, o, error)) << error;
    World& w = g.world;
    EXPECT_EQ(w.volume, -500);
    EXPECT_EQ(w.soundmod, 2);
    EXPECT_EQ(w.fullscreen, 0);  // --windowed wins
    EXPECT_EQ(w.ScreenWidth, 800);
    EXPECT_EQ(w.viewheight, 600);
    EXPECT_EQ(w.mo, 1);
    EXPECT_EQ(g.input.typedtext, "Spieler");
    EXPECT_NE(w.starlayers[0].sx, 0);
    EXPECT_EQ(g.render.backbuffer.w, 800);
    g.log.close();
    std::string log = tf.read("log.log");
    EXPECT_NE(log.find("DirectDraw with 800*600*32\n"), std::string::npos);
    EXPECT_NE(log.find("Startup erfolgreich\n"), std::string::npos);

    // --mode replaces the stored size; the headless clock runs ticks.
    auto hp = std::make_unique<Game>();
    Game& h = *hp;
    h.files.root = tf.path() / "missing";  // no folder at all: defaults, no log, still starts
    o.modeW = 1280;
    o.modeH = 720;
    ASSERT_TRUE(startup(h, o, error));
    EXPECT_EQ(h.world.viewwidth, 1280);
    LoopOptions lo;
    lo.maxTicks = 3;
    runMainLoop(h, lo);
    EXPECT_EQ(h.shell.tickcount, 3);
}

TEST(Launcher, ChoiceGoesIntoTheSettingsFile) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf;
    auto lines = [&] {
        std::ifstream in(g.files.root / "conf.dat");
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.find('\r')));
        return out;
    };
    // No settings file and no mode chosen: 1024 x 768 in the window.
    applyLauncherChoice(g, false, 0, 0, 0, true);
    auto l = lines();
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[3], "768");
    EXPECT_EQ(l[4], "1024");
    EXPECT_EQ(l[7], "0");
    // A chosen mode, full screen.
    applyLauncherChoice(g, true, 1280, 1024, 24, false);
    l = lines();
    EXPECT_EQ(l[3], "1024");
    EXPECT_EQ(l[4], "1280");
    EXPECT_EQ(l[5], "24");
    EXPECT_EQ(l[7], "1");
    // No mode chosen keeps the stored one.
    auto fresh = std::make_unique<Game>();
    fresh->files.root = g.files.root;
    applyLauncherChoice(*fresh, false, 0, 0, 0, false);
    l = lines();
    EXPECT_EQ(l[4], "1280");
    EXPECT_EQ(l[3], "1024");
}

// The launcher's mode box says "(wie zuletzt)" only for a size taken from the settings file.
TEST(Launcher, StoredModeOnlyWithASettingsFile) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf;
    loadsettings(g);
    EXPECT_EQ(storedModeText(g), "1024*768 (Standard)");
    applyLauncherChoice(g, true, 1280, 1024, 24, true);
    auto fresh = std::make_unique<Game>();
    fresh->files.root = tf;
    loadsettings(*fresh);
    EXPECT_EQ(storedModeText(*fresh), "1280*1024 (wie zuletzt)");
}

TEST(InstalledGame, PlayersFilesGoToTheUserFolder) {
    TempFolder tf;
    const fs::path& base = tf.path();
    const fs::path data = base / "share" / "korvat" / "data";
    fs::create_directories(data / "saves" / "movie");
    fs::create_directories(data / "saves" / "velmora");
    std::ofstream(data / "saves" / "movie" / "ships.dat") << "demo";
    std::ofstream(data / "saves" / "velmora" / "score.sco") << "shipped";
    std::ofstream(data / "conf.dat") << "-1200\r\n";
    const fs::path xdg = base / "xdg";
    // The player already has a campaign folder of their own: it is kept.
    fs::create_directories(xdg / "korvat" / "saves" / "velmora");
    std::ofstream(xdg / "korvat" / "saves" / "velmora" / "score.sco") << "mine";

    EXPECT_TRUE(installedFolder(data, base / "bin"));
    EXPECT_FALSE(installedFolder(base / "bin" / "data", base / "bin"));
    EXPECT_EQ(userDataFolder(xdg.c_str(), "/home/p"), xdg / "korvat");
    EXPECT_EQ(userDataFolder(nullptr, "/home/p"), fs::path("/home/p/.local/share/korvat"));
    EXPECT_EQ(userDataFolder("relative", "/home/p"), fs::path("/home/p/.local/share/korvat"));

    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = data;
    ASSERT_TRUE(chooseWriteFolder(g, xdg.c_str(), nullptr, true));
    const fs::path user = xdg / "korvat";
    EXPECT_EQ(g.files.userroot, user);
    for (const char* p : {"\\conf.dat", "\\log.log", "\\log.lgt", "\\inst.log",
                          "\\saves\\quicksave\\ships.dat", "\\saves\\", "/screenshots/"})
        EXPECT_EQ(gameFile(g, p).string().rfind(user.string(), 0), 0u) << p;
    for (const char* p : {"\\logo2.bmp", "\\objs\\thetest\\", "\\savesx.dat", "\\sounds\\ex.wav"})
        EXPECT_EQ(gameFile(g, p).string().rfind(data.string(), 0), 0u) << p;
    std::ifstream shipped(user / "saves" / "movie" / "ships.dat");
    std::string s;
    shipped >> s;
    EXPECT_EQ(s, "demo");
    std::ifstream mine(user / "saves" / "velmora" / "score.sco");
    mine >> s;
    EXPECT_EQ(s, "mine");
    EXPECT_TRUE(fs::exists(user / "conf.dat"));

    // A writable folder of its own is used as it is.
    auto hp = std::make_unique<Game>();
    hp->files.root = data;
    ASSERT_TRUE(chooseWriteFolder(*hp, xdg.c_str(), nullptr, false));
    EXPECT_TRUE(hp->files.userroot.empty());

    // A user folder that cannot be made: this run's files go to a temporary folder, and a note
    // says where.
    const TempFolder tmp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keptTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    std::ofstream(base / "datei") << "kein Ordner";
    auto up = std::make_unique<Game>();
    up->files.root = data;
    std::string note;
    const std::string blocked = (base / "datei").string();
    EXPECT_TRUE(chooseWriteFolder(*up, blocked.c_str(), nullptr, true, &note));
    if (oldTmp) setenv("TMPDIR", keptTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_EQ(up->files.userroot.parent_path(), tmp.path());
    EXPECT_TRUE(fs::is_directory(up->files.userroot / "saves" / "movie"));
    EXPECT_NE(note.find(up->files.userroot.string()), std::string::npos) << note;
    EXPECT_NE(note.find(blocked), std::string::npos) << note;
}

TEST(ScreenSaver, ControlHintsDuringAGame) {
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.shell.saver = true;
    g.world.mo = kModeMenu;
    for (int i = 0; i < 50; ++i) saverHints(g);
    EXPECT_EQ(g.shell.passes, 0);  // only a game counts
    g.world.mo = kModeGame;
    for (int i = 0; i < 19; ++i) saverHints(g);
    EXPECT_TRUE(g.render.screen.topmsg.text.empty());
    saverHints(g);
    EXPECT_EQ(g.render.screen.topmsg.text, "Mit den Pfeiltasten steuern");
    for (int i = 20; i < 4000; ++i) saverHints(g);
    EXPECT_EQ(g.render.screen.topmsg.text, "Mit den Tasten 1 bis 5 die Waffe w\xe4hlen");
}

// The afterburner's message waits for a free top line: it does not overwrite the first hint in
// the tick it is given, nor restart itself while the afterburner burns.
TEST(ScreenSaver, FirstHintIsNotOverwrittenByTheAfterburner) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    korvat::testing::layOutFlight(g, tf, 0);
    g.shell.saver = true;
    g.world.autoflag = kTrue;
    // The player holds the afterburner's key.
    auto burn = [&] {
        g.input.frame.set(kInWarp, true);
        applyKeys(g, g.input.frame);
        updatePos(g);
    };
    for (int i = 0; i < 20; ++i) saverHints(g);
    burn();
    EXPECT_EQ(g.render.screen.topmsg.text, "Mit den Pfeiltasten steuern");
    // Once the hint has been read and blanked, the afterburner says so, once.
    for (int f = 0; f < 90; ++f) infmsgverw2(g);
    burn();
    EXPECT_EQ(g.render.screen.topmsg.text, "warp antrieb aktiviert");
    infmsgverw2(g);
    infmsgverw2(g);
    burn();
    EXPECT_EQ(g.render.screen.topmsg.shown, " wa");
}

// Only the player's own key says "warp antrieb aktiviert": not the arrival through a jump (the
// start of every mission), not the demonstration behind the menu.
TEST(Messages, TheAfterburnerSpeaksOnlyForThePlayersKey) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    korvat::testing::layOutFlight(g, tf, 0);
    g.world.shipctl[0].warp = kTrue;  // as the jump into a sector sets it
    updatePos(g);
    EXPECT_TRUE(messageFree(g, true));
    g.world.mo = kModeMenu;
    g.input.frame.set(kInWarp, true);
    applyKeys(g, g.input.frame);
    EXPECT_TRUE(messageFree(g, true));
    InputFrame other = g.input.frame;  // another player's frame
    g.world.mo = kModeGame;
    applyKeys(g, other);
    EXPECT_TRUE(messageFree(g, true));
    EXPECT_TRUE(g.world.shipctl[0].warp);
    applyKeys(g, g.input.frame);
    EXPECT_EQ(g.render.screen.topmsg.text, "warp antrieb aktiviert");
}

TEST(ScreenSaver, HighscoresInPlainDigits) {
    TempFolder tf;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    g.files.root = tf;
    fs::create_directories(g.files.root / "saves" / "velmora");
    g.shell.saver = true;
    g.persist.cursave = "velmora";
    g.persist.scorenames[0] = "Ria";
    g.persist.scorevalues[0] = "1234";
    Scoresave(g);
    std::ifstream in(g.files.root / "saves" / "velmora" / "score.sco", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.rfind("Ria\r\n1234\r\n", 0), 0u);
    g.world.mo = kModeMenu;
    Scoreload(g);
    EXPECT_EQ(g.persist.scorevalues[0], "1234");
    EXPECT_EQ(g.persist.scorenames[0], "Ria");
}
