// Surfaces and rectangles of the drawing layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvat {

// A rectangle: Left, Top, Right, Bottom; Right and Bottom exclusive.
struct RECT {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

// Text, line and box state of a surface. Colours are packed red + 256 * green + 65536 * blue.
struct TextState {
    std::string fontname = "Arial";  // font for drawText ("Arial" or any other name)
    double fontsize = 12;            // points at 96 dpi
    bool bold = false;               // bold face
    uint32_t textcolor = 0;          // colour of text, lines and box outlines
    bool transparent = false;        // text drawn without a background box
    uint32_t backcolor = 0;          // colour of the background box of opaque text
    int linewidth = 1;               // pen width of lines and outlines
    bool fillsolid = false;          // boxes are filled
    uint32_t fillcolor = 0;          // colour that fills boxes
};

// The opaque pixels of a keyed picture as runs, row by row: a keyed copy copies the runs and
// never reads the transparent pixels. Made for the key range it was made under.
struct KeyRuns {
    uint32_t keylo = 0;                // the key range of the runs
    uint32_t keyhi = 0;
    std::vector<uint32_t> rowStart;    // h + 1 entries: row y's runs are rowStart[y] .. rowStart[y+1]
    std::vector<int32_t> runStart;     // first pixel of each run
    std::vector<int32_t> runEnd;       // one past its last pixel
};

// A picture or the back buffer: 32-bit pixels 0x00RRGGBB, row by row.
struct Surface {
    int w = 0;                  // width in pixels
    int h = 0;                  // height in pixels
    std::vector<uint32_t> px;   // w * h pixels
    bool set = false;           // holds a picture (false: never loaded, or its file was missing)
    uint32_t keylo = 0;         // source colour key range: a pixel whose every channel lies
    uint32_t keyhi = 0x0A0A0A;  // between those of keylo and keyhi is left out of keyed copies
    TextState text;             // font, colours and pen for text, lines and boxes
    // A frame nobody sees: the drawing procedures make every decision as usual (what is on
    // screen, whether a copy fits) but write no pixels. Set on the back buffer and the visible
    // page by `setPainting`.
    bool ghost = false;
    // The opaque runs of a loaded picture (none for pictures drawn on); a buffer left black by
    // the pass that shows a frame carries empty runs as that mark. Whoever writes pixels of a
    // surface that has runs drops them (`runs.reset()`).
    std::shared_ptr<KeyRuns> runs;
};

}  // namespace korvat
