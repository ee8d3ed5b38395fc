// The display's own modes for the launcher, as SDL lists them.
#include <SDL.h>

#include "platform/platform.h"

namespace korvat {

std::vector<DisplayMode> listDisplayModes(std::string& error) {
    std::vector<DisplayMode> modes;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return modes;
    }
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        DisplayMode d{m.w, m.h, int(SDL_BITSPERPIXEL(m.format))};
        // The same size and depth at another refresh rate is listed once.
        bool seen = false;
        for (const DisplayMode& o : modes) seen = seen || (o.width == d.width && o.height == d.height && o.bits == d.bits);
        if (!seen) modes.push_back(d);
    }
    if (modes.empty()) error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

}  // namespace korvat
