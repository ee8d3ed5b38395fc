// Rendering: the drawing layer (render/draw.h), the picture tables (render/pictures.h), and the
// screen's own effects: light flashes through the gamma ramp, the message lines, screenshots,
// and sprites and glows drawn at world positions. Sits on audio/ (a message may ring).
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "context/game.h"
#include "render/draw.h"
#include "render/pictures.h"

namespace korvat {

// A packed colour red + 256 * green + 65536 * blue.
constexpr uint32_t rgb(int64_t r, int64_t gr, int64_t b) {
    return static_cast<uint32_t>((r & 0xFF) | ((gr & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// --- render/effects.cpp ---
// Adds a coloured light flash through the gamma ramp.
void lightmake(Game& g, int r, int gr, int b);
// The light decay of every frame: each level falls to a tenth, then SetGamma.
void lightdecay(Game& g);
// Sets the gamma ramp from the original ramp shifted by the three levels (percent).
void SetGamma(Game& g, int red, int green, int blue);
// The file the next screenshot goes to: the smallest n with no "n.bmp" in the folder.
std::filesystem::path nextScreenshotFile(const std::filesystem::path& folder);
// Writes the front surface into the next free numbered file of "/screenshots/".
void shotscreen(Game& g);

// --- render/messages.cpp ---
// Shows a message on the upper (oben true) or the main message line.
void newmessage(Game& g, std::string_view msgs, bool oben);
// A message the player must see wherever they are: the top line in flight, the top of the page
// on the menus' pages (a file that could not be written, the folder the run writes into).
void tellPlayer(Game& g, std::string_view german);
// True while the line shows no message (nothing yet, or blanks after one ran out).
bool messageFree(const Game& g, bool oben);
// Advance the centre and the top message line by one frame.
void infmsgverw(Game& g);
void infmsgverw2(Game& g);

// --- render/panels.cpp ---
// The menu pages are laid out on a page of 1024 x 768 (or of the screen, when that is smaller);
// a larger screen shows the page centred and enlarged by `s`.
struct PageView {
    double s = 1;       // enlargement
    double ox = 0;      // screen position of the page's top-left corner
    double oy = 0;
    int64_t w = 1024;   // page size in layout pixels
    int64_t h = 768;
};
PageView pageView(const Game& g);
// Point size of the widget captions.
double captionSize(const Game& g);
// A dark translucent backing behind a widget or a text (screen pixels, right and bottom exclusive);
// backings that overlap in one frame join into one of even darkness.
void backing(Game& g, long x1, long y1, long x2, long y2);

// The layout record (RenderState::shown): a panel or picture laid over the frame, a text drawn
// (its box the letters' ink in the rendered bitmap at x, y). Nothing while the record is off.
void noteShown(Game& g, ShownThing::Kind kind, long x1, long y1, long x2, long y2, std::string_view what);
void noteTextShown(Game& g, long x, long y, const TextBitmap& bm, std::string_view text);

// A page point's screen position.
inline long pageX(const PageView& v, double x) { return long(std::lround(v.ox + v.s * x)); }
inline long pageY(const PageView& v, double y) { return long(std::lround(v.oy + v.s * y)); }
// Darkens a rectangle to a dark translucent backing (a quarter of the light, tinted green).
void shadeRect(Surface& s, RECT r);
// As shadeRect, leaving out what the `ndone` backings already shaded this frame cover.
void shadeRectOnce(Surface& s, RECT r, const RECT* done, int ndone);
// A keyed picture (source rectangle s) stretched onto d, clipped; each channel shifted right by
// `dimshift` (0: full brightness).
void drawPictureScaled(Surface& dst, RECT d, const Surface& src, RECT s, int dimshift);

// --- render/sprites.cpp ---
// A keyed, clipped sprite (zoomed with the world when `zoomed`).
void drawSprite(Game& g, Surface& pic, RECT& rect, double x, double y, long frame,
                long framewidth, bool zoomed);
// An OR-blended, clipped light, enlarged by extrawidth x extraheight.
void drawGlow(Game& g, Surface& pic, RECT& rect, double x, double y, long frame, long framewidth,
              bool zoomed, long extrawidth = 0, long extraheight = 0);
// A colour divided channel by channel, each rounded (the dimmer layers of bolts and beams).
uint32_t dimmed(const rgbcolor& c, double div);
// A line of the given width and colour.
void drawWideLine(Surface& s, int width, uint32_t colour, double x1, double y1, double x2,
                  double y2);

}  // namespace korvat
