// The drawing layer: surfaces of 32-bit XRGB pixels and the game's frame procedures.
#pragma once

#include <cstdint>
#include <vector>

namespace korvat {

// A picture or the back buffer: 32-bit pixels 0x00RRGGBB, row by row.
struct Surface {
    int w = 0;                  // width in pixels
    int h = 0;                  // height in pixels
    std::vector<uint32_t> px;   // w * h pixels
};

// Display state of the drawing layer.
struct RenderState {
    Surface backbuffer;  // the composition surface
};

}  // namespace korvat
