#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "shell/game.h"

using namespace korvat;

namespace {

struct ScreenFixture : ::testing::Test {
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;
    ScreenState& s = g.render.screen;
};

// A scratch folder below the test's temporary directory, empty at the start.
std::filesystem::path scratchFolder(const char* name) {
    auto p = std::filesystem::path(::testing::TempDir()) / "korvat_screen" / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace

TEST_F(ScreenFixture, MessageIsRevealedHeldAndBlanked) {
    newmessage(g, "AB", false);
    EXPECT_EQ(s.msg.shown, " ");
    infmsgverw(g);
    EXPECT_EQ(s.msg.shown, " A");
    for (int frame = 2; frame <= 21; ++frame) {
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
    auto root = scratchFolder("shots");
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
