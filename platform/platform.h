// The platform layer: the only code that talks to SDL and OpenAL.
#pragma once

namespace korvat {

// Window, events, clock and presenting; a real (SDL) and a headless back end.
class Platform {
public:
    virtual ~Platform() = default;
};

}  // namespace korvat
