// The drawing layer: surfaces of 32-bit XRGB pixels and the game's frame procedures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/numbers.h"
#include "render/pictures.h"
#include "render/surface.h"

namespace korvat {

// Display state of the drawing layer.
struct RenderState {
    Surface backbuffer;   // the composition surface, SWidth x SHeight
    RECT screenrect;      // (0, 0, viewwidth, viewheight): clip rectangle of the frame procedures
    // The gamma ramp applied when a frame is presented: per channel, 256 entries of 0..65535.
    std::array<std::array<uint16_t, 256>, 3> gammaramp = identityRamp();
    std::array<std::array<uint16_t, 256>, 3> gammaorig = identityRamp();
    PictureTables pt;     // the picture tables

    static std::array<std::array<uint16_t, 256>, 3> identityRamp() {
        std::array<std::array<uint16_t, 256>, 3> r{};
        for (auto& ch : r)
            for (int i = 0; i < 256; ++i) ch[i] = static_cast<uint16_t>(i * 257);
        return r;
    }
};

}  // namespace korvat

#include <filesystem>

namespace korvat {

// Writes the surface as a 24-bit bitmap file; false when the file cannot be written.
bool writeScreenshotBmp(const Surface& s, const std::filesystem::path& file);

}  // namespace korvat
