// Rendering: the drawing layer, the picture tables, the world frame, the HUD, screen effects
// and overlays.
#pragma once

#include <filesystem>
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

// --- world_draw.cpp ---
// A keyed, clipped sprite (zoomed with the world when `zoomed`).
void drawSprite(Game& g, Surface& pic, RECT& rect, double x, double y, long frame,
                long framewidth, bool zoomed);
// An OR-blended, clipped light, enlarged by extrawidth x extraheight.
void drawGlow(Game& g, Surface& pic, RECT& rect, double x, double y, long frame, long framewidth,
              bool zoomed, long extrawidth = 0, long extraheight = 0);
// A packed colour red + 256 * green + 65536 * blue.
constexpr uint32_t rgb(int64_t r, int64_t gr, int64_t b) {
    return static_cast<uint32_t>((r & 0xFF) | ((gr & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The three layers of the star field, each a scattering of stars that drifts with the camera.
void drawStarfield(Game& g);
// The status bars of one ship (shield and hull) with its shield level.
void drawshipstate(Game& g, int s);
// The phaser beam of ship p towards ship q, with its hit probes.
void phaserbeam(Game& g, int p, int q);

// --- hud.cpp ---
// Advance the centre and the top message line by one frame.
void infmsgverw(Game& g);
void infmsgverw2(Game& g);
// The information panel: credits, score, weapon bar, friendly ships, warp and energy.
void infdraw(Game& g);
// One radar dot per ship, missile and bonus item.
void radardraw(Game& g);
// The scanner sweep with its corner marks.
void radarscan(Game& g);

// --- effects.cpp ---
// Writes the front surface into the next free numbered file of "/screenshots/".
void shotscreen(Game& g);
// The file the next screenshot goes to: the smallest n with no "n.bmp" in the folder.
std::filesystem::path nextScreenshotFile(const std::filesystem::path& folder);

// --- overlay.cpp ---
// The overlays at the end of every frame: title, menus, game over, loading, letterbox.
void drawOverlays(Game& g);

// --- graphics.cpp ---
// Appends one sector picture (a game path such as "\objs\thetest\planet.bmp") to objpics,
// recording its name in objpicnames; returns 0.
int loadobjsur(Game& g, std::string_view filename);

}  // namespace korvat
