// Text on surfaces: each font size's letters rendered once by the font library, lines put
// together from them as the library lays a line out, and blended in the surface's text colour.
// Drawing a line allocates nothing once its size's letters are made.
#include <algorithm>
#include <exception>
#include <string>

#include "context/game.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

// The pen's column for a position in 64ths of a pixel (rounded down, also left of 0).
int32_t penColumn(int32_t at) { return at >= 0 ? at / 64 : -((-at + 63) / 64); }

// Where a line's letters stand: its box as the font library makes it (every glyph's box and the
// pen's end, widened to the line's height), and the pen's origin within that box.
struct LineBox {
    int w = 0, h = 0;
    int x0 = 0, y0 = 0;  // the pen's start and the line's top in the box
};

// Walks the letters of a line: `each(glyph, column)` gets the pen's column of every code.
template <class Each>
int32_t walkLine(const GlyphSet& set, std::string_view text, Each&& each) {
    int32_t pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        if (i > 0) pen += set.kern(uint8_t(text[i - 1]), c);
        const GlyphSet::Glyph& gl = set.glyphs[c];
        each(gl, penColumn(pen));
        pen += gl.advance;
    }
    return pen;
}

LineBox boxOf(const GlyphSet& set, std::string_view text) {
    int minx = 0, maxx = 0, miny = 0, maxy = set.height;
    const int32_t end = walkLine(set, text, [&](const GlyphSet::Glyph& gl, int32_t col) {
        minx = std::min(minx, col + gl.left);
        maxx = std::max(maxx, col + gl.right);
        miny = std::min<int>(miny, gl.top);
        maxy = std::max<int>(maxy, gl.bottom);
    });
    if (!text.empty()) maxx = std::max(maxx, penColumn(end));
    LineBox b;
    b.w = maxx - minx;
    b.h = maxy - miny;
    b.x0 = -minx;
    b.y0 = -miny;
    return b;
}

// The letters of the surface's font, made on their first use.
const GlyphSet* glyphsOf(Game& g, const Surface& s) {
    auto& r = g.render;
    if (!r.fonts) r.fonts = std::make_unique<FontRenderer>();
    return r.fonts->glyphs(s.text.fontname, s.text.fontsize, s.text.bold);
}

// The line's coverage put together in the kept bitmap: where glyphs overlap, their coverage
// bytes are or-ed, as the font library does.
const TextBitmap* lineOf(Game& g, const Surface& s, std::string_view text) {
    const GlyphSet* set = glyphsOf(g, s);
    if (!set) return nullptr;
    const LineBox box = boxOf(*set, text);
    TextBitmap& line = g.render.textline;
    line.w = box.w;
    line.h = box.h;
    // The kept room holds a line across the surface in any letters of the size, so that lines
    // growing letter by letter do not make it grow.
    const size_t room = std::max(size_t(box.w) * size_t(box.h), size_t(s.w) * size_t(set->tallest));
    if (line.alpha.capacity() < room) line.alpha.reserve(room);
    line.alpha.assign(size_t(box.w) * size_t(box.h), 0);
    walkLine(*set, text, [&](const GlyphSet::Glyph& gl, int32_t col) {
        const int x = box.x0 + col + gl.inkx, y = box.y0 + gl.inky;
        for (int gy = 0; gy < gl.inkh; ++gy) {
            if (y + gy < 0 || y + gy >= line.h) continue;
            const uint8_t* src = set->coverage.data() + gl.at + size_t(gy) * size_t(gl.inkw);
            uint8_t* dst = line.alpha.data() + size_t(y + gy) * size_t(line.w);
            for (int gx = 0; gx < gl.inkw; ++gx)
                if (x + gx >= 0 && x + gx < line.w) dst[x + gx] |= src[gx];
        }
    });
    return &line;
}

}  // namespace

void drawText(Game& g, Surface& s, long x, long y, std::string_view text) {
    try {
        if (s.w <= 0 || s.h <= 0 || s.px.size() != static_cast<size_t>(s.w) * s.h || s.ghost)
            return;
        const TextBitmap* bm = lineOf(g, s, text);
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
        if (const GlyphSet* set = glyphsOf(g, s)) {
            const LineBox box = boxOf(*set, text);
            w = box.w;
            h = box.h;
        }
    } catch (const std::exception&) {
    }
}

}  // namespace korvat
