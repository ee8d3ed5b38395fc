// The gamma ramp: applied to a frame on its way to the window.
#include "render/drawing.h"

#include <algorithm>
#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>

namespace korvat {

// ---- the gamma ramp ------------------------------------------------------------------------------
// Each channel goes through its 8-bit table out = (ramp * 255 + 32767) / 65535. Where the
// processor can look bytes up in tables of 128 (AVX-512 VBMI), sixteen pixels go through the
// three tables at once, at about the speed of a copy; elsewhere pixel by pixel.

namespace {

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

// n pixels copied from src to out, blank (when given) written black alongside, a slice at a
// time. A whole frame's out is written past the caches (it goes to the window, nothing here
// reads it again).
void copyBlanking(const uint32_t* src, uint32_t* out, uint32_t* blank, size_t n) {
    size_t i = 0;
#if defined(__x86_64__)
    if (n >= (size_t{1} << 18)) {
        for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 15) != 0; ++i) {
            out[i] = src[i];
            if (blank) blank[i] = 0;
        }
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 4), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 8), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 12), d);
            if (blank) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(blank + i), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(blank + i + 4), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(blank + i + 8), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(blank + i + 12), zero);
            }
        }
        _mm_sfence();
    }
#endif
    constexpr size_t kSlice = 4096;
    for (; i < n; i += kSlice) {
        const size_t k = std::min(kSlice, n - i);
        std::memcpy(out + i, src + i, k * sizeof(uint32_t));
        if (blank) std::memset(blank + i, 0, k * sizeof(uint32_t));
    }
}

// n pixels through the tables t (identity: all three are), blank as copyBlanking.
void gammaRun(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint8_t (&t)[3][256],
              bool identity, const uint32_t* src, uint32_t* out, uint32_t* blank, size_t n) {
    if (identity) {
        copyBlanking(src, out, blank, n);
        return;
    }
#ifdef KORVAT_GAMMA_VBMI
    if (haveByteLookup()) {
        gammaByteLookup(out, src, n, t, blank);
        return;
    }
#else
    (void)t;
#endif
    constexpr size_t kSlice = 4096;
    for (size_t i = 0; i < n; i += kSlice) {
        const size_t k = std::min(kSlice, n - i);
        applyGammaTables(ramp, src + i, out + i, k);
        if (blank) std::memset(blank + i, 0, k * sizeof(uint32_t));
    }
}

}  // namespace

void gammaFrame(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                uint32_t* out, size_t pitch, int w, int h, uint32_t* blank) {
    if (w <= 0 || h <= 0) return;
    uint8_t t[3][256];
    const bool identity = rampTables(ramp, t);
    const size_t rw = static_cast<size_t>(w);
    if (pitch == rw) {
        gammaRun(ramp, t, identity, src, out, blank, rw * static_cast<size_t>(h));
        return;
    }
    for (size_t y = 0; y < static_cast<size_t>(h); ++y)
        gammaRun(ramp, t, identity, src + y * rw, out + y * pitch, blank ? blank + y * rw : nullptr, rw);
}

bool identityRamp(const std::array<std::array<uint16_t, 256>, 3>& ramp) {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            if ((static_cast<uint32_t>(ramp[c][i]) * 255u + 32767u) / 65535u != static_cast<uint32_t>(i))
                return false;
    return true;
}

}  // namespace korvat
