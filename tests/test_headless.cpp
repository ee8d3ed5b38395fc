// Headless runs: the frames nobody sees are decided but not painted, and that changes nothing of
// the world nor of the pictures that are kept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "persist/persist.h"
#include "platform/platform.h"
#include "render/draw.h"
#include "shell/shell.h"
#include "flight_fixture.h"
#include "temp_folder.h"

namespace korvat {
namespace {

using testing::TempFolder;

// The demonstration battle started as `korvat --headless --fast --load movie` starts it.
struct HeadlessRun {
    TempFolder folder{TempFolder::GeneratedData};
    std::unique_ptr<Game> g = std::make_unique<Game>();

    HeadlessRun() {
        std::string error;
        if (!testing::startHeadless(*g, folder.path(), "movie", error)) ADD_FAILURE() << error;
    }
    void ticks(long n) {
        LoopOptions lo;
        lo.maxTicks = g->shell.tickcount + n;
        runMainLoop(*g, lo);
    }
};

TEST(Headless, UnpaintedFramesChangeNothingOfTheWorldOrTheKeptPicture) {
    HeadlessRun painted, unpainted;
    setPainting(*unpainted.g, false);
    painted.ticks(2999);
    unpainted.ticks(2999);
    // The frame of the last tick is painted in both, as --screenshot-at paints it.
    setPainting(*unpainted.g, true);
    painted.ticks(1);
    unpainted.ticks(1);
    EXPECT_TRUE(painted.g->render.frontsurface.px == unpainted.g->render.frontsurface.px)
        << "the picture of tick 3000 differs";

    savegame(*painted.g, "after");
    savegame(*unpainted.g, "after");
    for (const char* file : {"ships.dat", "shoot2.dat", "q.dat", "bigast.dat"}) {
        const std::string a = painted.folder.read(std::string("saves/after/") + file);
        const std::string b = unpainted.folder.read(std::string("saves/after/") + file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == b) << file << " differs";
    }
}

TEST(Headless, AnUnpaintedFrameWritesNoPixelAndShowsNothing) {
    HeadlessRun run;
    run.ticks(5);
    setPainting(*run.g, false);
    Surface& back = run.g->render.backbuffer;
    std::fill(back.px.begin(), back.px.end(), 0x123456u);
    run.ticks(1);
    for (uint32_t p : back.px) ASSERT_EQ(p, 0x123456u);
    // Painting comes back with the next frame, and a new display keeps the choice.
    setPainting(*run.g, true);
    run.ticks(1);
    EXPECT_NE(back.px[0], 0x123456u);
    setPainting(*run.g, false);
    ASSERT_TRUE(DDinit(*run.g));
    EXPECT_TRUE(run.g->render.backbuffer.ghost);
}

}  // namespace
}  // namespace korvat
