// Sprites and lights at world positions, and the wide lines of beams.
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

void drawSprite(Game& g, Surface& pic, RECT& rect, double x, double y, long frame,
                long framewidth, bool zoomed) {
    DDdrawframe(g, pic, rect, x, y, frame, framewidth, true, true, zoomed, false, false);
}

void drawGlow(Game& g, Surface& pic, RECT& rect, double x, double y, long frame, long framewidth,
              bool zoomed, long extrawidth, long extraheight) {
    DDblendframe(g, pic, rect, x, y, frame, framewidth, false, true, zoomed, extrawidth,
                 extraheight);
}

uint32_t dimmed(const rgbcolor& c, double div) {
    // A div below 1 can push a channel past 255, and rgb keeps just the low 8 bits: 200 / 0.5 =
    // 400 comes out as 144.
    return rgb(roundeven(double(c.r) / div), roundeven(double(c.g) / div),
               roundeven(double(c.b) / div));
}

void drawWideLine(Surface& s, int width, uint32_t colour, double x1, double y1, double x2,
                  double y2) {
    // drawLine gets neither width nor colour as an argument, so both are set on the surface first.
    // Nothing here puts the old values back, so they stay on s after the call.
    setLineWidth(s, width);
    setTextColor(s, colour);
    drawLine(s, roundeven(x1), roundeven(y1), roundeven(x2), roundeven(y2));
}

}  // namespace korvat
