// Backings and dimmed pictures: the dark translucent panels that menu captions and the head-up
// display stand on, and pictures drawn darker and enlarged behind or beside the menu pages.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

// The part of r that lies inside the surface; false when nothing does.
bool clipTo(const Surface& s, RECT& r) {
    r.Left = std::max<int32_t>(r.Left, 0);
    r.Top = std::max<int32_t>(r.Top, 0);
    r.Right = std::min<int32_t>(r.Right, s.w);
    r.Bottom = std::min<int32_t>(r.Bottom, s.h);
    return r.Right > r.Left && r.Bottom > r.Top &&
           s.px.size() == static_cast<size_t>(s.w) * static_cast<size_t>(s.h);
}

// One pixel under the backing: a sixth of its light is left, tinted a little towards the
// dark green of the menus.
inline uint32_t shaded(uint32_t v) {
    const uint32_t r = (v >> 16) & 0xFF, gr = (v >> 8) & 0xFF, b = v & 0xFF;
    return ((r / 6) << 16) | ((gr / 6 + 12) << 8) | (b / 6 + 9);
}

using V4 = uint32_t __attribute__((vector_size(16)));
using H8 = uint16_t __attribute__((vector_size(16)));

// c / 6 for the two bytes 0 and 2 of each pixel of v (the others 0): c * 171 stays below
// 65536, so the product fits a 16-bit lane.
inline V4 sixthLow(V4 v) { return V4((H8(v) * 171) >> 10); }

// A row of pixels shaded, four at a time: c / 6 is (c * 171) >> 10 for every channel value.
void shadeRow(uint32_t* row, int32_t n) {
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        V4 v;
        std::memcpy(&v, row + x, sizeof v);
        const V4 rb = sixthLow(v & 0x00FF00FFu);         // red and blue
        const V4 g = sixthLow((v >> 8) & 0x000000FFu);  // green
        v = (rb | (g << 8)) + 0x000C09u;
        std::memcpy(row + x, &v, sizeof v);
    }
    for (; x < n; ++x) row[x] = shaded(row[x]);
}

}  // namespace

void shadeRect(Surface& s, RECT r) {
    if (s.ghost || !clipTo(s, r)) return;
    s.runs.reset();
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        uint32_t* row = s.px.data() + int64_t(y) * s.w;
        shadeRow(row + r.Left, r.Right - r.Left);
    }
}

void shadeRectOnce(Surface& s, RECT r, const RECT* done, int ndone) {
    if (s.ghost || !clipTo(s, r)) return;
    s.runs.reset();
    // Per row, the spans already shaded are left out, so that overlapping panels join into one
    // backing of even darkness.
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        uint32_t* row = s.px.data() + int64_t(y) * s.w;
        int32_t x = r.Left;
        while (x < r.Right) {
            // The earliest panel of this row that covers x pushes x past its end.
            bool moved = false;
            for (int i = 0; i < ndone; ++i) {
                const RECT& d = done[i];
                if (y >= d.Top && y < d.Bottom && x >= d.Left && x < d.Right) {
                    x = d.Right;
                    moved = true;
                }
            }
            if (moved) continue;
            // Shade up to the next panel that starts in this row.
            int32_t end = r.Right;
            for (int i = 0; i < ndone; ++i) {
                const RECT& d = done[i];
                if (y >= d.Top && y < d.Bottom && d.Left > x && d.Left < end) end = d.Left;
            }
            shadeRow(row + x, end - x);
            x = end;
        }
    }
}

PageView pageView(const Game& g) {
    const World& w = g.world;
    PageView v;
    const double sw = double(w.SWidth), sh = double(w.SHeight);
    if (sw < 1024 || sh < 768) {
        // A screen smaller than the page in one direction: the page at its own size, centred
        // in the other direction where there is room.
        v.w = std::min<int64_t>(w.SWidth, 1024);
        v.h = std::min<int64_t>(w.SHeight, 768);
        v.ox = std::max(0.0, std::floor((sw - 1024) / 2));
        v.oy = std::max(0.0, std::floor((sh - 768) / 2));
        return v;
    }
    v.s = std::min(sw / 1024, sh / 768);
    v.ox = std::floor((sw - 1024 * v.s) / 2);
    v.oy = std::floor((sh - 768 * v.s) / 2);
    return v;
}

double captionSize(const Game& g) { return 16 * pageView(g).s; }

void noteShown(Game& g, ShownThing::Kind kind, long x1, long y1, long x2, long y2, std::string_view what) {
    ShownLog& log = g.render.shown;
    if (!log.on || log.world > 0 || x2 <= x1 || y2 <= y1) return;
    auto clampi = [](long v) { return int32_t(std::clamp<long>(v, -30000, 30000)); };
    log.things.push_back(ShownThing{kind, RECT{clampi(x1), clampi(y1), clampi(x2), clampi(y2)}, std::string(what)});
}

void noteTextShown(Game& g, long x, long y, const TextBitmap& bm, std::string_view text) {
    if (!g.render.shown.on || g.render.shown.world > 0) return;
    if (bm.alpha.size() != size_t(bm.w) * size_t(bm.h)) return;
    // The letters' box: the rows and columns with ink (a blank text shows nothing).
    int left = bm.w, right = -1, top = bm.h, bottom = -1;
    for (int py = 0; py < bm.h; ++py)
        for (int px = 0; px < bm.w; ++px)
            if (bm.alpha[size_t(py) * size_t(bm.w) + size_t(px)] > 40) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    if (right < 0) return;
    noteShown(g, ShownThing::Text, x + left, y + top, x + right + 1, y + bottom + 1, text);
}

void backing(Game& g, long x1, long y1, long x2, long y2) {
    UiState& ui = g.ui;
    auto clampi = [](long v) { return int32_t(std::clamp<long>(v, -30000, 30000)); };
    const RECT r{clampi(x1), clampi(y1), clampi(x2), clampi(y2)};
    if (r.Right <= 0 || r.Bottom <= 0 || r.Left >= g.world.SWidth || r.Top >= g.world.SHeight) return;
    shadeRectOnce(g.render.backbuffer, r, ui.plates.data(), ui.nplates);
    noteShown(g, ShownThing::Panel, r.Left, r.Top, r.Right, r.Bottom, "backing");
    if (ui.nplates < int(ui.plates.size())) ui.plates[size_t(ui.nplates++)] = r;
}

void drawPictureScaled(Surface& dst, RECT d, const Surface& src, RECT s, int dimshift) {
    if (dst.ghost || !src.set || src.w <= 0 || src.h <= 0) return;
    if (src.px.size() != static_cast<size_t>(src.w) * static_cast<size_t>(src.h)) return;
    s.Left = std::max<int32_t>(s.Left, 0);
    s.Top = std::max<int32_t>(s.Top, 0);
    s.Right = std::min<int32_t>(s.Right, src.w);
    s.Bottom = std::min<int32_t>(s.Bottom, src.h);
    const int64_t dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    const int64_t sw = s.Right - s.Left, sh = s.Bottom - s.Top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    RECT c = d;
    if (!clipTo(dst, c)) return;
    dst.runs.reset();
    const uint32_t mask = dimshift <= 0 ? 0xFFFFFFu : (0xFFu >> dimshift) * 0x010101u;
    for (int32_t y = c.Top; y < c.Bottom; ++y) {
        const int64_t sy = s.Top + ((2 * (y - d.Top) + 1) * sh) / (2 * dh);
        const uint32_t* srow = src.px.data() + sy * src.w;
        uint32_t* drow = dst.px.data() + int64_t(y) * dst.w;
        for (int32_t x = c.Left; x < c.Right; ++x) {
            const int64_t sx = s.Left + ((2 * (x - d.Left) + 1) * sw) / (2 * dw);
            const uint32_t v = srow[sx] & 0xFFFFFFu;
            bool key = true;
            for (int sh8 = 0; sh8 < 24 && key; sh8 += 8) {
                const uint32_t ch = (v >> sh8) & 0xFF;
                key = ch >= ((src.keylo >> sh8) & 0xFF) && ch <= ((src.keyhi >> sh8) & 0xFF);
            }
            if (key) continue;
            drow[x] = dimshift <= 0 ? v : (v >> dimshift) & mask;
        }
    }
}

}  // namespace korvat
