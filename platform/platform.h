// The platform layer: the only code that talks to SDL and OpenAL.
#pragma once

#include <cstdint>
#include <string>

namespace korvat {

struct Game;

// Window, events, clock and presenting. The SDL back end opens a real window; the headless
// back end has no window and no sound device and runs the very same loop.
class Platform {
public:
    virtual ~Platform() = default;

    // Milliseconds since some fixed start.
    virtual int64_t ticks() = 0;
    // Shows a frame of w x h pixels (0x00RRGGBB, gamma already applied), scaled to the window
    // with its aspect kept. Headless: nothing.
    virtual void present(const uint32_t* xrgb, int w, int h) = 0;
};

}  // namespace korvat
