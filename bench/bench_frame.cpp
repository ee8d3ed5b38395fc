// A whole frame at 1920 x 1080 and at 3840 x 2160 against one plain copy of such a frame: the
// frame of a tick (clear, Draw, present through an active gamma ramp) and an in-between frame of
// smooth motion, both at the busiest moment of the demonstration battle; presenting into a
// window's own pixels; the allocations of a tick and its frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_count.h"
#include "platform/platform.h"
#include "render/draw.h"
#include "render/render.h"
#include "persist/persist.h"
#include "shell/shell.h"

using namespace korvat;

namespace {

namespace fs = std::filesystem;

constexpr int kW = 1920, kH = 1080;
constexpr long kScanTicks = 600;  // the busiest tick is looked for among the first ticks

// The demonstration battle at w x h (1920 x 1080 unless said), headless, in a copy of the
// program folder.
struct Battle {
    fs::path root;
    std::unique_ptr<Game> g;
    std::string error;
    int w = kW, h = kH;

    explicit Battle(int width = kW, int height = kH) : w(width), h(height) {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
        const fs::path data = programFolder("", std::getenv("KORVAT_ROOT"), exe.parent_path());
        root = fs::temp_directory_path() / ("korvat-bench-frame-" + std::to_string(::getpid()));
        fs::remove_all(root, ec);
        fs::copy(data, root, fs::copy_options::recursive, ec);
        if (ec) {
            error = ec.message();
            return;
        }
    }
    ~Battle() {
        if (g) g->log.close();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    bool start() {
        if (g) g->log.close();
        g = std::make_unique<Game>();
        g->files.root = root;
        Options o;
        o.headless = true;
        o.noLauncher = true;
        o.fast = true;
        o.modeW = w;
        o.modeH = h;
        if (!startup(*g, o, error)) return false;
        loadgame(*g, "movie");
        g->world.mo = kModeGame;
        setPainting(*g, false);
        return true;
    }

    void ticks(long n) {
        LoopOptions lo;
        lo.maxTicks = g->shell.tickcount + n;
        runMainLoop(*g, lo);
    }

    static long busy(const World& w) {
        long n = 0;
        auto count = [&n](const auto& table) {
            for (const auto& r : table) n += r.active ? 1 : 0;
        };
        count(w.ships);
        count(w.asteroids);
        count(w.shots);
        count(w.rockets);
        count(w.sparks);
        count(w.fragments);
        count(w.cinders);
        count(w.explosions);
        count(w.smoke);
        return n;
    }

    // Runs to the busiest tick of the first kScanTicks, painting from then on; the world before
    // that tick is kept for the in-between frames.
    bool toBusiest() {
        if (!start()) return false;
        long best = 1, most = -1;
        for (long t = 1; t <= kScanTicks; ++t) {
            ticks(1);
            const long n = busy(g->world);
            if (n > most) {
                most = n;
                best = t;
            }
        }
        if (!start()) return false;
        if (best > 1) ticks(best - 1);
        setPainting(*g, true);
        keepWorldBefore(*g);
        ticks(1);
        return true;
    }
};

// What one frame of a tick writes, put back before the next measured frame.
struct Moment {
    World world;
    ScreenState screen;
    UiState ui;
    Random rnd;
    void keep(const Game& g) {
        world = g.world;
        screen = g.render.screen;
        ui = g.ui;
        rnd = g.rnd;
    }
    void restore(Game& g) const {
        g.world = world;
        g.render.screen = screen;
        g.ui = ui;
        g.rnd = rnd;
        // Missiles light the screen: the gamma ramp is off the identity.
        g.render.screen.lightred = 30;
        g.render.screen.lightgreen = 30;
        g.render.screen.lightblue = 40;
    }
};

void frameFull(benchmark::State& state, int w, int h) {
    Battle b(w, h);
    if (!b.error.empty() || !b.toBusiest()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    Game& g = *b.g;
    auto m = std::make_unique<Moment>();
    m->keep(g);
    for (auto _ : state) {
        state.PauseTiming();
        m->restore(g);
        state.ResumeTiming();
        drawLoop(g);
        benchmark::ClobberMemory();
    }
    state.counters["gamma_fast"] =
        applyGamma(g.render.gammaramp, g.render.frontsurface.px.data(),
                   g.render.presentbuf.data(), 0) ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
void frame_full_1920x1080(benchmark::State& state) { frameFull(state, kW, kH); }
void frame_full_3840x2160(benchmark::State& state) { frameFull(state, 3840, 2160); }
BENCHMARK(frame_full_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_full_3840x2160)->Unit(benchmark::kMicrosecond);

void frame_tween_1920x1080(benchmark::State& state) {
    Battle b;
    if (!b.error.empty() || !b.toBusiest()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    Game& g = *b.g;
    // The tick's own frame has set the ramp of a lit screen.
    g.render.screen.lightblue = 40;
    lightdecay(g);
    double t = 0.25;
    for (auto _ : state) {
        drawBetween(g, t);
        t = t >= 0.75 ? 0.25 : t + 0.25;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(frame_tween_1920x1080)->Unit(benchmark::kMicrosecond);

void frameCopy(benchmark::State& state, int w, int h) {
    std::vector<uint32_t> a(size_t(w) * h, 0x203040), c(size_t(w) * h, 0);
    for (auto _ : state) {
        std::memcpy(c.data(), a.data(), a.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
void frame_copy_1920x1080(benchmark::State& state) { frameCopy(state, kW, kH); }
void frame_copy_3840x2160(benchmark::State& state) { frameCopy(state, 3840, 2160); }
BENCHMARK(frame_copy_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_copy_3840x2160)->Unit(benchmark::kMicrosecond);

// The frame loop's presenting on the dummy video driver's window: the back buffer through an
// active gamma ramp into the window's own pixels, the next back buffer blanked in the same pass
// (the clear before the next frame then has nothing to do).
void present_1920x1080(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions wo;
    wo.width = kW;
    wo.height = kH;
    std::string error;
    std::unique_ptr<Platform> window = makeSdlPlatform(wo, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto g = std::make_unique<Game>();
    g->world.SWidth = g->world.viewwidth = kW;
    g->world.SHeight = g->world.viewheight = kH;
    DDinit(*g);
    g->platform = window.get();
    SetGamma(*g, 30, 30, 40);
    int pitch = 0;
    const bool straight = window->frameTarget(kW, kH, pitch) != nullptr;
    window->showFrame();
    for (auto _ : state) {
        state.PauseTiming();
        fillRect(g->render.backbuffer, RECT{0, 0, kW, kH}, 0x203040);
        state.ResumeTiming();
        flipFrame(*g);
        fillRect(g->render.backbuffer, RECT{0, 0, kW, kH}, 0);  // the frame loop's clear
        benchmark::ClobberMemory();
    }
    state.counters["straight"] = straight ? 1 : 0;
    state.SetLabel(window->presentingName());
    state.SetItemsProcessed(state.iterations() * kW * kH);
    g->platform = nullptr;
}
BENCHMARK(present_1920x1080)->Unit(benchmark::kMicrosecond);

// Allocations of a tick of the battle with its painted frame (the main loop, as a window runs
// it, headless).
void tick_frame_allocations_1920x1080(benchmark::State& state) {
    Battle b;
    if (!b.error.empty() || !b.toBusiest()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    b.ticks(20);  // texts and pictures of the battle seen once
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = bench::allocations();
        b.ticks(1);
        allocs += bench::allocations() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_tick"] = double(allocs) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(tick_frame_allocations_1920x1080)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

namespace {

// The gamma ramp alone over a 1920 x 1080 frame: a missile's blue light (one channel off the
// identity) and a white flash (all three).
void gammaFrame(benchmark::State& state, int red, int green, int blue) {
    auto g = std::make_unique<Game>();
    SetGamma(*g, red, green, blue);
    std::vector<uint32_t> a(size_t(kW) * kH), c(size_t(kW) * kH, 0);
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    for (auto _ : state) {
        applyGamma(g->render.gammaramp, a.data(), c.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
void gamma_blue_1920x1080(benchmark::State& state) { gammaFrame(state, 0, 0, 4); }
void gamma_white_1920x1080(benchmark::State& state) { gammaFrame(state, 30, 30, 40); }
BENCHMARK(gamma_blue_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(gamma_white_1920x1080)->Unit(benchmark::kMicrosecond);

void clear_1920x1080(benchmark::State& state) {
    Surface s = makeSurface(kW, kH);
    for (auto _ : state) {
        fillRect(s, RECT{0, 0, kW, kH}, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(clear_1920x1080)->Unit(benchmark::kMicrosecond);

}  // namespace
