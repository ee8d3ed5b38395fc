// The drawing layer: surfaces of 32-bit XRGB pixels and the game's frame procedures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/numbers.h"
#include "render/pictures.h"

namespace korvat {

// A rectangle: Left, Top, Right, Bottom; Right and Bottom exclusive.
struct RECT {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// A picture or the back buffer: 32-bit pixels 0x00RRGGBB, row by row.
struct Surface {
    int w = 0;                  // width in pixels
    int h = 0;                  // height in pixels
    std::vector<uint32_t> px;   // w * h pixels
    bool set = false;           // holds a picture (false: never loaded)
};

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
