// The drawing layer's primitives against SDL's own blitter, and a whole frame's clear and
// presentation.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <memory>

#include "context/game.h"
#include "render/draw.h"
#include "render/drawing.h"

namespace {

using namespace korvat;

// A 100 x 100 sprite: a lit disc on black, the shape of a typical ship frame.
uint32_t spritePixel(int x, int y) {
    const int dx = x - 50, dy = y - 50;
    if (dx * dx + dy * dy > 45 * 45) return 0;
    return static_cast<uint32_t>(((x * 2) & 0xFF) << 16 | ((y * 2) & 0xFF) << 8 | 0x60);
}

Surface spriteSurface() {
    Surface s = makeSurface(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) s.px[static_cast<size_t>(y) * 100 + x] = spritePixel(x, y);
    return s;
}

void blit_keyed_100_ours(benchmark::State& state) {
    Surface back = makeSurface(1024, 768);
    Surface sprite = spriteSurface();
    const RECT src{0, 0, 100, 100};
    for (auto _ : state) {
        copyFast(back, 462, 334, sprite, src, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(blit_keyed_100_ours);

// Dust: a lit pixel or two every few pixels, with the key's runs as the game's pictures have
// them; drawn the way copyFast chooses, and run by run.
Surface dustSurface() {
    Surface s = makeSurface(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if ((x * 7 + y * 13) % 5 < 2) s.px[static_cast<size_t>(y) * 100 + x] = 0x303030u + uint32_t(x + y);
    buildKeyRuns(s);
    return s;
}

void blit_dust_100(benchmark::State& state) {
    Surface back = makeSurface(1024, 768);
    Surface dust = dustSurface();
    for (auto _ : state) {
        copyFast(back, 462, 334, dust, RECT{0, 0, 100, 100}, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(blit_dust_100);

void blit_dust_100_runs(benchmark::State& state) {
    Surface back = makeSurface(1024, 768);
    Surface dust = dustSurface();
    for (auto _ : state) {
        copyRuns(back, 462, 334, dust, RECT{0, 0, 100, 100});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(blit_dust_100_runs);

void blit_keyed_100_sdl(benchmark::State& state) {
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGB888);
    if (!back || !sprite) {
        state.SkipWithError("SDL surfaces");
        return;
    }
    for (int y = 0; y < 100; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch);
        for (int x = 0; x < 100; ++x) row[x] = spritePixel(x, y);
    }
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    SDL_Rect dst{462, 334, 100, 100};
    for (auto _ : state) {
        SDL_Rect d = dst;
        SDL_BlitSurface(sprite, nullptr, back, &d);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(back);
}
BENCHMARK(blit_keyed_100_sdl);

void blend_or_100(benchmark::State& state) {
    Surface back = makeSurface(1024, 768);
    Surface light = spriteSurface();
    for (auto _ : state) {
        blendOr(back, RECT{462, 334, 562, 434}, light, RECT{0, 0, 100, 100});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(blend_or_100);

// Zoomed to twice its size, with its key's runs as the game's pictures have them.
void stretch_zoom2_100(benchmark::State& state) {
    Surface back = makeSurface(1024, 768);
    Surface sprite = spriteSurface();
    buildKeyRuns(sprite);
    for (auto _ : state) {
        copyStretch(back, RECT{412, 284, 612, 484}, sprite, RECT{0, 0, 100, 100}, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(stretch_zoom2_100);

// Clear the back buffer, then flip: the gamma lookup into the presentation buffer (a flash is
// under way, so the ramp is not the identity).
void frameClearPresent(benchmark::State& state, int w, int h) {
    auto g = std::make_unique<Game>();
    g->world.SWidth = w;
    g->world.SHeight = h;
    g->world.viewwidth = w;
    g->world.viewheight = h;
    DDinit(*g);
    for (int i = 0; i < 256; ++i) g->render.gammaramp[2][i] = static_cast<uint16_t>(std::min(65535, i * 300));
    for (auto _ : state) {
        DDfillrect(g->render.backbuffer, 0, 0, w, h, 0);
        DDflip(*g);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
void frame_clear_present_1024x768(benchmark::State& state) { frameClearPresent(state, 1024, 768); }
void frame_clear_present_1920x1080(benchmark::State& state) { frameClearPresent(state, 1920, 1080); }
BENCHMARK(frame_clear_present_1024x768);
BENCHMARK(frame_clear_present_1920x1080);

}  // namespace
