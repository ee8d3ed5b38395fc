// The drawing layer: surfaces of 32-bit XRGB pixels and the game's frame procedures. Part of
// render/, which sits on audio/ and the context; the tools use the primitives without a Game.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/numbers.h"
#include "platform/text.h"
#include "render/pictures.h"
#include "context/screen_state.h"
#include "context/surface.h"

namespace korvat {

struct Game;

// ---- render/frames.cpp: the game's drawing procedures -----------------------------------------
// Flags are the game's Booleans as C++ truth values. None of them reports an error: a drawing
// that cannot be done is dropped.

// Opens the display: zoom 1, back buffer and front surface SWidth x SHeight, the back buffer's
// font "Calligraphic 421 BT" 12 in white with transparent text, screenrect. On failure logs the
// error, fills initmessage and returns false; the caller shows the message and ends the game.
bool DDinit(Game& g);
// The screen size changed (SWidth x SHeight, the view viewwidth x viewheight): the back buffer
// and front surface are made anew at that size, black, with their text settings kept; a kept
// frame is dropped.
void resizeDisplay(Game& g);
// Sets the back buffer's font to `name` at size 12 and its text colour.
void DDsetfont(Game& g, std::string_view name, uint32_t colour);
// The pixels of all pictures the game holds (held within kMaxPicturePixels).
struct PictureTables;
int64_t picturePixels(const PictureTables& pt);
// Loads a bitmap file (a game path such as "\pics\ship.bmp") into `picture`, scaled by grdivi;
// rect.Right and rect.Bottom become its size; colour key range colorkey .. colorkey + (10,10,10).
// A missing or broken file is logged and leaves a blank 1 x 1 picture that draws nothing.
void DDcreatesurface(Game& g, Surface& picture, std::string_view filename, RECT& rect,
                     uint32_t colorkey, bool sysmem);
// Fills a rectangle of a surface with a raw pixel value.
void DDfillrect(Surface& s, long left, long top, long right, long bottom, uint32_t pixel);
// Draws frame `frame` (1-based) of width `framewidth` of a picture with its top-left corner at
// (x, y), with the on-screen test, clipping, zoom and grdivi.
void DDdrawframe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                 long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled,
                 bool tofront);
// As DDdrawframe with its own vertical scale; yfactor 0 becomes the horizontal factor.
void DDdrawframexy(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                   long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled,
                   bool tofront, Currency& yfactor);
// OR-blends a frame onto the back buffer, enlarged by extrawidth x extraheight pixels.
void DDblendframe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool keyed, bool clip, bool usezoom, long extrawidth,
                  long extraheight);
// DDblendframe that also sets detail to 0 when the blend worked.
void DDblendprobe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool keyed, bool clip, bool usezoom, long extrawidth,
                  long extraheight);
// OR-blends a frame onto the front surface (loading screens) and shows the front surface.
void DDblendfront(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool clip);
// The raw pixel of a picture (0 outside it).
uint32_t DDgetpixel(const Surface& picture, long x, long y);
// -1 when the two rectangles share at least one pixel, else 0.
int16_t intersectrct(const RECT& a, const RECT& b);

// ---- render/present.cpp: showing frames -------------------------------------------------------

// Shows the back buffer: it becomes the front surface, and goes through the gamma ramp to the
// window.
void DDflip(Game& g);
// DDflip for the frame loop: the back buffer's pixels become the front surface's without a
// copy, and the back buffer is left with an older frame (the loop clears it before it draws).
// Copies as DDflip does when the view is not the whole back buffer. Drops a kept frame.
void flipFrame(Game& g);
// Keeps the back buffer's frame for later (smooth motion: a tick's frame waits while the
// in-between frames are shown); the back buffer is left with an older frame.
void holdFrame(Game& g);
// Shows the kept frame (as flipFrame) and lets it go; nothing when none is kept.
void showHeldFrame(Game& g);
// flipFrame for an in-between frame: a kept frame stays kept (any other frame shown drops it).
// Through an active gamma ramp the frame goes to the window straight from the back buffer,
// which is left black (see takeBlackBack); the front surface keeps the frame shown before.
void flipBetween(Game& g);
// True when nothing has touched the back buffer since an in-between frame left it black; the
// question clears the answer (whoever asks draws next).
bool takeBlackBack(Game& g);
// Shows the front surface as it stands (loading screens drawn straight onto it).
void presentFront(Game& g);
// Frames are painted, or (off) only decided: every drawing procedure runs and makes its
// decisions, and what the game's rules make a frame do to the world happens as always, but no
// pixel of the back buffer or the visible page is written and nothing is shown. A headless run
// paints only the frames whose picture it keeps.
void setPainting(Game& g, bool on);

// ---- render/gamma.cpp ----------------------------------------------------------------------

// The gamma ramp applied to n pixels from src into out (they may be the same): each channel
// through its 8-bit table (ramp * 255 + 32767) / 65535. True when it ran at about the speed of a
// copy (the identity, or sixteen pixels at a time through byte look-ups of the processor), false
// when it went pixel by pixel.
bool applyGamma(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                uint32_t* out, size_t n);
// applyGamma into out (apart from src), leaving src black behind the reading.
void applyGammaClearing(const std::array<std::array<uint16_t, 256>, 3>& ramp, uint32_t* src,
                        uint32_t* out, size_t n);
// The same through the three tables, pixel by pixel.
void applyGammaTables(const std::array<std::array<uint16_t, 256>, 3>& ramp, const uint32_t* src,
                      uint32_t* out, size_t n);

// ---- render/draw.cpp: primitives on surfaces -------------------------------------------------

// A blank surface of w x h black pixels.
Surface makeSurface(int w, int h);
// The pixel value (0x00RRGGBB) of a packed colour red + 256 * green + 65536 * blue.
constexpr uint32_t rgbPixel(uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// Unscaled copy of source rectangle s to (x, y); keyed leaves out pixels in the key range.
// Dropped (false) unless both rectangles lie wholly inside their surfaces.
bool copyFast(Surface& dst, long x, long y, const Surface& src, RECT s, bool keyed);
// Nearest-pixel copy of source rectangle s onto destination rectangle d.
bool copyStretch(Surface& dst, RECT d, const Surface& src, RECT s, bool keyed);
// Each destination pixel of d becomes itself OR the source pixel, stretched from s.
bool blendOr(Surface& dst, RECT d, const Surface& src, RECT s);
// Unscaled OR of w x h pixels from (sx, sy) to (x, y), clipped to both surfaces.
void blendOrSlow(Surface& dst, long x, long y, long w, long h, const Surface& src, long sx,
                 long sy);
// Fills the part of r inside the surface.
void fillRect(Surface& s, RECT r, uint32_t pixel);
// Makes the opaque runs of a loaded picture under its key range (keyed copies then skip its
// transparent pixels unread).
void buildKeyRuns(Surface& s);
// A row of a picture with runs written over: its first n pixels became black (keyed), or the
// whole row became the source's row again. Pictures whose runs cannot follow lose them.
void blankRunsRow(Surface& s, int64_t y, int64_t n);
void copyRunsRow(Surface& dst, const Surface& src, int64_t y);
// Source colour key range of a picture (raw pixel values).
void setColorKey(Surface& s, uint32_t low, uint32_t high);
// Text, line and box state.
void setFont(Surface& s, std::string_view name, double size, bool bold);
void setTextColor(Surface& s, uint32_t rgb);
void setTextTransparent(Surface& s, bool on);
void setLineWidth(Surface& s, int pixels);
void setFillMode(Surface& s, bool solid);
void setFillColor(Surface& s, uint32_t rgb);
// A line from (x1, y1) towards (x2, y2) (the end point left out) in the text colour.
void drawLine(Surface& s, long x1, long y1, long x2, long y2);
// A rectangle x1..x2-1, y1..y2-1: outline in the text colour, filled per fill mode.
void drawBox(Surface& s, long x1, long y1, long x2, long y2);
// A rectangle with rounded corners (corner ellipse cw x ch).
void drawRoundBox(Surface& s, long x1, long y1, long x2, long y2, long cw, long ch);
// Pixel reads are bracketed by these; our surfaces are always readable.
inline void lockSurface(Surface&, const RECT&) {}
inline void unlockSurface(Surface&, const RECT&) {}
// The raw pixel at (x, y); 0 outside the surface.
uint32_t readPixel(const Surface& s, long x, long y);

// ---- render/text.cpp ------------------------------------------------------------------------

// Text (8-bit Windows-1252) with its top-left corner at (x, y) in the surface's font and text
// colour; rendered strings are kept for the next frames.
void drawText(Game& g, Surface& s, long x, long y, std::string_view text);
// Width and height in pixels of a text in the surface's font (0, 0 without a font).
void textSize(Game& g, const Surface& s, std::string_view text, int& w, int& h);

// ---- render/bmp.cpp -------------------------------------------------------------------------

// Reads an uncompressed 8-, 24- or 32-bit bitmap file. Raises error 53 when the file is missing
// and error 5 when it is not a bitmap we can read.
Surface loadBitmapSurface(const std::filesystem::path& file);

// Writes the surface as a 24-bit bitmap file; false when the file cannot be written.
bool writeScreenshotBmp(const Surface& s, const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace korvat
