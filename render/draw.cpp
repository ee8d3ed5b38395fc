// The drawing layer: display set-up, picture loading, the frame procedures and the primitives
// they are built on.
#include "render/draw.h"

#include <algorithm>
#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "context/game.h"
#include "core/readfile.h"
#include "core/errors.h"
#include "core/log.h"
#include "platform/platform.h"
#include "render/render.h"

namespace korvat {

namespace {

// ---- numbers of the frame arithmetic ----------------------------------------------------------

// v / 10000 rounded to the nearest whole number, halves to even.
int64_t roundScaled(__int128 p) {
    __int128 q = p / Currency::kScale;
    __int128 r = p % Currency::kScale;
    if (r * 2 > Currency::kScale || (r * 2 == Currency::kScale && (q & 1))) ++q;
    if (r * 2 < -Currency::kScale || (r * 2 == -Currency::kScale && (q & 1))) --q;
    if (q > INT64_MAX || q < INT64_MIN) raiseError(kErrOverflow);
    return static_cast<int64_t>(q);
}

// round(a x f): a whole number times a Currency is exact.
int64_t roundTimes(int64_t a, Currency f) {
    return roundScaled(static_cast<__int128>(a) * f.raw);
}

// round(x x f) for a position that may carry a fraction.
int64_t roundTimes(double x, Currency f) {
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 1e15)
        return roundTimes(static_cast<int64_t>(x), f);
    return roundeven(x * f.toDouble());
}

// round(s - d / f): the clipped source edge.
int64_t clipEdge(int64_t s, int64_t d, Currency f) {
    if (f.raw == 0) raiseError(kErrDivisionByZero);
    return roundeven(static_cast<double>(s) - static_cast<double>(d) / f.toDouble());
}

// A rectangle field: Long.
int32_t L(int64_t v) { return checkedNarrow<int32_t>(v); }

// The world zoom kept within 0.1 .. 5, stored back.
void clampZoom(Game& g) {
    if (g.world.zoom.raw <= 1000) g.world.zoom = Currency::fromRaw(1000);
    else if (g.world.zoom.raw >= 50000) g.world.zoom = Currency::fromRaw(50000);
}

// The frame procedures' cheap on-screen test (aufbildschirm2) of a position that may carry a
// fraction; a position beyond any Long is off screen.
bool onScreenWide(const Game& g, double x, double y) {
    if (!(std::fabs(x) < 2e9) || !(std::fabs(y) < 2e9)) return false;
    return aufbildschirm2(g, static_cast<long>(roundeven(x)), static_cast<long>(roundeven(y)));
}

bool hasArea(const RECT& r) { return r.Right > r.Left && r.Bottom > r.Top; }

bool validSurface(const Surface& s) {
    return s.w > 0 && s.h > 0 && s.px.size() == static_cast<size_t>(s.w) * static_cast<size_t>(s.h);
}

bool insideSurface(const Surface& s, const RECT& r) {
    return hasArea(r) && r.Left >= 0 && r.Top >= 0 && r.Right <= s.w && r.Bottom <= s.h;
}

// ---- row loops --------------------------------------------------------------------------------
// Four pixels at a time through the compiler's vector types; the tails run pixel by pixel.

using V4 = uint32_t __attribute__((vector_size(16)));

inline V4 load4(const uint32_t* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(uint32_t* p, V4 v) { std::memcpy(p, &v, sizeof v); }

// True for pixels outside the key range 0 .. hi when every channel of hi is at most 127:
// adding 127 - hi to the low seven bits of a channel sets its top bit exactly when the channel
// is above hi; a channel of 128 or more has its top bit set already.
struct LowKey {
    uint32_t add;  // per channel 127 - hi
    bool drawn(uint32_t v) const { return ((((v & 0x7F7F7Fu) + add) | v) & 0x808080u) != 0; }
};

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

// Any key range, channel by channel.
struct RangeKey {
    uint32_t lo, hi;
    bool drawn(uint32_t v) const {
        for (int sh = 0; sh < 24; sh += 8) {
            uint32_t c = (v >> sh) & 0xFF;
            if (c < ((lo >> sh) & 0xFF) || c > ((hi >> sh) & 0xFF)) return true;
        }
        return false;
    }
};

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

// The picture's runs were made for its pixels and its key range.
bool runsFit(const Surface& src) {
    const KeyRuns* k = src.runs.get();
    return k && k->keylo == src.keylo && k->keyhi == src.keyhi &&
           k->rowStart.size() == static_cast<size_t>(src.h) + 1;
}

// The mark of a surface whose every pixel is 0: runs of the key 0..0 without one opaque run
// (what its runs would be, so a keyed copy from it stays right). The passes that blank a whole
// buffer set it; it goes with the first pixel written, as any runs do.
std::shared_ptr<KeyRuns>& blackMark() {
    thread_local std::shared_ptr<KeyRuns> mark;
    return mark;
}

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

// Keyed copy of source rectangle s (inside src) to (x, y) (inside dst) through the runs.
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

// Fills n pixels with one value, four at a time.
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

// Nearest-pixel stretch of s onto d (both checked), row by row through a column map.
enum class Mode { Copy, Keyed, Or };

void stretchRows(Surface& dst, const RECT& d, const Surface& src, const RECT& s, Mode mode) {
    const int64_t dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    const int64_t sw = s.Right - s.Left, sh = s.Bottom - s.Top;
    LowKey lk{};
    const bool low = lowKeyOf(src, lk);
    const RangeKey rk{src.keylo, src.keyhi};
    constexpr int kChunk = 1024;
    int32_t cols[kChunk];
    for (int64_t c0 = 0; c0 < dw; c0 += kChunk) {
        const int n = static_cast<int>(std::min<int64_t>(kChunk, dw - c0));
        for (int i = 0; i < n; ++i)
            cols[i] = static_cast<int32_t>(s.Left + ((2 * (c0 + i) + 1) * sw) / (2 * dw));
        for (int64_t y = 0; y < dh; ++y) {
            const int64_t sy = s.Top + ((2 * y + 1) * sh) / (2 * dh);
            const uint32_t* srow = src.px.data() + sy * src.w;
            uint32_t* drow = dst.px.data() + (d.Top + y) * dst.w + d.Left + c0;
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

// ---- the gamma ramp ------------------------------------------------------------------------------
// Each channel goes through its 8-bit table out = (ramp * 255 + 32767) / 65535. Where the
// processor can look bytes up in tables of 128 (AVX-512 VBMI), sixteen pixels go through the
// three tables at once, at about the speed of a copy; elsewhere pixel by pixel.

// The 8-bit tables of the ramp; true when all three are the identity.
bool rampTables(const std::array<std::array<uint16_t, 256>, 3>& ramp, uint8_t (&t)[3][256]) {
    bool identity = true;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            const uint32_t v = (static_cast<uint32_t>(ramp[c][i]) * 255u + 32767u) / 65535u;
            t[c][i] = static_cast<uint8_t>(v);
            identity = identity && v == static_cast<uint32_t>(i);
        }
    return identity;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVAT_GAMMA_VBMI 1

bool haveByteLookup() {
    static const bool have = __builtin_cpu_supports("avx512vbmi") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512f");
    return have;
}

// The tables of one ramp for sixteen pixels at a time: each distinct table that is not the
// identity, as four registers of 64 entries, with the bytes it serves.
struct ByteTables {
    __m512i tab[3][4];
    __mmask64 where[3];
    __mmask64 same;  // bytes of identity channels: kept as they are
    int count;
};

// Every byte through the table of its channel (bytes 0, 1, 2 of a pixel are blue, green, red:
// tables 2, 1, 0), byte 3 becomes 0. K tables, held in registers by the caller.
template <int K>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i
lookBytes(const __m512i (&tab)[3][4], const __mmask64 (&where)[3], __mmask64 same, __m512i v) {
    const __mmask64 top = _mm512_movepi8_mask(v);  // entries 128..255
    __m512i o = _mm512_maskz_mov_epi8(same, v);
    for (int k = 0; k < K; ++k) {
        const __m512i a = _mm512_permutex2var_epi8(tab[k][0], v, tab[k][1]);
        const __m512i b = _mm512_permutex2var_epi8(tab[k][2], v, tab[k][3]);
        o = _mm512_mask_mov_epi8(o, where[k], _mm512_mask_blend_epi8(top, a, b));
    }
    return o;
}

// Pixels i .. (a multiple of sixteen) of n through K tables; with Stream out + i must start a
// cache line. With Blank, blank is written black alongside. Returns where it stopped.
template <int K, bool Stream, bool Blank>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t
lookRun(const ByteTables& bt, uint32_t* out, const uint32_t* src, uint32_t* blank, size_t i,
        size_t n) {
    __m512i tab[3][4];
    __mmask64 where[3];
    for (int k = 0; k < K; ++k) {
        for (int q = 0; q < 4; ++q) tab[k][q] = bt.tab[k][q];
        where[k] = bt.where[k];
    }
    const __mmask64 same = bt.same;
    const __m512i zero = _mm512_setzero_si512();
    for (; i + 16 <= n; i += 16) {
        const __m512i o = lookBytes<K>(tab, where, same, _mm512_loadu_si512(src + i));
        if (Stream) _mm512_stream_si512(reinterpret_cast<__m512i*>(out + i), o);
        else _mm512_storeu_si512(out + i, o);
        if (Blank) _mm512_storeu_si512(blank + i, zero);
    }
    return i;
}

template <bool Stream, bool Blank>
size_t lookRun(const ByteTables& bt, uint32_t* out, const uint32_t* src, uint32_t* blank,
               size_t i, size_t n) {
    switch (bt.count) {
        case 0: return lookRun<0, Stream, Blank>(bt, out, src, blank, i, n);
        case 1: return lookRun<1, Stream, Blank>(bt, out, src, blank, i, n);
        case 2: return lookRun<2, Stream, Blank>(bt, out, src, blank, i, n);
        default: return lookRun<3, Stream, Blank>(bt, out, src, blank, i, n);
    }
}

void gammaPixel(uint32_t* out, const uint32_t* src, size_t k, const uint8_t (&t)[3][256]) {
    const uint32_t v = src[k];
    out[k] = uint32_t{t[0][(v >> 16) & 0xFF]} << 16 | uint32_t{t[1][(v >> 8) & 0xFF]} << 8 |
             t[2][v & 0xFF];
}

// Sixteen pixels at a time through the byte look-ups; channels with equal tables share one.
// The rest pixel by pixel.
// With `clear` the source is left black behind the reading (it must not be `out`).
__attribute__((target("avx512f,avx512bw,avx512vbmi")))
void gammaByteLookup(uint32_t* out, const uint32_t* src, size_t n, const uint8_t (&t)[3][256],
                     uint32_t* clear = nullptr) {
    const __mmask64 channel[3] = {0x4444444444444444ull, 0x2222222222222222ull,
                                  0x1111111111111111ull};  // red, green, blue bytes
    ByteTables bt;
    bt.same = 0;
    bt.count = 0;
    int first[3] = {};  // the channel each table was taken from
    for (int c = 0; c < 3; ++c) {
        bool identity = true;
        for (int i = 0; i < 256; ++i) identity = identity && t[c][i] == i;
        if (identity) {
            bt.same |= channel[c];
            continue;
        }
        int k = 0;
        while (k < bt.count && std::memcmp(t[c], t[first[k]], 256) != 0) ++k;
        if (k == bt.count) {
            for (int q = 0; q < 4; ++q) bt.tab[k][q] = _mm512_loadu_si512(t[c] + 64 * q);
            bt.where[k] = 0;
            first[k] = c;
            ++bt.count;
        }
        bt.where[k] |= channel[c];
    }
    size_t i = 0;
    // A whole frame goes past the caches to the window's buffer: written without being read
    // first. Its start is brought to a cache line for that.
    const bool stream = n >= (size_t{1} << 18) && out != src;
    if (stream) {
        for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 63) != 0; ++i) gammaPixel(out, src, i, t);
        if (clear) {
            std::memset(clear, 0, i * sizeof(uint32_t));
            i = lookRun<true, true>(bt, out, src, clear, i, n);
        } else {
            i = lookRun<true, false>(bt, out, src, clear, i, n);
        }
        _mm_sfence();
    } else {
        i = clear ? lookRun<false, true>(bt, out, src, clear, i, n)
                  : lookRun<false, false>(bt, out, src, clear, i, n);
    }
    for (; i < n; ++i) {
        gammaPixel(out, src, i, t);
        if (clear) clear[i] = 0;
    }
}
#endif

}  // namespace

bool applyGamma(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                uint32_t* out, size_t n) {
    uint8_t t[3][256];
    if (rampTables(ramp, t)) {
        if (out != src) std::memmove(out, src, n * sizeof(uint32_t));
        return true;
    }
#ifdef KORVAT_GAMMA_VBMI
    if (haveByteLookup()) {
        gammaByteLookup(out, src, n, t);
        return true;
    }
#endif
    applyGammaTables(ramp, src, out, n);
    return false;
}

namespace {

// applyGamma from src into out, and blank black in the same pass (blank may be src; out is
// apart from both).
void gammaBlanking(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                   uint32_t* out, uint32_t* blank, size_t n) {
    uint8_t t[3][256];
    if (!rampTables(ramp, t)) {
#ifdef KORVAT_GAMMA_VBMI
        if (haveByteLookup()) {
            gammaByteLookup(out, src, n, t, blank);
            return;
        }
#endif
        // A slice at a time, so that the slice is still in the cache when it is cleared.
        constexpr size_t kSlice = 4096;
        for (size_t i = 0; i < n; i += kSlice) {
            const size_t k = std::min(kSlice, n - i);
            applyGammaTables(ramp, src + i, out + i, k);
            std::memset(blank + i, 0, k * sizeof(uint32_t));
        }
        return;
    }
    std::memcpy(out, src, n * sizeof(uint32_t));
    std::memset(blank, 0, n * sizeof(uint32_t));
}

}  // namespace

void applyGammaClearing(const std::array<std::array<uint16_t, 256>, 3>& ramp, uint32_t* src,
                        uint32_t* out, size_t n) {
    gammaBlanking(ramp, src, out, src, n);
}

void applyGammaTables(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                      uint32_t* out, size_t n) {
    uint32_t lut[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            const uint32_t v = (static_cast<uint32_t>(ramp[c][i]) * 255u + 32767u) / 65535u;
            lut[c][i] = v << (16 - 8 * c);
        }
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = src[i];
        out[i] = lut[0][(v >> 16) & 0xFF] | lut[1][(v >> 8) & 0xFF] | lut[2][v & 0xFF];
    }
}

namespace {

bool identityRamp(const std::array<std::array<uint16_t, 256>, 3>& ramp) {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            if ((static_cast<uint32_t>(ramp[c][i]) * 255u + 32767u) / 65535u != static_cast<uint32_t>(i))
                return false;
    return true;
}

// Shows a surface: through the gamma ramp to the window. With keep, the surface also becomes
// the front surface: copied, or with swap its pixels change places with the front surface's
// (the caller draws the surface afresh before showing it again).
void present(Game& g, Surface& s, bool keep, bool swap = false) {
    auto& r = g.render;
    r.backblack = false;
    if (!validSurface(s) || s.ghost) return;
    const size_t n = s.px.size();
    const bool sized = r.frontsurface.w == s.w && r.frontsurface.h == s.h &&
                       r.frontsurface.px.size() == n;
    if (keep && &s != &r.frontsurface) {
        if (!sized) {
            TextState t = r.frontsurface.text;
            r.frontsurface = makeSurface(s.w, s.h);
            r.frontsurface.text = t;
        }
        r.frontsurface.runs.reset();
        if (swap) {
            r.frontsurface.px.swap(s.px);
            s.runs.reset();
        } else {
            std::memcpy(r.frontsurface.px.data(), s.px.data(), n * sizeof(uint32_t));
        }
    }
    // What is shown now sits in the front surface (or in s when it is not kept).
    const uint32_t* shown = (keep ? r.frontsurface : s).px.data();
    const uint32_t* out = shown;
    if (!identityRamp(r.gammaramp)) {
        if (r.presentbuf.size() != n) r.presentbuf.assign(n, 0);
        if (keep && swap && &s != &r.frontsurface) {
            // s holds an older frame now, to be cleared before it is drawn on: it is left black
            // by the pass through the ramp, and the clear finds nothing to do.
            gammaBlanking(r.gammaramp, shown, r.presentbuf.data(), s.px.data(), n);
            markBlack(s);
        } else {
            applyGamma(r.gammaramp, shown, r.presentbuf.data(), n);
        }
        out = r.presentbuf.data();
    }
    if (g.platform) g.platform->present(out, s.w, s.h);
}

// Runs one drawing; whatever fails drops it.
template <class F>
void dropOnError(F&& body) {
    try {
        body();
    } catch (const std::exception&) {
    }
}

// The frame of a picture as the frame procedures select it.
struct Frame {
    int64_t w = 0;   // frame width on the picture
    RECT S;          // source rectangle
    int64_t x = 0;   // destination position scaled by grdivi
    int64_t y = 0;
};

Frame selectFrame(Game& g, RECT& rect, double x, double y, long frame, long framewidth,
                  bool unscaled) {
    const Currency gr = g.world.grdivi;
    Frame f;
    f.w = unscaled ? framewidth : roundTimes(static_cast<int64_t>(framewidth), gr);
    const int32_t left = L(f.w * (static_cast<int64_t>(frame) - 1));
    const int32_t right = L(f.w * static_cast<int64_t>(frame));
    rect.Left = left;
    rect.Right = right;
    f.S = rect;
    f.x = roundTimes(x, gr);
    f.y = roundTimes(y, gr);
    return f;
}

// Cuts destination D to the view and the source S with it, in the game's order.
// fx, fy: horizontal and vertical scale; x, y: the unzoomed position, moved to 0 when cut.
void clipToView(Game& g, RECT& D, RECT& S, Currency fx, Currency fy, int64_t* x, int64_t* y) {
    const int64_t vw = g.world.viewwidth, vh = g.world.viewheight;
    if (D.Bottom > vh) {
        S.Bottom = L(clipEdge(S.Bottom, D.Bottom - vh, fy));
        D.Bottom = L(vh);
    }
    if (D.Left < 0) {
        S.Left = L(clipEdge(S.Left, D.Left, fx));
        D.Left = 0;
        if (x) *x = 0;
    }
    if (D.Right > vw) {
        S.Right = L(clipEdge(S.Right, D.Right - vw, fx));
        D.Right = L(vw);
    }
    if (D.Top < 0) {
        S.Top = L(clipEdge(S.Top, D.Top, fy));
        D.Top = 0;
        if (y) *y = 0;
    }
}

// DDdrawframe and DDdrawframexy; yfactor null for the plain frame.
void drawFrame(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
               long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled, bool tofront,
               Currency* yfactor) {
    clampZoom(g);
    const Currency zoom = g.world.zoom;
    const Currency fx = usezoom ? zoom : Currency(1);
    Currency fy = fx;
    if (yfactor) {
        if (yfactor->raw == 0) *yfactor = fx;
        fy = *yfactor;
    } else if (framewidth <= 100 && !onScreenWide(g, x, y)) {
        return;
    }
    Frame f = selectFrame(g, rect, x, y, frame, framewidth, unscaled);
    RECT& S = f.S;
    RECT D{L(roundTimes(f.x, fx)), L(roundTimes(f.y, fy)), L(roundTimes(f.x + f.w, fx)),
           L(roundTimes(f.y + S.Bottom, fy))};
    if (clip) {
        if (!hasArea(D) || !intersectrct(D, g.render.screenrect)) return;
        clipToView(g, D, S, fx, fy, &f.x, &f.y);
    }
    const bool stretch = (usezoom && zoom.raw != Currency::kScale) || (fy.raw != fx.raw);
    if (stretch) {
        copyStretch(g.render.backbuffer, D, picture, S, keyed);
    } else {
        Surface& dst = tofront ? g.render.frontsurface : g.render.backbuffer;
        copyFast(dst, static_cast<long>(f.x), static_cast<long>(f.y), picture, S, keyed);
    }
}

// DDblendframe and DDblendprobe; true when blendOr worked.
bool blendFrame(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                long framewidth, bool clip, bool usezoom, long extrawidth, long extraheight) {
    if (framewidth <= 100 && !onScreenWide(g, x, y)) return false;
    Frame f = selectFrame(g, rect, x, y, frame, framewidth, false);
    clampZoom(g);
    const Currency fz = usezoom ? g.world.zoom : Currency(1);
    RECT& S = f.S;
    RECT D{L(f.x), L(f.y), L(f.x + f.w + extrawidth), L(f.y + S.Bottom + extraheight)};
    if (usezoom) {
        D = RECT{L(roundTimes(static_cast<int64_t>(D.Left), fz)),
                 L(roundTimes(static_cast<int64_t>(D.Top), fz)),
                 L(roundTimes(static_cast<int64_t>(D.Right), fz)),
                 L(roundTimes(static_cast<int64_t>(D.Bottom), fz))};
        if (clip && !hasArea(D)) return false;
    }
    if (clip) {
        if (!intersectrct(D, g.render.screenrect)) return false;
        clipToView(g, D, S, fz, fz, nullptr, nullptr);
    }
    if (!picture.set) return false;
    if (blendOr(g.render.backbuffer, D, picture, S)) return true;
    blendOrSlow(g.render.backbuffer, static_cast<long>(roundeven(x)),
                static_cast<long>(roundeven(y)), D.Right - D.Left, D.Bottom - D.Top, picture,
                static_cast<long>(f.w * (static_cast<int64_t>(frame) - 1)), 0);
    return false;
}

void logError(Game& g, std::string_view procedure, const std::exception& e,
              std::string_view extra = {}) {
    if (auto* ge = dynamic_cast<const GameError*>(&e)) {
        WriteLn(g, procedureErrorLine(procedure, *ge, extra));
    } else {
        WriteLn(g, procedureErrorLine(procedure, GameError(kErrOutOfMemory), extra));
    }
}

}  // namespace

// ---- the game's drawing procedures --------------------------------------------------------------

int16_t intersectrct(const RECT& a, const RECT& b) {
    const bool overlap = hasArea(a) && hasArea(b) && a.Left < b.Right && b.Left < a.Right &&
                         a.Top < b.Bottom && b.Top < a.Bottom;
    return vb(overlap);
}

bool DDinit(Game& g) {
    auto& r = g.render;
    try {
        g.world.zoom = 1;
        const int64_t w = g.world.SWidth, h = g.world.SHeight;
        if (w <= 0 || h <= 0) raiseError(kErrInvalidCall);
        r.backbuffer = makeSurface(static_cast<int>(w), static_cast<int>(h));
        r.frontsurface = makeSurface(static_cast<int>(w), static_cast<int>(h));
        r.backrect = RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
        r.presentbuf.assign(r.backbuffer.px.size(), 0);  // no allocation when frames are shown
        setPainting(g, r.paint);
        DDsetfont(g, "Calligraphic 421 BT", 0xFFFFFF);
        setTextTransparent(r.backbuffer, true);
        r.screenrect = RECT{0, 0, static_cast<int32_t>(g.world.viewwidth),
                            static_cast<int32_t>(g.world.viewheight)};
        r.initmessage.clear();
        return true;
    } catch (const std::exception& e) {
        const GameError ge = dynamic_cast<const GameError*>(&e)
                                 ? *dynamic_cast<const GameError*>(&e)
                                 : GameError(kErrOutOfMemory);
        WriteLn(g, procedureErrorLine("DDinit", ge));
        r.initmessage = "DirectDraw konnte nicht initialisiert werden.   Fehler :" +
                        std::to_string(ge.number()) + " " + ge.description();
        return false;
    }
}

void resizeDisplay(Game& g) {
    auto& r = g.render;
    const int64_t w = g.world.SWidth, h = g.world.SHeight;
    if (w <= 0 || h <= 0) return;
    const TextState back = r.backbuffer.text, front = r.frontsurface.text;
    r.backbuffer = makeSurface(static_cast<int>(w), static_cast<int>(h));
    r.backbuffer.text = back;
    r.frontsurface = makeSurface(static_cast<int>(w), static_cast<int>(h));
    r.frontsurface.text = front;
    r.backrect = RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    r.presentbuf.assign(r.backbuffer.px.size(), 0);
    r.heldframe = Surface{};
    r.held = false;
    setPainting(g, r.paint);
    r.screenrect = RECT{0, 0, static_cast<int32_t>(g.world.viewwidth), static_cast<int32_t>(g.world.viewheight)};
}

void DDsetfont(Game& g, std::string_view name, uint32_t colour) {
    setFont(g.render.backbuffer, name, 12, false);
    setTextColor(g.render.backbuffer, colour);
}

int64_t picturePixels(const PictureTables& pt) {
    int64_t n = 0;
    auto add = [&](const auto& surfaces) {
        for (const Surface& s : surfaces) n += int64_t(s.px.size());
    };
    add(pt.pics);
    add(pt.firepics);
    add(pt.weaponpics);
    add(pt.shipsprites);
    add(pt.shipextras);
    add(pt.objpics);
    return n + int64_t(pt.titlepic.px.size()) + int64_t(pt.titleclean.px.size());
}

void DDcreatesurface(Game& g, Surface& picture, std::string_view filename, RECT& rect,
                     uint32_t colorkey, bool /*sysmem*/) {
    const std::string name(filename);
    try {
        // The window stays alive while pictures load.
        guard([&] { modalWait(g, WaitStep::Events); });
        WriteLn(g, "lade : " + name);
        std::filesystem::path file;
        bool found = false;
        try {
            file = gameFile(g, filename);
            std::error_code ec;
            found = std::filesystem::is_regular_file(file, ec);
        } catch (const GameError&) {
        }
        if (!found) {
            WriteLn(g, "Datei existiert nicht :" + name);
            newmessage(g, "Bild fehlt: " + name, false);
        }

        picture = Surface{};
        Surface bmp;
        bool loaded = false;
        try {
            if (file.empty()) raiseError(kErrPathNotFound);
            bmp = loadBitmapSurface(file);
            loaded = true;
        } catch (const std::exception& e) {
            logError(g, "DDcreatesurface", e, name);
        }

        const Currency gr = g.world.grdivi;
        const int64_t tw = std::max<int64_t>(1, roundTimes(static_cast<int64_t>(bmp.w), gr));
        const int64_t th = std::max<int64_t>(1, roundTimes(static_cast<int64_t>(bmp.h), gr));
        // Bounded by side and by area, and all pictures together by the picture budget: a large
        // scale in the settings or a huge picture never asks for gigabytes.
        if (tw > 32768 || th > 32768 || tw * th > kMaxSurfacePixels ||
            picturePixels(g.render.pt) + tw * th > kMaxPicturePixels) {
            newmessage(g, "Zu wenig Speicher f\xfcr das Bild " + name, false);
            raiseError(kErrOutOfMemory, std::to_string(tw) + " x " + std::to_string(th) + " Pixel");
        }
        rect.Right = L(tw);
        rect.Bottom = L(th);
        picture = makeSurface(static_cast<int>(tw), static_cast<int>(th));
        if (loaded) {
            if (gr.raw == Currency::kScale) picture.px = std::move(bmp.px);
            else
                copyStretch(picture, RECT{0, 0, L(tw), L(th)}, bmp, RECT{0, 0, bmp.w, bmp.h},
                            false);
            picture.set = true;
        }
        const uint64_t hi = static_cast<uint64_t>(colorkey) + 657930u;
        setColorKey(picture, colorkey, static_cast<uint32_t>(std::min<uint64_t>(hi, 0xFFFFFFFFu)));
        buildKeyRuns(picture);
    } catch (const std::exception& e) {
        logError(g, "DDcreatesurface", e, name);
        if (!validSurface(picture)) {
            picture = makeSurface(1, 1);
            rect.Right = 1;
            rect.Bottom = 1;
        }
    }
}

void DDfillrect(Surface& s, long left, long top, long right, long bottom, uint32_t pixel) {
    dropOnError([&] { fillRect(s, RECT{L(left), L(top), L(right), L(bottom)}, pixel); });
}

void DDdrawframe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                 long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled,
                 bool tofront) {
    dropOnError([&] {
        drawFrame(g, picture, rect, x, y, frame, framewidth, keyed, clip, usezoom, unscaled,
                  tofront, nullptr);
    });
}

void DDdrawframexy(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                   long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled,
                   bool tofront, Currency& yfactor) {
    dropOnError([&] {
        drawFrame(g, picture, rect, x, y, frame, framewidth, keyed, clip, usezoom, unscaled,
                  tofront, &yfactor);
    });
}

void DDblendframe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool /*keyed*/, bool clip, bool usezoom, long extrawidth,
                  long extraheight) {
    dropOnError([&] {
        blendFrame(g, picture, rect, x, y, frame, framewidth, clip, usezoom, extrawidth,
                   extraheight);
    });
}

namespace {

// The light blend works: full detail, unless the player chose a picture quality (the settings
// keep it), which stays.
void blendWorks(Game& g) {
    if (g.ui.qualitystate < 0) g.world.detail = 0;
}

}  // namespace

void DDblendprobe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool /*keyed*/, bool clip, bool usezoom, long extrawidth,
                  long extraheight) {
    dropOnError([&] {
        if (blendFrame(g, picture, rect, x, y, frame, framewidth, clip, usezoom, extrawidth,
                       extraheight))
            blendWorks(g);
    });
}

void DDblendfront(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool clip) {
    dropOnError([&] {
        Frame f = selectFrame(g, rect, x, y, frame, framewidth, false);
        RECT& S = f.S;
        RECT D{L(f.x), L(f.y), L(f.x + f.w), L(f.y + S.Bottom)};
        if (clip) {
            const int64_t vw = g.world.viewwidth, vh = g.world.viewheight;
            if (D.Bottom > vh) {
                S.Bottom = L(vh - f.y);
                D.Bottom = L(vh - 1);
            }
            if (D.Left < 0) {
                S.Left = L(static_cast<int64_t>(S.Left) - D.Left);
                D.Left = 0;
            }
            if (D.Right > vw) {
                S.Right = L(static_cast<int64_t>(S.Right) + vw - D.Right);
                D.Right = L(vw);
            }
            if (D.Top < 0) {
                S.Top = L(static_cast<int64_t>(S.Top) - D.Top);
                D.Top = 0;
            }
        }
        if (!picture.set) return;
        Surface& front = g.render.frontsurface;
        if (blendOr(front, D, picture, S)) {
            blendWorks(g);
        } else {
            blendOrSlow(front, static_cast<long>(roundeven(x)), static_cast<long>(roundeven(y)),
                        D.Right - D.Left, D.Bottom - D.Top, picture,
                        static_cast<long>(f.w * (static_cast<int64_t>(frame) - 1)), 0);
        }
        present(g, front, false);
    });
}

uint32_t DDgetpixel(const Surface& picture, long x, long y) { return readPixel(picture, x, y); }

void DDflip(Game& g) {
    try {
        g.render.held = false;  // a page shown in between drops a kept frame
        present(g, g.render.backbuffer, true);
    } catch (const std::exception& e) {
        logError(g, "DDflip", e);
    }
}

void flipFrame(Game& g) {
    try {
        // The frame loop clears the view before it draws; the swap needs the view to be the
        // whole back buffer, else the part outside it would show an older frame.
        const Surface& b = g.render.backbuffer;
        const bool whole = g.world.viewwidth >= b.w && g.world.viewheight >= b.h;
        g.render.held = false;  // a frame shown drops a kept one
        present(g, g.render.backbuffer, true, whole);
    } catch (const std::exception& e) {
        logError(g, "DDflip", e);
    }
}

void holdFrame(Game& g) {
    auto& r = g.render;
    r.backblack = false;
    Surface& b = r.backbuffer;
    if (!validSurface(b) || b.ghost) return;
    if (r.heldframe.px.size() != b.px.size()) {
        r.heldframe.px.assign(b.px.size(), 0);
        r.heldframe.runs.reset();
    }
    r.heldframe.w = b.w;
    r.heldframe.h = b.h;
    r.heldframe.set = true;
    r.heldframe.px.swap(b.px);
    r.heldframe.runs.swap(b.runs);
    r.held = true;
}

void showHeldFrame(Game& g) {
    auto& r = g.render;
    r.backblack = false;
    if (!r.held) return;
    r.held = false;
    if (r.heldframe.px.size() != r.backbuffer.px.size()) return;
    r.heldframe.px.swap(r.backbuffer.px);
    r.heldframe.runs.swap(r.backbuffer.runs);
    flipFrame(g);
}

void flipBetween(Game& g) {
    auto& r = g.render;
    Surface& b = r.backbuffer;
    const bool whole = validSurface(b) && !b.ghost && g.world.viewwidth >= b.w &&
                       g.world.viewheight >= b.h;
    if (!whole || identityRamp(r.gammaramp)) {
        const bool held = r.held;
        flipFrame(g);
        r.held = held;
        return;
    }
    // Through the gamma ramp straight to the window, the back buffer left black behind the
    // reading for the next in-between frame: one pass over the frame instead of two. The front
    // surface keeps the last frame of a tick.
    try {
        const size_t n = b.px.size();
        if (r.presentbuf.size() != n) r.presentbuf.assign(n, 0);
        applyGammaClearing(r.gammaramp, b.px.data(), r.presentbuf.data(), n);
        markBlack(b);
        r.backblack = true;
        if (g.platform) g.platform->present(r.presentbuf.data(), b.w, b.h);
    } catch (const std::exception& e) {
        logError(g, "DDflip", e);
    }
}

bool takeBlackBack(Game& g) {
    const bool black = g.render.backblack;
    g.render.backblack = false;
    return black && validSurface(g.render.backbuffer);
}

void presentFront(Game& g) {
    dropOnError([&] { present(g, g.render.frontsurface, false); });
}

void setPainting(Game& g, bool on) {
    g.render.paint = on;
    g.render.backbuffer.runs.reset();
    g.render.backbuffer.ghost = !on;
    g.render.frontsurface.ghost = !on;
}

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
    if (x < 0 || y < 0 || x + w > dst.w || y + h > dst.h) return false;
    if (dst.ghost) return true;
    dst.runs.reset();
    if (keyed && runsFit(src)) {
        copyRuns(dst, x, y, src, s);
        return true;
    }
    LowKey lk{};
    const bool low = lowKeyOf(src, lk);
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
    std::copy(from->runStart.begin() + f0, from->runStart.begin() + f1, k->runStart.begin() + t0);
}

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
    x0 += cutL; sx0 += cutL; ww -= cutL;
    y0 += cutT; sy0 += cutT; hh -= cutT;
    ww = std::min<int64_t>({ww, dst.w - x0, src.w - sx0});
    hh = std::min<int64_t>({hh, dst.h - y0, src.h - sy0});
    if (ww <= 0 || hh <= 0) return;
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
    if (pixel == 0 && markedBlack(s)) return;
    s.runs.reset();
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
    const double yc = static_cast<double>(y) + 0.5;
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
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return;
    const auto& t = s.text;
    const uint32_t pen = rgbPixel(t.textcolor), fill = rgbPixel(t.fillcolor);
    const int64_t lw = std::max(1, t.linewidth);
    const double a = std::min<double>(std::abs(cw), static_cast<double>(x2 - x1)) / 2;
    const double b = std::min<double>(std::abs(ch), static_cast<double>(y2 - y1)) / 2;
    const double ix1 = static_cast<double>(x1 + lw), iy1 = static_cast<double>(y1 + lw);
    const double ix2 = static_cast<double>(x2 - lw), iy2 = static_cast<double>(y2 - lw);
    const double ia = std::max(0.0, a - static_cast<double>(lw));
    const double ib = std::max(0.0, b - static_cast<double>(lw));
    const int64_t top = std::max<int64_t>(0, y1), bottom = std::min<int64_t>(s.h, y2);
    for (int64_t y = top; y < bottom; ++y) {
        int64_t ol, orr, il, ir;
        if (!boxSpan(y, double(x1), double(y1), double(x2), double(y2), a, b, ol, orr)) continue;
        if (boxSpan(y, ix1, iy1, ix2, iy2, ia, ib, il, ir)) {
            il = std::max(il, ol);
            ir = std::min(ir, orr);
            run(s, y, ol, il, pen);
            if (t.fillsolid) run(s, y, il, ir, fill);
            run(s, y, ir, orr, pen);
        } else {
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
    const double c = static_cast<double>(lo + hi) / 2, rr = static_cast<double>(lw) * lw / 4;
    int64_t x = x1, y = y1;
    const int64_t dx = std::abs(int64_t{x2} - x1), dy = -std::abs(int64_t{y2} - y1);
    const int64_t stepx = x1 < x2 ? 1 : -1, stepy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    // Lines far outside the surface are not walked pixel by pixel.
    if (std::max(dx, -dy) > 1 << 20) return;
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

void drawBox(Surface& s, long x1, long y1, long x2, long y2) { shapeBox(s, x1, y1, x2, y2, 0, 0); }

void drawRoundBox(Surface& s, long x1, long y1, long x2, long y2, long cw, long ch) {
    shapeBox(s, x1, y1, x2, y2, cw, ch);
}

}  // namespace korvat
