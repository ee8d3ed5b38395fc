// Surfaces and rectangles of the drawing layer.
#pragma once

#include <cstdint>
#include <vector>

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

}  // namespace korvat
