// State of the drawing layer: the back buffer and the visible page, the gamma ramp, the picture
// tables, the screen's messages and effects, and the text cache. Written by render/ and frame/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "context/screen_state.h"
#include "context/surface.h"
#include "platform/text.h"

namespace korvat {

// The picture tables: every picture of the game with its companion rectangle, and the names
// they are loaded from.
struct PictureTables {
    std::array<Surface, 51> pics;          // the program folder's pictures, names in picnames
    std::array<RECT, 51> picrects;
    std::array<Surface, 11> firepics;      // muzzle fire and the loading bar lights
    std::array<RECT, 11> firerects;
    std::array<Surface, 11> weaponpics;    // the weapon bar pictures of "\weapons"
    std::array<RECT, 11> weaponrects;
    std::array<Surface, 21> shipsprites;   // sprite strip of each ship type (60 headings of 100)
    std::array<RECT, 21> spriterects;
    std::array<Surface, 21> shipextras;    // bonus item pictures of each ship type
    std::array<RECT, 21> extrarects;
    std::vector<Surface> objpics;          // the sector's object pictures, 1..objpiccount
    std::vector<RECT> objrects;
    std::vector<std::string> objpicnames;  // game paths of objpics ("\objs\thetest\planet.bmp")
    int objpiccount = 0;
    Surface titlepic;                      // the title picture
    RECT titlerect;
    Surface titleclean;                    // clean copy of the title for the dissolve
    RECT titlecleanrect;
    RECT titlesecondrect;                  // the second rectangle of the title reload
    int loadbarx = 0;                      // x of the next loading progress dot
};

// What the beam weapons drew in a tick's frame, kept for the frames drawn before the next tick
// (in-between frames, another player's own view): those frames cannot fire the weapons again,
// so they draw the marks again, moved with the ship that fired them.
struct BeamMark {
    enum Kind : uint8_t { Glow, Bolt, Line };
    Kind kind = Glow;
    uint8_t pic = 0;         // the fire picture of a glow or a bolt
    bool zoomed = false;     // a bolt's light follows the world's zoom
    int width = 1;           // a line's width
    uint32_t colour = 0;     // a line's colour
    long frame = 1, framewidth = 20;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // screen points of the tick's frame
};
struct BeamSpan {
    int ship = 0;                 // the ship that fired
    int64_t ox = 0, oy = 0;       // its screen place in the tick's frame
    size_t first = 0, end = 0;    // its marks
};
struct BeamTrace {
    static constexpr size_t kMaxMarks = 16384;
    std::vector<BeamSpan> spans;
    std::vector<BeamMark> marks;
    bool open = false;  // a ship's beams are being drawn: their marks are kept
    // Another player's own view is drawn from the marks: beams off the rules view's screen are
    // kept too (without being drawn there), so that the own view shows them.
    bool keepoff = false;
};

// What a frame showed, for the layout checks: each text with the box its letters cover, each
// panel and picture laid over the frame, in the order drawn. Kept only while `on`.
struct ShownThing {
    enum Kind : uint8_t { Text, Panel, Picture };
    Kind kind = Text;
    RECT r{};           // screen pixels, right and bottom exclusive
    std::string what;   // the text, or what the panel or picture is
};
struct ShownLog {
    bool on = false;
    int world = 0;      // above 0: the labels drawn at ships in the world, not kept
    std::vector<ShownThing> things;
};

// Display state of the drawing layer.
struct RenderState {
    Surface backbuffer;   // the composition surface, SWidth x SHeight
    Surface frontsurface; // the visible page: what the last DDflip showed, plus what was drawn on it
    RECT screenrect;      // (0, 0, viewwidth, viewheight): clip rectangle of the frame procedures
    RECT backrect;        // (0, 0, width, height) of the back buffer at DDinit
    // The gamma ramp applied when a frame is presented: per channel, 256 entries of 0..65535.
    std::array<std::array<uint16_t, 256>, 3> gammaramp = identityRamp();
    std::array<std::array<uint16_t, 256>, 3> gammaorig = identityRamp();
    PictureTables pt;     // the picture tables
    ScreenState screen;   // messages, HUD counters, light levels, title dissolve, letterbox

    std::vector<uint32_t> presentbuf;  // the frame as handed to the window, gamma applied
    std::unique_ptr<FontRenderer> fonts;  // opened on the first text
    TextBitmap textline;                  // the line being drawn, put together from its letters
    Surface heldframe;        // a tick's frame waiting for its moment (smooth motion), when held
    bool held = false;
    bool tween = false;       // an in-between frame is being drawn: it leaves the world alone
    bool backblack = false;   // an in-between frame left the back buffer black (takeBlackBack)
    bool paint = true;        // frames are painted (false: a headless run between its pictures)
    BeamTrace beams;          // the beams of the last tick's frame
    std::string initmessage;  // after a failed DDinit: the text of the message shown to the player
    ShownLog shown;           // what the frames showed, while the layout checks ask for it

    static std::array<std::array<uint16_t, 256>, 3> identityRamp() {
        std::array<std::array<uint16_t, 256>, 3> r{};
        for (auto& ch : r)
            for (int i = 0; i < 256; ++i) ch[i] = static_cast<uint16_t>(i * 257);
        return r;
    }
};

}  // namespace korvat
