// The screen (render/) and the world's frame (frame/): messages, light flashes, the gamma ramp,
// the title dissolve, numbered screenshots and the fade-info screen; drawing shots and targets,
// the radar, the score, the side panel, the phaser beam, the film letterbox and the star layers.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "audio/audio.h"
#include "audio/recording.h"
#include "combat/combat.h"
#include "frame/frame.h"
#include "missions/missions.h"
#include "render/draw.h"
#include "render/render.h"
#include "temp_folder.h"
#include "world/world.h"

using namespace korvat;

namespace {

struct ScreenFixture : ::testing::Test {
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;
    ScreenState& s = g.render.screen;
};

}  // namespace

TEST_F(ScreenFixture, MessageIsRevealedHeldAndBlanked) {
    newmessage(g, "AB", false);
    EXPECT_EQ(s.msg.shown, " ");
    infmsgverw(g);
    EXPECT_EQ(s.msg.shown, " A");
    for (int frame = 2; frame <= 51; ++frame) {
        infmsgverw(g);
        EXPECT_EQ(s.msg.shown, " AB") << frame;
    }
    infmsgverw(g);
    EXPECT_EQ(s.msg.shown, " ");

    // The top line runs on its own; a new message replaces the one being shown.
    newmessage(g, "xyz", true);
    infmsgverw2(g);
    newmessage(g, "Q", true);
    infmsgverw2(g);
    EXPECT_EQ(s.topmsg.shown, " Q");
    EXPECT_EQ(s.msg.shown, " ");
}

TEST_F(ScreenFixture, LightFlashDecaysToNothingInThreeFrames) {
    lightmake(g, 0, 0, 200);
    EXPECT_EQ(s.lightblue, 200);
    for (int expected : {20, 2, 0}) {
        lightdecay(g);
        EXPECT_EQ(s.lightblue, expected);
    }
    // Levels are kept within -95 .. 255.
    lightmake(g, 300, -300, 0);
    EXPECT_EQ(s.lightred, 255);
    EXPECT_EQ(s.lightgreen, -95);
    // While a fade-info screen runs the flash waits.
    s.fadephase = 5;
    lightdecay(g);
    EXPECT_EQ(s.lightred, 255);
}

TEST_F(ScreenFixture, GammaRampFromTheOriginal) {
    auto& orig = g.render.gammaorig;
    auto& ramp = g.render.gammaramp;
    SetGamma(g, -95, 0, 100);
    for (int i : {0, 1, 10, 128, 255}) {
        EXPECT_EQ(ramp[0][i], korvat::roundeven(orig[0][i] * 5 / 100.0)) << i;
        EXPECT_EQ(ramp[1][i], orig[1][i]) << i;
        EXPECT_EQ(ramp[2][i], 65535) << i;
    }
    SetGamma(g, 50, 250, -100);
    EXPECT_EQ(ramp[0][0], 32768);  // 65535 - 65535 / 2 = 32767.5, to even
    EXPECT_EQ(ramp[1][0], 65535);
    EXPECT_EQ(ramp[2][255], 0);
}

TEST_F(ScreenFixture, TitleDissolveAndRestoreEndOnTime) {
    w.SHeight = 600;
    w.SWidth = 800;
    g.render.pt.titlepic = makeSurface(800, 600);
    g.render.pt.titleclean = makeSurface(800, 600);
    std::fill(g.render.pt.titlepic.px.begin(), g.render.pt.titlepic.px.end(), 0xFFFFFFu);
    std::fill(g.render.pt.titleclean.px.begin(), g.render.pt.titleclean.px.end(), 0x123456u);

    s.blendstep = 1;
    int calls = 0;
    while (s.blendstep != 0 && calls < 1000) {
        nextblend(g);
        ++calls;
    }
    EXPECT_LE(calls, 300);
    EXPECT_GT(calls, 290);
    // Every row of the title is now black (transparent), but for a few at the edges.
    for (int y = 10; y < 590; ++y) EXPECT_EQ(g.render.pt.titlepic.px[y * 800 + 5], 0u) << y;

    s.blendstep = 302;
    calls = 0;
    while (s.blendstep != 0 && calls < 1000) {
        nextblend(g);
        ++calls;
    }
    EXPECT_EQ(calls, 298);
    // Every other row comes back from the clean copy.
    EXPECT_EQ(g.render.pt.titlepic.px[303 * 800 + 5], 0x123456u);
    EXPECT_EQ(g.render.pt.titlepic.px[301 * 800 + 5], 0x123456u);
}

TEST_F(ScreenFixture, ScreenshotsAreNumberedAndTheFolderIsMade) {
    const korvat::testing::TempFolder root;
    g.files.root = root;
    g.render.backbuffer = makeSurface(1366, 4);
    g.render.frontsurface = makeSurface(1366, 4);
    std::filesystem::create_directories(root / "screenshots");
    for (const char* n : {"1.bmp", "2.bmp"}) std::ofstream(root / "screenshots" / n) << "x";
    shotscreen(g);
    const auto third = root / "screenshots" / "3.bmp";
    ASSERT_TRUE(std::filesystem::exists(third));
    // Rows of 1366 pixels take 4098 bytes, padded to 4100.
    EXPECT_EQ(std::filesystem::file_size(third), 54u + 4100u * 4u);

    // A missing folder is created.
    std::filesystem::remove_all(root / "screenshots");
    shotscreen(g);
    EXPECT_TRUE(std::filesystem::exists(root / "screenshots" / "1.bmp"));
}

namespace {

// A small battle scene on a 400 x 300 screen, the camera at (1000, 1000), mode 2.
struct DrawFixture : ScreenFixture {
    void SetUp() override {
        w.SWidth = 400;
        w.SHeight = 300;
        w.viewwidth = 400;
        w.viewheight = 300;
        g.render.backbuffer = makeSurface(400, 300);
        g.render.screenrect = RECT{0, 0, 400, 300};
        w.mo = kModeGame;
        w.shakex = 1000;
        w.shakey = 1000;
        w.shipmax = 5;
        w.owni = 0;
        for (int i = 0; i <= 2; ++i) {
            w.ships[i].active = kTrue;
            w.ships[i].team = i == 2 ? 2 : 1;
            w.ships[i].x = 1100 + 50 * i;
            w.ships[i].y = 1100;
            w.ships[i].heading = 1;
            w.ships[i].shiptype = 1;
        }
    }
    uint32_t pixel(int x, int y) const { return g.render.backbuffer.px[y * 400 + x]; }
};

}  // namespace

TEST_F(DrawFixture, DrawMendsShotsAndTargets) {
    w.ships[1].target = 1;   // itself
    w.ships[2].target = 9;   // beyond shipmax
    w.ships[0].target = 1;
    w.sel = 2;  // the panel gives the player the selected ship as target
    struct Case { int detail, power, stored; };
    for (auto c : {Case{0, 0, 1}, Case{0, 5, 3}, Case{7, 0, 1}, Case{7, 5, 5}, Case{0, 9, 9}}) {
        w.detail = c.detail;
        partrec& p = w.shots[7];
        p = partrec{};
        p.active = kTrue;
        p.x = 1200;
        p.y = 1150;
        p.dir = 1;
        p.range = 5;
        p.power = c.power;
        Draw(g);
        EXPECT_EQ(int64_t(p.power), c.stored) << c.detail << " " << c.power;
    }
    EXPECT_EQ(int64_t(w.ships[1].target), 0);
    EXPECT_EQ(int64_t(w.ships[2].target), 0);
    EXPECT_EQ(int64_t(w.ships[0].target), 2);
    EXPECT_EQ(int64_t(w.ships[1].drawx2), 1250);
}

TEST_F(DrawFixture, RadarShowsOnlyWhatIsNear) {
    // A ship at the camera's corner shows at (SWidth - 100, SHeight - 100) on the radar; one
    // 8000 pixels to the left would come at SWidth - 260 and is left out.
    w.ships[1].x = 1000;
    w.ships[1].y = 1000;
    w.ships[2].x = 1000 - 8000;
    w.ships[2].y = 1000;
    radardraw(g);
    auto anyLit = [&](int x0, int y0) {
        for (int y = y0 - 3; y <= y0 + 3; ++y)
            for (int x = x0 - 3; x <= x0 + 3; ++x)
                if (pixel(x, y) != 0) return true;
        return false;
    };
    EXPECT_TRUE(anyLit(300, 200));
    EXPECT_FALSE(anyLit(140, 200));
}

TEST_F(DrawFixture, EachGameFrameRunsTheScoreOnceAndKeepsTheSpin) {
    w.mo = kModeGame;
    w.shipstats[0].score = 1000;
    w.score = 0;
    s.hudspin = 44;
    Draw(g);
    EXPECT_EQ(int64_t(w.score), 100);
    EXPECT_EQ(s.hudspin, 1);
    Draw(g);
    EXPECT_EQ(int64_t(w.score), 190);
    EXPECT_EQ(s.hudspin, 2);
    // The panel alone only shows the score.
    infdraw(g);
    EXPECT_EQ(int64_t(w.score), 190);
}

TEST_F(DrawFixture, PanelArmsTheOtherSideWhenThePlayerHoldsMostSlots) {
    w.shipmax = 15;
    for (int i = 0; i <= 15; ++i) w.ships[i].team = i <= 8 ? 1 : 2;
    infdraw(g);
    EXPECT_EQ(int64_t(w.ships[12].missiles), 100);
    EXPECT_EQ(int64_t(w.ships[12].missilekind), 2);
    EXPECT_NE(int64_t(w.ships[3].missiles), 100);

    w.ships[8].team = 2;  // seven friends besides the player: no arming
    w.ships[12].missiles = 5;
    infdraw(g);
    EXPECT_EQ(int64_t(w.ships[12].missiles), 5);
}

// The panel stops the information voice 0 in every frame, so that its calls stay short.
TEST_F(DrawFixture, PanelStopsTheInformationVoiceZeroEveryFrame) {
    auto rec = std::make_unique<RecordingSound>();
    RecordingSound& r = *rec;
    g.audio.device = std::move(rec);
    loadsounds(g);
    const int voice = g.audio.infovoices[0];
    playinfsound(g, 0);
    for (int frame = 1; frame <= 3; ++frame) {
        infdraw(g);
        EXPECT_EQ(r.count(RecordingSound::Op::Stop, voice), frame);
    }
}

// The head-up display's panels stand on a dark backing, drawn once where two meet; the middle
// of the screen is left as it is. The weapon icons carry the number keys that select them.
TEST_F(DrawFixture, HudPanelsStandOnADarkBacking) {
    fillRect(g.render.backbuffer, RECT{0, 0, 400, 300}, 0xFFFFFF);
    hudBackings(g);
    EXPECT_EQ(pixel(5, 295), 0x2A3633u);     // the weapon bar
    EXPECT_EQ(pixel(395, 295), 0x2A3633u);   // the radar
    EXPECT_EQ(pixel(300, 250), 0x2A3633u);   // where the two meet
    EXPECT_EQ(pixel(200, 40), 0x2A3633u);    // the score
    EXPECT_EQ(pixel(30, 30), 0x2A3633u);     // the friendly ships
    EXPECT_EQ(pixel(100, 150), 0xFFFFFFu);   // the battle
    // A message line gets its backing only while it says something.
    messageBacking(g, 100, 140, "   ");
    EXPECT_EQ(pixel(105, 145), 0xFFFFFFu);
}

TEST_F(DrawFixture, PhaserBetweenShipsOnOnePointDoesNothing) {
    w.ships[1].x = w.ships[0].x;
    w.ships[1].y = w.ships[0].y;
    w.bolts[1].x = 77;
    phaserbeam(g, 0, 1);
    EXPECT_EQ(int64_t(w.bolts[1].x), 77);
    for (uint32_t p : g.render.backbuffer.px) ASSERT_EQ(p, 0u);
}

TEST_F(DrawFixture, PhaserProbesAlongTheBeamUpToItsLength) {
    // A far target: the beam runs its full length of 50 v + 100 steps of 2 pixels to the right.
    w.detail = 8;
    w.ships[0].mklevel = 1;
    w.ships[0].team = 1;
    w.ships[0].shipid = 33;
    w.ships[1].x = w.ships[0].x + 5000;
    w.ships[1].y = w.ships[0].y;
    phaserbeam(g, 0, 1);
    const partrec& probe = w.bolts[1];
    EXPECT_EQ(int64_t(probe.x), 1100 - 1000 + 50 + 2 * 150);
    EXPECT_EQ(int64_t(probe.y), 1100 - 1000 + 50);
    EXPECT_EQ(int64_t(probe.shooter), 33);
    EXPECT_EQ(int64_t(probe.kind), 1);
    // At low detail the beam is drawn as lines from the ship's centre.
    EXPECT_NE(pixel(260, 150), 0u);
}

// A phaser fired far off this screen, missing its target: this screen shows nothing of it.
// Where another player's own view is drawn from the beams' marks, the marks are kept all the
// same, at both levels of detail, without random numbers: the world goes on alike.
TEST_F(DrawFixture, BeamsOffTheScreenAreKeptForTheOwnViewsOnly) {
    w.ships[1].x = 9000;
    w.ships[1].y = 9000;
    w.ships[1].phaserlevel = 1;
    w.ships[1].target = 2;
    w.ships[2].x = 19000;
    w.ships[2].y = 9000;
    w.shipctl[1].firephaser = kTrue;
    for (int detail : {5, 8}) {
        SCOPED_TRACE(detail);
        w.detail = detail;
        size_t kept[2] = {};
        uint64_t hash[2] = {};
        for (bool keepoff : {false, true}) {
            const auto before = std::make_unique<World>(w);
            const Random rnd = g.rnd;
            forgetbeams(g);
            g.render.beams.keepoff = keepoff;
            frameweapons(g, 1);
            kept[keepoff] = g.render.beams.marks.size();
            hash[keepoff] = worldhash(g);
            EXPECT_EQ(g.rnd.state, rnd.state);
            for (uint32_t p : g.render.backbuffer.px) ASSERT_EQ(p, 0u);
            w = *before;
            g.rnd = rnd;
        }
        EXPECT_EQ(kept[0], 0u);
        EXPECT_GT(kept[1], 3u);
        EXPECT_EQ(hash[0], hash[1]);
    }
}

TEST_F(DrawFixture, LetterboxGrowsInFilmsAndVanishesAfter) {
    g.missions.moviemode = true;
    for (int i = 0; i < 60; ++i) drawOverlays(g);
    EXPECT_EQ(s.barheight, 91);
    EXPECT_EQ(pixel(200, 10), 0u);
    g.missions.moviemode = false;
    for (int i = 0; i < 60; ++i) drawOverlays(g);
    EXPECT_EQ(s.barheight, 0);

    // The demonstration never shows a film.
    g.missions.moviemode = true;
    w.demomode = kTrue;
    drawOverlays(g);
    EXPECT_FALSE(g.missions.moviemode);
}

TEST_F(DrawFixture, StarsScrollSlowerThanTheWorld) {
    auto lit = [&] {
        int n = 0;
        for (uint32_t p : g.render.backbuffer.px) n += p != 0;
        return n;
    };
    for (auto& l : w.starlayers) {
        l.layerflag = kTrue;
        l.sx = 500;
        l.sy = 500;
    }
    drawStarfield(g);
    const int stars = lit();
    EXPECT_GT(stars, 50);
    const auto before = g.render.backbuffer.px;
    g.render.backbuffer = makeSurface(400, 300);
    w.shakex = w.shakex + 100;
    drawStarfield(g);
    EXPECT_NE(g.render.backbuffer.px, before);
    EXPECT_NEAR(lit(), stars, stars / 10);
}

TEST_F(ScreenFixture, FadeInfoDarkensShowsItsCaptionAndComesBack) {
    g.render.backbuffer = makeSurface(200, 100);
    g.render.frontsurface = makeSurface(200, 100);
    w.viewwidth = 200;
    w.viewheight = 100;
    s.fademode = "Sektor 7";
    s.fadephase = 1;
    w.scriptrun = kFalse;
    fadeinfo(g, " ");
    EXPECT_EQ(s.fadephase, 6);
    EXPECT_EQ(g.render.gammaramp[0][255], korvat::roundeven(65535 * 0.94));
    int frames = 1;
    while (s.fadephase < 300 && frames < 100) {
        fadeinfo(g, " ");
        ++frames;
    }
    EXPECT_EQ(frames, 20);        // twenty frames of darkening, the last one runs the screen
    EXPECT_EQ(s.fadephase, 301);
    EXPECT_TRUE(w.scriptrun);     // the script goes on behind the screen
    while (s.fadephase != 0 && frames < 200) {
        fadeinfo(g, " ");
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    lightdecay(g);  // the frame's light step takes over again
    EXPECT_EQ(g.render.gammaramp[1][255], 65535);
    // Nothing happens while no screen runs.
    fadeinfo(g, " ");
    EXPECT_EQ(s.fadephase, 0);
}
