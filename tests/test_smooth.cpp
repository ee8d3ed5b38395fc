// Smooth motion and the cost of a frame: in-between frames leave the world as it was, the
// frames of the ticks stay the very pictures they were, things move between their places of
// the last two ticks, and a tick with its frame allocates nothing once the battle runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "combat/combat.h"
#include "flight_fixture.h"
#include "persist/persist.h"
#include "platform/platform.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "world/world.h"

namespace korvat {
namespace {

using testing::allocationsIn;
using testing::TempFolder;

// The demonstration battle as `korvat --headless --fast --load movie` starts it, painted.
struct Battle {
    TempFolder folder{TempFolder::GeneratedData};
    std::unique_ptr<Game> g = std::make_unique<Game>();

    Battle() {
        std::string error;
        if (!testing::startHeadless(*g, folder.path(), "movie", error)) ADD_FAILURE() << error;
    }
    // One pass of the main loop's tick, with smooth motion: the world before it kept, the
    // frame held, `between` in-between frames, then the held frame shown.
    void tick(int between) {
        if (between > 0) {
            keepWorldBefore(*g);
            g->shell.holdframe = true;
        }
        runTick(*g);
        g->shell.holdframe = false;
        for (int k = 1; k <= between; ++k) drawBetween(*g, double(k) / (between + 1));
        if (between > 0) showHeldFrame(*g);
    }
    std::string saved(const char* name, const char* file) {
        savegame(*g, name);
        return folder.read(std::string("saves/") + name + "/" + file);
    }
};

// A checksum of a frame.
uint64_t frameSum(const std::vector<uint32_t>& px) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : px) h = (h ^ p) * 1099511628211ull;
    return h;
}

// Runs `ticks` ticks in both battles, three frames between the ticks in `smooth`: the frame of
// every tick is the very picture it is with one frame per tick.
void sameTickFrames(Battle& plain, Battle& smooth, int ticks) {
    for (int t = 1; t <= ticks; ++t) {
        plain.tick(0);
        smooth.tick(3);
        ASSERT_EQ(frameSum(plain.g->render.frontsurface.px), frameSum(smooth.g->render.frontsurface.px))
            << "tick " << t;
    }
}

TEST(Smooth, InBetweenFramesLeaveTheWorldAndTheTickFramesAsTheyWere) {
    Battle plain, smooth;
    ASSERT_TRUE(smooth.g->platform);
    sameTickFrames(plain, smooth, 200);
    for (const char* file : {"ships.dat", "shoot2.dat", "q.dat", "bigast.dat"}) {
        const std::string a = plain.saved("plain", file);
        const std::string b = smooth.saved("smooth", file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == b) << file << " differs";
    }
    EXPECT_EQ(plain.g->rnd.state, smooth.g->rnd.state);
}

// The pages that stand over the running world (an end screen, the load page, the highscores
// with a name being typed) have their frames between the ticks too, and those leave the world,
// the pages and the name entry's caret as they were.
TEST(Smooth, PagesOverTheRunningWorldLeaveItAsItWas) {
    const struct {
        const char* name;
        void (*open)(Game&);
    } pages[] = {
        {"end screen", [](Game& g) { g.world.mo = kModeFailed; }},
        {"load page", [](Game& g) { g.world.mo = kModeLoadPage; }},
        {"highscores", [](Game& g) {
             g.world.score = 999999;
             Scoreload(g);
             g.input.typedtext = "Ada";
         }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        Battle plain, smooth;
        for (Battle* b : {&plain, &smooth}) {
            for (int t = 0; t < 40; ++t) b->tick(0);
            page.open(*b->g);
        }
        sameTickFrames(plain, smooth, 60);
        EXPECT_EQ(plain.g->world.mo, smooth.g->world.mo);
        EXPECT_EQ(worldhash(*plain.g), worldhash(*smooth.g));
        EXPECT_EQ(plain.g->rnd.state, smooth.g->rnd.state);
        EXPECT_EQ(int(plain.g->persist.blinkcount), int(smooth.g->persist.blinkcount));
    }
}

TEST(Smooth, InBetweenFramesShowMotionAndNoSound) {
    Battle b;
    for (int t = 0; t < 60; ++t) b.tick(0);
    keepWorldBefore(*b.g);
    b.g->shell.holdframe = true;
    runTick(*b.g);
    b.g->shell.holdframe = false;
    ASSERT_TRUE(b.g->render.held);
    const std::vector<uint32_t> tickFrame = b.g->render.heldframe.px;
    drawBetween(*b.g, 0.5);
    // Something moved: the in-between frame is not the tick's frame, and the tick's frame is
    // still kept for its moment.
    EXPECT_NE(frameSum(b.g->render.frontsurface.px), frameSum(tickFrame));
    EXPECT_TRUE(b.g->render.held);
    EXPECT_TRUE(b.g->render.heldframe.px == tickFrame);
    showHeldFrame(*b.g);
    EXPECT_FALSE(b.g->render.held);
    EXPECT_TRUE(b.g->render.frontsurface.px == tickFrame);
}

// A phaser or lightning bolt fired in a tick's frame is in the frames before the next tick too,
// drawn again where its ship is, without firing again.
TEST(Smooth, TheBeamsOfATickShowInTheFramesBetween) {
    Battle b;
    Game& g = *b.g;
    World& w = g.world;
    bool beams = false;
    for (int t = 0; t < 1500 && !beams; ++t) {
        // Every ship has a phaser: the computer's pilots fire theirs at their targets.
        for (objrec& s : w.ships)
            if (s.active) s.phaserlevel = 3;
        keepWorldBefore(g);
        g.shell.holdframe = true;
        runTick(g);
        g.shell.holdframe = false;
        beams = !g.render.beams.marks.empty();
        if (!beams) showHeldFrame(g);
    }
    ASSERT_TRUE(beams) << "no beam fired in the battle";
    // (Without light on the screen the frame between is shown on the front surface.)
    g.render.gammaramp = RenderState::identityRamp();
    const uint64_t before = worldhash(g);
    const uint32_t rnd = g.rnd.state;
    drawBetween(g, 0.5);
    const std::vector<uint32_t> withBeams = g.render.frontsurface.px;
    EXPECT_EQ(before, worldhash(g)) << "the frame changed the world";
    EXPECT_EQ(rnd, g.rnd.state);
    forgetbeams(g);
    drawBetween(g, 0.5);
    size_t differ = 0;
    for (size_t i = 0; i < withBeams.size(); ++i) differ += withBeams[i] != g.render.frontsurface.px[i];
    EXPECT_GT(differ, 20u) << "the beams are not in the frame between";
}

TEST(Smooth, ThingsArePlacedBetweenTheirLastTwoPlaces) {
    auto before = std::make_unique<World>();
    auto now = std::make_unique<World>();
    auto place = [&](objrec& a, objrec& b, int64_t x0, int64_t x1, int id0, int id1) {
        a.active = b.active = kTrue;
        a.x = x0;
        b.x = x1;
        a.y = b.y = 50;
        a.shipid = id0;
        b.shipid = id1;
    };
    place(before->ships[1], now->ships[1], 100, 200, 7, 7);    // flies: half way
    place(before->ships[2], now->ships[2], 100, 200, 7, 8);    // another ship in the slot
    place(before->ships[3], now->ships[3], 100, 5000, 9, 9);   // jumped
    place(before->asteroids[1], now->asteroids[1], 300, 260, 0, 0);
    now->ships[4].active = kTrue;  // new: shown where it is
    now->ships[4].x = 700;
    partrec& shot = now->shots[5];
    const partrec old = [] {
        partrec p;
        p.active = kTrue;
        p.x = 10;
        p.y = 10;
        p.age = 3;
        p.shooter = 4;
        return p;
    }();
    before->shots[5] = old;
    shot = old;
    shot.x = 50;
    shot.age = 4;
    before->shots[6] = old;  // its slot taken by a new shot of another ship
    now->shots[6] = old;
    now->shots[6].x = 90;
    now->shots[6].shooter = 2;
    before->shakex = 1000;
    now->shakex = 1040;
    before->starlayers[0].sx = 20;
    now->starlayers[0].sx = 60;

    placeBetween(*now, *before, 0.5);
    EXPECT_EQ(int64_t(now->ships[1].x), 150);
    EXPECT_EQ(int64_t(now->ships[2].x), 200);
    EXPECT_EQ(int64_t(now->ships[3].x), 5000);
    EXPECT_EQ(int64_t(now->ships[4].x), 700);
    EXPECT_EQ(int64_t(now->asteroids[1].x), 280);
    EXPECT_EQ(int64_t(now->shots[5].x), 30);
    EXPECT_EQ(int64_t(now->shots[6].x), 90);
    EXPECT_EQ(int64_t(now->shakex), 1020);
    EXPECT_EQ(int64_t(now->starlayers[0].sx), 40);
}

TEST(Smooth, HeadlessRunsAndTheSwitchDecideWhetherThereAreInBetweenFrames) {
    Battle b;
    // Headless: nobody sees the frames, so there are none in between.
    EXPECT_FALSE(smoothWanted(*b.g));
    Options o;
    std::string error;
    const char* off[] = {"korvat", "--smooth", "off"};
    ASSERT_TRUE(parseCommandLine(3, off, o, error)) << error;
    EXPECT_EQ(o.smooth, 0);
    const char* bad[] = {"korvat", "--smooth", "maybe"};
    EXPECT_FALSE(parseCommandLine(3, bad, o, error));
    EXPECT_NE(error.find("on or off"), std::string::npos) << error;
}

TEST(Smooth, TheSwitchIsKeptInTheSettings) {
    Battle b;
    b.g->shell.smooth = false;
    savesettings(*b.g);
    const std::string text = b.folder.read("conf.dat");
    EXPECT_NE(text.find("smooth 0"), std::string::npos);
    b.g->shell.smooth = true;
    loadsettings(*b.g);
    EXPECT_FALSE(b.g->shell.smooth);
    // On is the default and writes nothing beyond the usual lines.
    b.g->shell.smooth = true;
    savesettings(*b.g);
    EXPECT_EQ(b.folder.read("conf.dat").find("smooth"), std::string::npos);
    b.g->shell.smooth = false;
    loadsettings(*b.g);
    EXPECT_FALSE(b.g->shell.smooth) << "a file without the line leaves the switch alone";
}

// Every picture's keyed copies go the straightforward way: no opaque runs.
void dropRuns(Game& g) {
    PictureTables& pt = g.render.pt;
    auto drop = [](auto& table) {
        for (Surface& s : table) s.runs.reset();
    };
    drop(pt.pics);
    drop(pt.firepics);
    drop(pt.weaponpics);
    drop(pt.shipsprites);
    drop(pt.shipextras);
    drop(pt.objpics);
    pt.titlepic.runs.reset();
}

TEST(FrameCost, FramesAreThePicturesOfTheStraightforwardWay) {
    Battle fast, plain;
    dropRuns(*plain.g);
    size_t lit = 0;
    for (int t = 1; t <= 200; ++t) {
        fast.tick(0);
        plain.tick(0);
        ASSERT_EQ(frameSum(fast.g->render.frontsurface.px),
                  frameSum(plain.g->render.frontsurface.px))
            << "tick " << t;
        // Through a gamma ramp the window gets what the tables give.
        const Game& g = *fast.g;
        if (g.render.gammaramp != RenderState::identityRamp()) {
            ++lit;
            std::vector<uint32_t> want(g.render.frontsurface.px.size());
            applyGammaTables(g.render.gammaramp, g.render.frontsurface.px.data(), want.data(),
                             want.size());
            ASSERT_TRUE(want == g.render.presentbuf) << "tick " << t;
        }
    }
    EXPECT_GT(lit, 10u) << "missiles light the screen in the battle";
    size_t withRuns = 0;
    for (const Surface& s : fast.g->render.pt.objpics) withRuns += s.runs ? 1 : 0;
    EXPECT_GT(withRuns, 0u);
}

// In-between frames through the gamma ramp leave the back buffer black behind their pass to the
// window, and the next one draws on it without a clear: the window gets the pictures it gets
// when every in-between frame is drawn after a clear.
TEST(FrameCost, InBetweenFramesOnTheBlackTheyLeaveAreThoseDrawnAfterAClear) {
    Battle quick, plain;
    size_t lit = 0;
    for (int t = 1; t <= 150; ++t) {
        for (Battle* b : {&quick, &plain}) {
            keepWorldBefore(*b->g);
            b->g->shell.holdframe = true;
            runTick(*b->g);
            b->g->shell.holdframe = false;
        }
        for (int k = 1; k <= 3; ++k) {
            plain.g->render.backblack = false;  // cleared as any other frame
            drawBetween(*quick.g, k / 4.0);
            drawBetween(*plain.g, k / 4.0);
            const RenderState& q = quick.g->render;
            const RenderState& p = plain.g->render;
            ASSERT_EQ(q.backblack, p.backblack);
            if (q.backblack) {
                ++lit;
                ASSERT_EQ(frameSum(q.presentbuf), frameSum(p.presentbuf)) << "tick " << t;
                ASSERT_TRUE(std::all_of(q.backbuffer.px.begin(), q.backbuffer.px.end(),
                                        [](uint32_t v) { return v == 0; }));
            } else {
                ASSERT_EQ(frameSum(q.frontsurface.px), frameSum(p.frontsurface.px)) << "tick " << t;
            }
        }
        showHeldFrame(*quick.g);
        showHeldFrame(*plain.g);
        ASSERT_EQ(frameSum(quick.g->render.frontsurface.px), frameSum(plain.g->render.frontsurface.px))
            << "tick " << t;
    }
    EXPECT_GT(lit, 10u) << "missiles light the screen in the battle";
}

// A window on SDL's dummy video driver, presenting as the platform decides: the driver's only
// renderer is SDL's software one, so frames go into the window's own pixels.
struct Window {
    std::unique_ptr<Platform> p;
    SDL_Window* sdl = nullptr;

    Window(int w, int h, Presenting how = Presenting::Decided) {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        WindowOptions wo;
        wo.width = w;
        wo.height = h;
        wo.presenting = how;
        std::string error;
        p = makeSdlPlatform(wo, error);
        EXPECT_TRUE(p) << error;
        for (Uint32 id = 1; id < 10000; ++id)  // the window just opened is the newest
            if (SDL_Window* found = SDL_GetWindowFromID(id)) sdl = found;
    }
    // What the window shows, row by row.
    std::vector<uint32_t> pixels() const {
        SDL_Surface* s = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
        std::vector<uint32_t> px;
        if (!s) return px;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            px.insert(px.end(), row, row + s->w);
        }
        return px;
    }
};

// The frame loop's presenting into the window's own pixels: the frame through the gamma ramp, the
// front surface keeping it, the back buffer left black in the same pass (and marked, so the
// clear before the next frame has nothing to do); an in-between frame leaves the front surface
// with the tick's frame. Presenting allocates nothing.
TEST(Presenting, TheWindowsOwnPixelsGetTheFrameThroughTheRamp) {
    constexpr int kW = 67, kH = 41;  // rows of an odd length: the passes' tails
    Window win(kW, kH);
    ASSERT_TRUE(win.p);
    EXPECT_STREQ(win.p->presentingName(), "software");
    auto g = std::make_unique<Game>();
    g->world.SWidth = g->world.viewwidth = kW;
    g->world.SHeight = g->world.viewheight = kH;
    ASSERT_TRUE(DDinit(*g));
    g->platform = win.p.get();
    auto picture = [](uint32_t seed) {
        std::vector<uint32_t> px(size_t(kW) * kH);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t((i + seed) * 2654435761u) & 0xFFFFFF;
        return px;
    };
    auto throughRamp = [&](const std::vector<uint32_t>& px) {
        std::vector<uint32_t> out(px.size());
        applyGammaTables(g->render.gammaramp, px.data(), out.data(), px.size());
        return out;
    };
    const std::vector<uint32_t> black(size_t(kW) * kH, 0);
    struct Ramp { const char* name; int blueStep; };
    for (const Ramp ramp : {Ramp{"identity", 257}, Ramp{"blue light", 300}}) {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                g->render.gammaramp[size_t(c)][size_t(i)] = uint16_t(std::min(65535, i * (c == 2 ? ramp.blueStep : 257)));
        const std::vector<uint32_t> tick = picture(1), between = picture(7);
        g->render.backbuffer.px = tick;
        flipFrame(*g);
        EXPECT_EQ(win.pixels(), throughRamp(tick)) << ramp.name;
        EXPECT_EQ(g->render.frontsurface.px, tick) << ramp.name;
        EXPECT_EQ(g->render.backbuffer.px, black) << ramp.name;
        g->render.backbuffer.px = between;
        flipBetween(*g);
        EXPECT_EQ(win.pixels(), throughRamp(between)) << ramp.name;
        EXPECT_EQ(g->render.frontsurface.px, tick) << ramp.name;
        EXPECT_EQ(g->render.backbuffer.px, black) << ramp.name;
        EXPECT_TRUE(takeBlackBack(*g)) << ramp.name;
        EXPECT_EQ(allocationsIn([&] {
                      flipFrame(*g);
                      flipBetween(*g);
                  }),
                  0)
            << ramp.name;
    }
    g->platform = nullptr;
}

// --renderer gpu keeps a renderer even where it is SDL's software one; software never makes one.
TEST(Presenting, TheChoiceCanBeMadeForTheWindow) {
    for (auto [how, name] : {std::pair{Presenting::Gpu, "gpu"}, std::pair{Presenting::Software, "software"}}) {
        Window win(64, 48, how);
        ASSERT_TRUE(win.p);
        EXPECT_STREQ(win.p->presentingName(), name);
        std::vector<uint32_t> frame(64 * 48, 0x00FF00);
        win.p->present(frame.data(), 64, 48);
        int pitch = 0;
        uint32_t* target = win.p->frameTarget(64, 48, pitch);
        ASSERT_NE(target, nullptr) << name;
        EXPECT_GE(pitch, 64);
        target[0] = 0x123456;
        win.p->showFrame();
    }
}

// A battle run in: 50 ticks with their frames and 20 with in-between frames allocate nothing.
void expectNoAllocations(Battle& b) {
    long total = 0;
    for (int t = 0; t < 50; ++t) total += allocationsIn([&] { b.tick(0); });
    EXPECT_EQ(total, 0) << "allocations in 50 ticks with their frames";
    EXPECT_EQ(allocationsIn([&] {
                  for (int t = 0; t < 20; ++t) b.tick(3);
              }),
              0)
        << "allocations in 20 ticks with in-between frames";
}

// In a window (the dummy video driver's) the frames go into the window's pixels and the HUD
// shows the frames a second, a text that changes as the clock goes.
TEST(FrameCost, ATickWithItsFrameInAWindowAllocatesNothing) {
    Battle b;
    Window win(int(b.g->world.SWidth), int(b.g->world.SHeight));
    ASSERT_TRUE(win.p);
    Platform* headless = b.g->platform;
    b.g->platform = win.p.get();
    for (int t = 0; t < 200; ++t) b.tick(3);
    EXPECT_FALSE(b.g->shell.framerate.empty());
    expectNoAllocations(b);
    b.g->platform = headless;
}

TEST(FrameCost, ATickWithItsFrameAllocatesNothing) {
    Battle b;
    for (int t = 0; t < 200; ++t) b.tick(3);
    expectNoAllocations(b);
}

}  // namespace
}  // namespace korvat
