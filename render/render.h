// Rendering: the drawing layer, the picture tables, the world frame, the HUD, screen effects
// and overlays.
#pragma once

#include <string_view>

#include "render/draw.h"

namespace korvat {

struct Game;

// One world frame: backgrounds, world, effects, HUD, overlays and menus.
void Draw(Game& g);
// Adds a coloured light flash through the gamma ramp.
void lightmake(Game& g, int r, int gr, int b);
// The light decay of every frame: each level falls to a tenth, then SetGamma.
void lightdecay(Game& g);
// Sets the gamma ramp from the original ramp shifted by the three levels (percent).
void SetGamma(Game& g, int red, int green, int blue);
// One step of the fade-info screen.
void fadeinfo(Game& g, std::string_view info);
// The highscore screen of mode 4.
void gameoverdraw2(Game& g);
// The ship type overview.
void shipsubrsicht(Game& g);
// One step of the title dissolve.
void nextblend(Game& g);
// Shows a message on the upper (oben true) or the main message line.
void newmessage(Game& g, std::string_view msgs, bool oben);

}  // namespace korvat
