// What the drawing files of render/ share: the surface checks, the row loops the primitives
// and frame procedures are built on, and the presenting helpers. Not for other rooms.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "render/draw.h"

namespace korvat {

inline bool hasArea(const RECT& r) { return r.Right > r.Left && r.Bottom > r.Top; }

inline bool validSurface(const Surface& s) {
    return s.w > 0 && s.h > 0 && s.px.size() == static_cast<size_t>(s.w) * static_cast<size_t>(s.h);
}

inline bool insideSurface(const Surface& s, const RECT& r) {
    return hasArea(r) && r.Left >= 0 && r.Top >= 0 && r.Right <= s.w && r.Bottom <= s.h;
}

// ---- render/rows.cpp: row loops ------------------------------------------------------------------

// True for pixels outside the key range 0 .. hi when every channel of hi is at most 127:
// adding 127 - hi to the low seven bits of a channel sets its top bit exactly when the channel
// is above hi; a channel of 128 or more has its top bit set already.
struct LowKey {
    uint32_t add;  // per channel 127 - hi
    bool drawn(uint32_t v) const { return ((((v & 0x7F7F7Fu) + add) | v) & 0x808080u) != 0; }
};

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

void rowKeyedLow(uint32_t* d, const uint32_t* s, int n, LowKey k);
void rowKeyedRange(uint32_t* d, const uint32_t* s, int n, RangeKey k);
void rowOr(uint32_t* d, const uint32_t* s, int n);
bool lowKeyOf(const Surface& src, LowKey& k);
// The picture's runs were made for its pixels and its key range.
bool runsFit(const Surface& src);
// The mark of a surface whose every pixel is 0: runs of the key 0..0 without one opaque run
// (what its runs would be, so a keyed copy from it stays right). The passes that blank a whole
// buffer set it; it goes with the first pixel written, as any runs do.
void markBlack(Surface& s);
bool markedBlack(const Surface& s);
// Keyed copy of source rectangle s (inside src) to (x, y) (inside dst) through the runs.
void copyRuns(Surface& dst, int64_t x, int64_t y, const Surface& src, const RECT& s);
// Fills n pixels with one value, four at a time.
void fillRow(uint32_t* d, size_t n, uint32_t pixel);
// Nearest-pixel stretch of s onto d (both checked), row by row through a column map.
enum class Mode { Copy, Keyed, Or };
void stretchRows(Surface& dst, const RECT& d, const Surface& src, const RECT& s, Mode mode);

// ---- render/gamma.cpp ----------------------------------------------------------------------------

// applyGamma from src into out, and blank black in the same pass (blank may be src; out is
// apart from both).
void gammaBlanking(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                   uint32_t* out, uint32_t* blank, size_t n);
bool identityRamp(const std::array<std::array<uint16_t, 256>, 3>& ramp);
// A frame of w x h pixels from src through the ramp into out, whose rows lie `pitch` pixels
// apart (the window's memory); blank, when given, is left black in the same pass (it may be
// src).
void gammaFrame(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                uint32_t* out, size_t pitch, int w, int h, uint32_t* blank);

// ---- render/present.cpp --------------------------------------------------------------------------

// Shows a surface: through the gamma ramp to the window. With keep, the surface also becomes
// the front surface: copied, or with swap its pixels change places with the front surface's
// (the caller draws the surface afresh before showing it again).
void present(Game& g, Surface& s, bool keep, bool swap = false);

// ---- render/frames.cpp ---------------------------------------------------------------------------

// Runs one drawing; whatever fails drops it.
template <class F>
void dropOnError(F&& body) {
    try {
        body();
    } catch (const std::exception&) {
    }
}

void logError(Game& g, std::string_view procedure, const std::exception& e,
              std::string_view extra = {});

}  // namespace korvat
