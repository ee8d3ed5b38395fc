// The primitives on surfaces: copies, stretches, blends, fills, lines and boxes.
#include "render/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace korvat {

// ---- primitives -------------------------------------------------------------------------------

Surface makeSurface(int w, int h) {
    Surface s;
    s.w = std::max(0, w);
    s.h = std::max(0, h);
    s.px.assign(static_cast<size_t>(s.w) * static_cast<size_t>(s.h), 0);
    s.set = true;
    return s;
}

bool copyFast(Surface& dst, long x, long y, const Surface& src, RECT s, bool keyed) {
    if (!src.set || !validSurface(src) || !validSurface(dst) || !insideSurface(src, s))
        return false;
    const int64_t w = s.Right - s.Left, h = s.Bottom - s.Top;
    // Nothing is cut here: a copy that would cross an edge is refused whole.
    if (x < 0 || y < 0 || x + w > dst.w || y + h > dst.h) return false;
    // A ghost surface gives the same answer as a painted one, after the same checks, but no pixel
    // changes.
    if (dst.ghost) return true;
    // Runs describe the pixels they were built from, so they must go when the surface is written;
    // kept, they would make later keyed copies skip or draw the wrong pixels.
    dst.runs.reset();
    LowKey lk{};
    const bool low = lowKeyOf(src, lk);
    // A picture of many short runs (dust, sparks: a run every few pixels) goes faster through
    // the key test of four pixels at a time than run by run.
    if (keyed && runsFit(src)) {
        const KeyRuns& k = *src.runs;
        // Counts the runs of the rows in s over the picture's full width. For 100 x 10 pixels with
        // a low key, fewer than 250 runs go through copyRuns; without a low key, runs are used
        // whatever their number.
        const int64_t runs = int64_t(k.rowStart[size_t(s.Bottom)]) - int64_t(k.rowStart[size_t(s.Top)]);
        if (!low || runs * 4 < w * h) {
            copyRuns(dst, x, y, src, s);
            return true;
        }
    }
    const RangeKey rk{src.keylo, src.keyhi};
    for (int64_t row = 0; row < h; ++row) {
        const uint32_t* sp = src.px.data() + (s.Top + row) * src.w + s.Left;
        uint32_t* dp = dst.px.data() + (y + row) * dst.w + x;
        if (!keyed) std::memcpy(dp, sp, static_cast<size_t>(w) * sizeof(uint32_t));
        else if (low) rowKeyedLow(dp, sp, static_cast<int>(w), lk);
        else rowKeyedRange(dp, sp, static_cast<int>(w), rk);
    }
    return true;
}

namespace {

// The surface's own runs, to be changed: shared ones are copied first.
KeyRuns* ownRuns(Surface& s) {
    if (!s.runs) return nullptr;
    // Other surfaces may hold the same runs, and editing them in place would change those pictures
    // too.
    if (s.runs.use_count() > 1) s.runs = std::make_shared<KeyRuns>(*s.runs);
    return s.runs.get();
}

}  // namespace

void blankRunsRow(Surface& s, int64_t y, int64_t n) {
    if (!s.runs || y < 0 || y >= s.h || s.runs->rowStart.size() != size_t(s.h) + 1) {
        s.runs.reset();
        return;
    }
    KeyRuns* k = ownRuns(s);
    // Starts move up to n, ends stay: with n = 10 a run 4..20 becomes 10..20, and 2..8 becomes the
    // empty 8..8. Keeping the count and the ends is what lets copyRunsRow restore the row later.
    for (uint32_t r = k->rowStart[size_t(y)]; r < k->rowStart[size_t(y) + 1]; ++r)
        k->runStart[r] = std::min(k->runEnd[r], std::max<int32_t>(k->runStart[r], int32_t(std::min<int64_t>(n, s.w))));
}

void copyRunsRow(Surface& dst, const Surface& src, int64_t y) {
    const KeyRuns* from = src.runs.get();
    const KeyRuns* to = dst.runs.get();
    const bool alike = from && to && y >= 0 && y < dst.h && y < src.h && dst.w == src.w &&
                       from->keylo == to->keylo && from->keyhi == to->keyhi &&
                       from->rowStart.size() == size_t(src.h) + 1 &&
                       to->rowStart.size() == size_t(dst.h) + 1;
    const uint32_t f0 = alike ? from->rowStart[size_t(y)] : 0, f1 = alike ? from->rowStart[size_t(y) + 1] : 0;
    const uint32_t t0 = alike ? to->rowStart[size_t(y)] : 0, t1 = alike ? to->rowStart[size_t(y) + 1] : 0;
    // The same runs as the source's row (same count, same ends): only their starts come back.
    if (!alike || f1 - f0 != t1 - t0 ||
        !std::equal(from->runEnd.begin() + f0, from->runEnd.begin() + f1, to->runEnd.begin() + t0)) {
        dst.runs.reset();
        return;
    }
    KeyRuns* k = ownRuns(dst);
    // ownRuns may have given dst new storage, but t0 still fits because it is an index, and src
    // keeps the runs behind from alive.
    std::copy(from->runStart.begin() + f0, from->runStart.begin() + f1, k->runStart.begin() + t0);
}

// Each row's drawn pixels become runs with the end left out: pixels 2, 3, 4 and 7 give 2..5 and
// 7..8. The runs of all rows lie in one list, split by rowStart.
void buildKeyRuns(Surface& s) {
    s.runs.reset();
    if (!s.set || !validSurface(s)) return;
    auto k = std::make_shared<KeyRuns>();
    k->keylo = s.keylo;
    k->keyhi = s.keyhi;
    k->rowStart.reserve(static_cast<size_t>(s.h) + 1);
    const RangeKey rk{s.keylo, s.keyhi};
    LowKey lk{};
    const bool low = lowKeyOf(s, lk);
    // The same choice of key test as in copyFast, so that runs and pixel tests agree on what is
    // drawn.
    auto drawn = [&](uint32_t v) { return low ? lk.drawn(v) : rk.drawn(v); };
    for (int y = 0; y < s.h; ++y) {
        k->rowStart.push_back(static_cast<uint32_t>(k->runStart.size()));
        const uint32_t* row = s.px.data() + static_cast<size_t>(y) * s.w;
        for (int x = 0; x < s.w;) {
            if (!drawn(row[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < s.w && drawn(row[x])) ++x;
            k->runStart.push_back(start);
            k->runEnd.push_back(x);
        }
    }
    // One entry past the last row, so that rowStart[y + 1] ends row h - 1 too.
    k->rowStart.push_back(static_cast<uint32_t>(k->runStart.size()));
    s.runs = std::move(k);
}

bool copyStretch(Surface& dst, RECT d, const Surface& src, RECT s, bool keyed) {
    if (!src.set || !validSurface(src) || !validSurface(dst) || !insideSurface(src, s) ||
        !insideSurface(dst, d))
        return false;
    if (d.Right - d.Left == s.Right - s.Left && d.Bottom - d.Top == s.Bottom - s.Top)
        return copyFast(dst, d.Left, d.Top, src, s, keyed);
    if (dst.ghost) return true;
    dst.runs.reset();
    stretchRows(dst, d, src, s, keyed ? Mode::Keyed : Mode::Copy);
    return true;
}

bool blendOr(Surface& dst, RECT d, const Surface& src, RECT s) {
    if (!src.set || !validSurface(src) || !validSurface(dst) || !insideSurface(src, s) ||
        !insideSurface(dst, d))
        return false;
    if (dst.ghost) return true;
    dst.runs.reset();
    const int64_t w = d.Right - d.Left, h = d.Bottom - d.Top;
    // OR with a black source pixel changes nothing, so the blend needs no key test at either size.
    if (w == s.Right - s.Left && h == s.Bottom - s.Top) {
        for (int64_t row = 0; row < h; ++row)
            rowOr(dst.px.data() + (d.Top + row) * dst.w + d.Left,
                  src.px.data() + (s.Top + row) * src.w + s.Left, static_cast<int>(w));
    } else {
        stretchRows(dst, d, src, s, Mode::Or);
    }
    return true;
}

void blendOrSlow(Surface& dst, long x, long y, long w, long h, const Surface& src, long sx,
                 long sy) {
    if (!src.set || !validSurface(src) || !validSurface(dst) || w <= 0 || h <= 0 || dst.ghost)
        return;
    int64_t x0 = x, y0 = y, sx0 = sx, sy0 = sy, ww = w, hh = h;
    // Cut to both surfaces.
    const int64_t cutL = std::max<int64_t>({0, -x0, -sx0});
    const int64_t cutT = std::max<int64_t>({0, -y0, -sy0});
    // Both starting points move by the same cut so that pixels stay paired: x = -3, sx = 1, w = 10
    // becomes x = 0, sx = 4, w = 7.
    x0 += cutL; sx0 += cutL; ww -= cutL;
    y0 += cutT; sy0 += cutT; hh -= cutT;
    ww = std::min<int64_t>({ww, dst.w - x0, src.w - sx0});
    hh = std::min<int64_t>({hh, dst.h - y0, src.h - sy0});
    if (ww <= 0 || hh <= 0) return;
    // Only now is it certain that something is written; a blend cut away entirely leaves the runs
    // alone.
    dst.runs.reset();
    for (int64_t row = 0; row < hh; ++row)
        rowOr(dst.px.data() + (y0 + row) * dst.w + x0, src.px.data() + (sy0 + row) * src.w + sx0,
              static_cast<int>(ww));
}

void fillRect(Surface& s, RECT r, uint32_t pixel) {
    if (!validSurface(s) || s.ghost) return;
    const int l = std::max(0, r.Left), t = std::max(0, r.Top);
    const int rr = std::min(s.w, r.Right), b = std::min(s.h, r.Bottom);
    if (rr <= l || b <= t) return;
    // Returns before the runs are dropped, since black over a surface marked black changes no
    // pixel.
    if (pixel == 0 && markedBlack(s)) return;
    s.runs.reset();
    // Full-width rows follow each other in memory, so one call fills them all.
    if (l == 0 && rr == s.w) {
        fillRow(s.px.data() + static_cast<size_t>(t) * s.w, static_cast<size_t>(b - t) * s.w, pixel);
        return;
    }
    for (int y = t; y < b; ++y)
        fillRow(s.px.data() + static_cast<size_t>(y) * s.w + l, static_cast<size_t>(rr - l), pixel);
}

void setColorKey(Surface& s, uint32_t low, uint32_t high) {
    s.keylo = low;
    s.keyhi = high;
    // Runs made under the old range would no longer match the key; a surface without runs gets
    // none here.
    if (s.runs) buildKeyRuns(s);
}

void setFont(Surface& s, std::string_view name, double size, bool bold) {
    s.text.fontname = std::string(name);
    s.text.fontsize = size;
    s.text.bold = bold;
}
void setTextColor(Surface& s, uint32_t rgb) { s.text.textcolor = rgb; }
void setTextTransparent(Surface& s, bool on) { s.text.transparent = on; }
void setLineWidth(Surface& s, int pixels) { s.text.linewidth = pixels; }
void setFillMode(Surface& s, bool solid) { s.text.fillsolid = solid; }
void setFillColor(Surface& s, uint32_t rgb) { s.text.fillcolor = rgb; }

uint32_t readPixel(const Surface& s, long x, long y) {
    if (!validSurface(s) || x < 0 || y < 0 || x >= s.w || y >= s.h) return 0;
    return s.px[static_cast<size_t>(y) * s.w + static_cast<size_t>(x)];
}

namespace {

void plot(Surface& s, int64_t x, int64_t y, uint32_t pixel) {
    if (s.ghost) return;
    s.runs.reset();
    if (x >= 0 && y >= 0 && x < s.w && y < s.h) s.px[static_cast<size_t>(y) * s.w + x] = pixel;
}

// A horizontal run x0..x1-1 of row y, cut to the surface.
void run(Surface& s, int64_t y, int64_t x0, int64_t x1, uint32_t pixel) {
    if (y < 0 || y >= s.h || s.ghost) return;
    x0 = std::max<int64_t>(0, x0);
    x1 = std::min<int64_t>(s.w, x1);
    if (x1 <= x0) return;
    s.runs.reset();
    fillRow(s.px.data() + y * s.w + x0, static_cast<size_t>(x1 - x0), pixel);
}

// Row y of a box x1..x2 x y1..y2 whose corners are ellipses of a x b radii: its span [l, r).
bool boxSpan(int64_t y, double x1, double y1, double x2, double y2, double a, double b,
             int64_t& l, int64_t& r) {
    // Measured at the middle of the pixel row. For y = 1 with y1 = 0, x1 = 0 and radii of 10, yc =
    // 1.5 and dy = 8.5; the inset is 10 - 10 * sqrt(0.2775), about 4.73, and l becomes 5.
    const double yc = static_cast<double>(y) + 0.5;
    // l and r are not written on this way out, so they count only after a true result.
    if (yc < y1 || yc > y2 || x2 <= x1) return false;
    double inset = 0;
    if (a > 0 && b > 0) {
        double dy = 0;
        if (yc < y1 + b) dy = y1 + b - yc;
        else if (yc > y2 - b) dy = yc - (y2 - b);
        if (dy > 0) {
            const double t = std::max(0.0, 1.0 - (dy / b) * (dy / b));
            inset = a - a * std::sqrt(t);
        }
    }
    l = roundeven(x1 + inset);
    r = roundeven(x2 - inset);
    return r > l;
}

// Outline (text colour, line width) and fill of a box with elliptic corners cw x ch.
void shapeBox(Surface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t cw,
              int64_t ch) {
    if (!validSurface(s)) return;
    // Corners may come in either order; the spans below need x1 < x2 and y1 < y2.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return;
    const auto& t = s.text;
    const uint32_t pen = rgbPixel(t.textcolor), fill = rgbPixel(t.fillcolor);
    const int64_t lw = std::max(1, t.linewidth);
    // cw is a full width, halved to a radius and limited to the box: cw = 100 on a box 40 wide
    // gives 20, so opposite corners meet without crossing.
    const double a = std::min<double>(std::abs(cw), static_cast<double>(x2 - x1)) / 2;
    const double b = std::min<double>(std::abs(ch), static_cast<double>(y2 - y1)) / 2;
    const double ix1 = static_cast<double>(x1 + lw), iy1 = static_cast<double>(y1 + lw);
    const double ix2 = static_cast<double>(x2 - lw), iy2 = static_cast<double>(y2 - lw);
    const double ia = std::max(0.0, a - static_cast<double>(lw));
    const double ib = std::max(0.0, b - static_cast<double>(lw));
    // Rows are cut here and columns in run, so a box far taller than the surface costs no extra
    // rows.
    const int64_t top = std::max<int64_t>(0, y1), bottom = std::min<int64_t>(s.h, y2);
    for (int64_t y = top; y < bottom; ++y) {
        int64_t ol, orr, il, ir;
        if (!boxSpan(y, double(x1), double(y1), double(x2), double(y2), a, b, ol, orr)) continue;
        if (boxSpan(y, ix1, iy1, ix2, iy2, ia, ib, il, ir)) {
            // Rounding must not push the inner span outside the outer one, or outline would be
            // drawn beyond the box's own edge.
            il = std::max(il, ol);
            ir = std::min(ir, orr);
            run(s, y, ol, il, pen);
            if (t.fillsolid) run(s, y, il, ir, fill);
            run(s, y, ir, orr, pen);
        } else {
            // Rows of the top and bottom edge, and boxes too thin to have an inside, are all
            // outline.
            run(s, y, ol, orr, pen);
        }
    }
}

}  // namespace

void drawLine(Surface& s, long x1, long y1, long x2, long y2) {
    if (!validSurface(s)) return;
    const uint32_t pen = rgbPixel(s.text.textcolor);
    const int64_t lw = std::max(1, s.text.linewidth);
    // The pen: a round dot lw pixels across.
    const int64_t lo = -(lw / 2), hi = lo + lw - 1;
    // Squared distances from the dot's middle are compared with rr. Width 3 gives offsets -1..1,
    // rr = 2.25 and a full 3 x 3 square; width 4 gives -2..1, c = -0.5, rr = 4 and drops the
    // corners, which lie at 4.5.
    const double c = static_cast<double>(lo + hi) / 2, rr = static_cast<double>(lw) * lw / 4;
    int64_t x = x1, y = y1;
    const int64_t dx = std::abs(int64_t{x2} - x1), dy = -std::abs(int64_t{y2} - y1);
    const int64_t stepx = x1 < x2 ? 1 : -1, stepy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    // Lines far outside the surface are not walked pixel by pixel.
    if (std::max(dx, -dy) > 1 << 20) return;
    // Stops on reaching the end point, before plotting there, so a line of no length draws
    // nothing.
    while (x != x2 || y != y2) {
        if (lw == 1) {
            plot(s, x, y, pen);
        } else {
            for (int64_t oy = lo; oy <= hi; ++oy)
                for (int64_t ox = lo; ox <= hi; ++ox) {
                    const double ex = static_cast<double>(ox) - c, ey = static_cast<double>(oy) - c;
                    if (ex * ex + ey * ey <= rr) plot(s, x + ox, y + oy, pen);
                }
        }
        // Taken once, before err changes, so both tests see the same value and a step may be
        // diagonal. From (0, 0) to (4, 2) the plotted points are (0, 0), (1, 1), (2, 1) and (3,
        // 2).
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepx;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepy;
        }
    }
}

// Zero corners make both radii 0, so boxSpan insets no row.
void drawBox(Surface& s, long x1, long y1, long x2, long y2) { shapeBox(s, x1, y1, x2, y2, 0, 0); }

void drawRoundBox(Surface& s, long x1, long y1, long x2, long y2, long cw, long ch) {
    shapeBox(s, x1, y1, x2, y2, cw, ch);
}

}  // namespace korvat
