// Text on surfaces: strings rendered once by the font library, kept, and blended in the
// surface's text colour.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "context/game.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

// Strings kept before the cache starts afresh (menus and HUD need a few hundred).
constexpr size_t kCacheLimit = 4096;

// The rendered string for the surface's font, from the cache or the font library.
const TextBitmap* renderedText(Game& g, const Surface& s, std::string_view text) {
    auto& r = g.render;
    const auto& t = s.text;
    char size[32];
    std::snprintf(size, sizeof size, "%.4f", t.fontsize);
    // The key is built in a buffer that is kept, so a string drawn before costs no allocation.
    std::string& key = r.textkey;
    key.assign(t.fontname).append(1, '\x1f').append(size).append(1, t.bold ? 'B' : 'R');
    key.append(1, '\x1f').append(text);
    auto it = r.textcache.find(key);
    if (it != r.textcache.end()) return &it->second;
    if (!r.fonts) r.fonts = std::make_unique<FontRenderer>();
    TextBitmap bm;
    if (!r.fonts->render(t.fontname, t.fontsize, t.bold, text, bm)) return nullptr;
    if (r.textcache.size() >= kCacheLimit) r.textcache.clear();
    return &r.textcache.emplace(key, std::move(bm)).first->second;
}

}  // namespace

void drawText(Game& g, Surface& s, long x, long y, std::string_view text) {
    try {
        if (s.w <= 0 || s.h <= 0 || s.px.size() != static_cast<size_t>(s.w) * s.h || s.ghost)
            return;
        const TextBitmap* bm = renderedText(g, s, text);
        if (!bm) return;
        if (&s == &g.render.backbuffer) noteTextShown(g, x, y, *bm, text);
        s.runs.reset();
        if (!s.text.transparent)
            fillRect(s, RECT{static_cast<int32_t>(x), static_cast<int32_t>(y),
                             static_cast<int32_t>(x + bm->w), static_cast<int32_t>(y + bm->h)},
                     rgbPixel(s.text.backcolor));
        const uint32_t c = rgbPixel(s.text.textcolor);
        const uint32_t cr = (c >> 16) & 0xFF, cg = (c >> 8) & 0xFF, cb = c & 0xFF;
        const long x0 = std::max(0L, x), x1 = std::min<long>(s.w, x + bm->w);
        const long y0 = std::max(0L, y), y1 = std::min<long>(s.h, y + bm->h);
        for (long py = y0; py < y1; ++py) {
            const uint8_t* arow = bm->alpha.data() + static_cast<size_t>(py - y) * bm->w;
            uint32_t* drow = s.px.data() + static_cast<size_t>(py) * s.w;
            for (long px = x0; px < x1; ++px) {
                const uint32_t a = arow[px - x];
                if (a == 0) continue;
                if (a == 255) {
                    drow[px] = c;
                    continue;
                }
                const uint32_t d = drow[px], na = 255 - a;
                const uint32_t r = (cr * a + ((d >> 16) & 0xFF) * na + 127) / 255;
                const uint32_t gg = (cg * a + ((d >> 8) & 0xFF) * na + 127) / 255;
                const uint32_t b = (cb * a + (d & 0xFF) * na + 127) / 255;
                drow[px] = (r << 16) | (gg << 8) | b;
            }
        }
    } catch (const std::exception&) {
        // a string that cannot be drawn is left out
    }
}

void textSize(Game& g, const Surface& s, std::string_view text, int& w, int& h) {
    w = h = 0;
    try {
        if (const TextBitmap* bm = renderedText(g, s, text)) {
            w = bm->w;
            h = bm->h;
        }
    } catch (const std::exception&) {
    }
}

}  // namespace korvat
