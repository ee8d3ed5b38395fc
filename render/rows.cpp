// The row loops under the primitives: keyed, OR and plain rows four pixels at a time, the
// runs of keyed pictures, fills and the nearest-pixel stretch.
#include "render/drawing.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace korvat {

// ---- row loops --------------------------------------------------------------------------------
// Four pixels at a time through the compiler's vector types; the tails run pixel by pixel.

namespace {

using V4 = uint32_t __attribute__((vector_size(16)));

inline V4 load4(const uint32_t* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(uint32_t* p, V4 v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

void rowKeyedLow(uint32_t* d, const uint32_t* s, int n, LowKey k) {
    int i = 0;
    const V4 add = {k.add, k.add, k.add, k.add};
    for (; i + 8 <= n; i += 8) {
        V4 v0 = load4(s + i), v1 = load4(s + i + 4);
        V4 d0 = load4(d + i), d1 = load4(d + i + 4);
        V4 m0 = ((((v0 & 0x7F7F7Fu) + add) | v0) & 0x808080u) != 0;
        V4 m1 = ((((v1 & 0x7F7F7Fu) + add) | v1) & 0x808080u) != 0;
        store4(d + i, (v0 & m0) | (d0 & ~m0));
        store4(d + i + 4, (v1 & m1) | (d1 & ~m1));
    }
    for (; i < n; ++i)
        if (k.drawn(s[i])) d[i] = s[i];
}

void rowKeyedRange(uint32_t* d, const uint32_t* s, int n, RangeKey k) {
    for (int i = 0; i < n; ++i)
        if (k.drawn(s[i])) d[i] = s[i];
}

void rowOr(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        store4(d + i, load4(d + i) | load4(s + i));
        store4(d + i + 4, load4(d + i + 4) | load4(s + i + 4));
    }
    for (; i < n; ++i) d[i] |= s[i];
}

bool lowKeyOf(const Surface& src, LowKey& k) {
    uint32_t hi = src.keyhi & 0xFFFFFFu;
    if ((src.keylo & 0xFFFFFFu) != 0 || (hi & 0x808080u) != 0) return false;
    k.add = 0x7F7F7Fu - hi;
    return true;
}

bool runsFit(const Surface& src) {
    const KeyRuns* k = src.runs.get();
    return k && k->keylo == src.keylo && k->keyhi == src.keyhi &&
           k->rowStart.size() == static_cast<size_t>(src.h) + 1;
}

namespace {

std::shared_ptr<KeyRuns>& blackMark() {
    thread_local std::shared_ptr<KeyRuns> mark;
    return mark;
}

}  // namespace

void markBlack(Surface& s) {
    std::shared_ptr<KeyRuns>& m = blackMark();
    if (!m || m->rowStart.size() != static_cast<size_t>(s.h) + 1) {
        m = std::make_shared<KeyRuns>();
        m->keylo = 0;
        m->keyhi = 0;
        m->rowStart.assign(static_cast<size_t>(s.h) + 1, 0);
    }
    s.runs = m;
}

bool markedBlack(const Surface& s) {
    const std::shared_ptr<KeyRuns>& m = blackMark();
    return m && s.runs == m && m->rowStart.size() == static_cast<size_t>(s.h) + 1;
}

namespace {

// n pixels from s to d (apart; a run a blanked row emptied has none): a keyed picture's runs
// are mostly a few pixels long, and those go without a call, as up to four overlapping groups
// of four.
inline void copyPixels(uint32_t* d, const uint32_t* s, int32_t n) {
    if (n > 16) {
        std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
    } else if (n >= 4) {
        const V4 a = load4(s), z = load4(s + n - 4);
        if (n > 8) {
            const V4 b = load4(s + 4), y = load4(s + n - 8);
            store4(d + 4, b);
            store4(d + n - 8, y);
        }
        store4(d, a);
        store4(d + n - 4, z);
    } else if (n > 0) {
        d[0] = s[0];
        d[n - 1] = s[n - 1];
        if (n == 3) d[1] = s[1];
    }
}

}  // namespace

void copyRuns(Surface& dst, int64_t x, int64_t y, const Surface& src, const RECT& s) {
    const KeyRuns& k = *src.runs;
    const int32_t* starts = k.runStart.data();
    const int32_t* ends = k.runEnd.data();
    // The picture's whole width: every run of a row, none cut.
    const bool whole = s.Left == 0 && s.Right == src.w;
    for (int64_t row = s.Top; row < s.Bottom; ++row) {
        const uint32_t first = k.rowStart[static_cast<size_t>(row)];
        const uint32_t last = k.rowStart[static_cast<size_t>(row) + 1];
        if (whole) {
            const uint32_t* sp = src.px.data() + row * src.w;
            uint32_t* dp = dst.px.data() + (y + row - s.Top) * dst.w + x;
            for (uint32_t r = first; r < last; ++r)
                copyPixels(dp + starts[r], sp + starts[r], ends[r] - starts[r]);
            continue;
        }
        // The first run that ends right of the rectangle's left edge.
        const int32_t* e = std::upper_bound(ends + first, ends + last, s.Left);
        const uint32_t* sp = src.px.data() + row * src.w;
        uint32_t* dp = dst.px.data() + (y + row - s.Top) * dst.w + x - s.Left;
        for (size_t r = static_cast<size_t>(e - ends); r < last; ++r) {
            const int32_t a = std::max(starts[r], s.Left);
            if (a >= s.Right) break;
            const int32_t b = std::min(ends[r], s.Right);
            copyPixels(dp + a, sp + a, b - a);
        }
    }
}

void fillRow(uint32_t* d, size_t n, uint32_t pixel) {
    if (pixel == 0) {
        std::memset(d, 0, n * sizeof(uint32_t));
        return;
    }
    const V4 v = {pixel, pixel, pixel, pixel};
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        store4(d + i, v);
        store4(d + i + 4, v);
    }
    for (; i < n; ++i) d[i] = pixel;
}

void stretchRows(Surface& dst, const RECT& d, const Surface& src, const RECT& s, Mode mode) {
    const int64_t dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    const int64_t sw = s.Right - s.Left, sh = s.Bottom - s.Top;
    LowKey lk{};
    const bool low = lowKeyOf(src, lk);
    const RangeKey rk{src.keylo, src.keyhi};
    constexpr int kChunk = 1024;
    int32_t cols[kChunk];
    // A keyed picture with its runs, not too wide: each run of the source row goes to the
    // columns that show it, copied without looking at the key pixel by pixel.
    constexpr int kMaxRunWidth = 2048;
    const bool byRuns = mode == Mode::Keyed && runsFit(src) && sw <= kMaxRunWidth;
    int32_t firstCol[kMaxRunWidth + 1];
    for (int64_t c0 = 0; c0 < dw; c0 += kChunk) {
        const int n = static_cast<int>(std::min<int64_t>(kChunk, dw - c0));
        for (int i = 0; i < n; ++i)
            cols[i] = static_cast<int32_t>(s.Left + ((2 * (c0 + i) + 1) * sw) / (2 * dw));
        if (byRuns) {
            // firstCol[x - s.Left]: the first column of this chunk that shows source column x or
            // one right of it (the columns' source columns only grow).
            int i = 0;
            for (int64_t x = 0; x <= sw; ++x) {
                while (i < n && cols[i] < s.Left + x) ++i;
                firstCol[x] = i;
            }
        }
        for (int64_t y = 0; y < dh; ++y) {
            const int64_t sy = s.Top + ((2 * y + 1) * sh) / (2 * dh);
            const uint32_t* srow = src.px.data() + sy * src.w;
            uint32_t* drow = dst.px.data() + (d.Top + y) * dst.w + d.Left + c0;
            if (byRuns) {
                const KeyRuns& k = *src.runs;
                const uint32_t last = k.rowStart[static_cast<size_t>(sy) + 1];
                for (uint32_t r = k.rowStart[static_cast<size_t>(sy)]; r < last; ++r) {
                    const int32_t a = std::max(k.runStart[r], s.Left), b = std::min(k.runEnd[r], s.Right);
                    if (a >= b) continue;
                    const int32_t to = firstCol[b - s.Left];
                    for (int32_t i = firstCol[a - s.Left]; i < to; ++i) drow[i] = srow[cols[i]];
                }
                continue;
            }
            switch (mode) {
                case Mode::Copy:
                    for (int i = 0; i < n; ++i) drow[i] = srow[cols[i]];
                    break;
                case Mode::Keyed:
                    if (low) {
                        for (int i = 0; i < n; ++i) {
                            uint32_t v = srow[cols[i]];
                            if (lk.drawn(v)) drow[i] = v;
                        }
                    } else {
                        for (int i = 0; i < n; ++i) {
                            uint32_t v = srow[cols[i]];
                            if (rk.drawn(v)) drow[i] = v;
                        }
                    }
                    break;
                case Mode::Or:
                    for (int i = 0; i < n; ++i) drow[i] |= srow[cols[i]];
                    break;
            }
        }
    }
}

}  // namespace korvat
