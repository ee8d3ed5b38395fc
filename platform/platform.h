// The platform layer: the only code that talks to SDL and OpenAL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1252.h"

namespace korvat {

struct Game;

// One input or window event, already in the game's terms: key codes are Windows virtual-key
// codes, characters are 8-bit Windows-1252 codes, mouse positions are back-buffer pixels.
struct PlatformEvent {
    enum Type {
        Quit,         // the window was closed: the program ends
        KeyDown,      // key: virtual-key code (auto-repeat sends it again)
        KeyUp,        // key: virtual-key code
        Char,         // ch: one typed character (Windows-1252), Backspace 8, Enter 13, Escape 27
        MouseDown,    // button pressed: x, y; button 1 left, 2 right, 4 middle
        MouseMove,    // x, y; button: the buttons held (1 left + 2 right + 4 middle)
        Click,        // left button released after a press: x, y
        DoubleClick,  // second click of a double click: x, y
        MouseUp,      // a button released: x, y; button: the buttons still held
        PadDown,      // key: a gamepad input (PadInput) went down
        PadUp,        // key: a gamepad input went up
        PadAim,       // x, y: the right stick, -1..1 each (0, 0 when it rests)
        Wheel,        // the mouse wheel turned: button +1 per notch away from the player, -1 towards
    };
    Type type = Quit;
    int key = 0;        // virtual-key code 1..255
    int ch = 0;         // character code 0..255
    double x = 0;       // back-buffer x
    double y = 0;       // back-buffer y
    int button = 0;     // see Type
};

// How frames reach the window.
enum class Presenting {
    Decided,   // by what the display system reports about its renderer
    Software,  // written straight into the window's own pixels (no renderer, no GPU stack)
    Gpu,       // uploaded into a texture that a renderer draws
};

// How the window opens.
struct WindowOptions {
    int width = 1024;        // back-buffer width (the window's logical size)
    int height = 768;        // back-buffer height
    bool fullscreen = false; // desktop full screen; otherwise a resizable window
    Presenting presenting = Presenting::Decided;
};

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
    // Where the next frame of w x h pixels can be written straight on its way to the window:
    // the first pixel (0x00RRGGBB) and, in `pitch`, the pixels from one row to the next. Null
    // when the frame must go through present() (no window, or a window of another size). A
    // target given out is shown with showFrame() before anything else is presented.
    virtual uint32_t* frameTarget(int w, int h, int& pitch) {
        (void)w;
        (void)h;
        pitch = 0;
        return nullptr;
    }
    // Shows the frame written into the frame target.
    virtual void showFrame() {}
    // How frames reach the window: "software", "gpu", or "" without a window.
    virtual const char* presentingName() const { return ""; }

    // Takes the next waiting event without blocking; false when none is waiting.
    virtual bool pollEvent(PlatformEvent& ev) = 0;
    // Waits at most timeoutMs for the next event; false when the time ran out first. The
    // headless clock is advanced by the wait instead when it is a virtual clock.
    virtual bool waitEvent(PlatformEvent& ev, int timeoutMs) = 0;
    // True while the window is minimised.
    virtual bool minimised() { return false; }
    // Sets the window caption.
    virtual void setCaption(std::string_view) {}
    // Shows a message to the player and waits until it is confirmed (headless: stderr).
    virtual void messageBox(std::string_view title, std::string_view text);
    // The window's client size in pixels (headless: the back-buffer size).
    virtual void windowSize(int& w, int& h) { w = 1024; h = 768; }
    // The display's refresh rate in frames a second (0: unknown, or no display).
    virtual int refreshRate() { return 0; }
    // Switches between window and full screen and gives the window the back buffer's new size
    // (a window larger than the desktop is shrunk with its aspect kept). Headless: nothing.
    virtual void setMode(const WindowOptions&) {}
    // The desktop's size in pixels; false when there is no display (headless).
    virtual bool desktopSize(int& w, int& h) {
        w = h = 0;
        return false;
    }
    // False for a back end that no player can type on (headless): nothing waits for a key there.
    virtual bool interactive() const { return true; }
};

// --- platform/sdl_platform.cpp ---
// A message in a window of its own, before the game has one (a start that cannot go on);
// on standard error when no window can be shown. Title and text in the game's 8-bit text.
void showStartError(std::string_view title, std::string_view text);
// Opens the game window. Returns nothing and fills `error` when no window can be opened.
std::unique_ptr<Platform> makeSdlPlatform(const WindowOptions& opt, std::string& error);
// --- platform/headless.cpp ---
// The back end without a window. `fast`: a virtual clock that every wait advances at once, so
// ticks follow each other without pacing; otherwise the real clock and real waits.
std::unique_ptr<Platform> makeHeadlessPlatform(bool fast, int width = 1024, int height = 768);

// --- platform/launcher_sdl.cpp ---
// One display mode of the screen.
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;  // colour depth
};
// The display's modes in the order the display system lists them (each size and depth once).
// Empty, with the reason in error, when there is no display.
std::vector<DisplayMode> listDisplayModes(std::string& error);

// The gamepad's inputs, as SDL's game-controller layer names them: the buttons in SDL's order,
// then the two triggers. The left stick moves the d-pad's four directions; the right stick is
// the aim (PadAim).
enum PadInput : int {
    kPadA = 0,
    kPadB = 1,
    kPadX = 2,
    kPadY = 3,
    kPadBack = 4,
    kPadGuide = 5,
    kPadStart = 6,
    kPadLeftStick = 7,
    kPadRightStick = 8,
    kPadLeftShoulder = 9,
    kPadRightShoulder = 10,
    kPadUp = 11,
    kPadDown = 12,
    kPadLeft = 13,
    kPadRight = 14,
    kPadLeftTrigger = 15,
    kPadRightTrigger = 16,
    kPadInputs = 17,
};

// --- platform/keys.cpp ---
// The Windows virtual-key codes the game names; letters are 65.. ('A'..), digits 48.. ('0'..),
// the function keys kVkF1 + 0..11.
enum VirtualKey : int {
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkA = 65,
    kVkD = 68,
    kVkS = 83,
    kVkF1 = 112,
    kVkF2 = 113,
    kVkF3 = 114,
    kVkF4 = 115,
    kVkF5 = 116,
    kVkF6 = 117,
    kVkF9 = 120,
};
// The Windows virtual-key code of an SDL key code, 0 for keys the game does not know.
int virtualKey(int sdlKeycode);
// (utf8ToCp1252 and cp1252ToUtf8: core/cp1252.h.)

// --- platform/platform.cpp ---
// Where the back buffer lies inside a window of winW x winH: scaled with its aspect kept and
// centred, with black bars on the two free sides.
struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;
};
Letterbox letterbox(int winW, int winH, int bufW, int bufH);
// Maps a window pixel to a back-buffer pixel through the letterbox; points on the bars are
// clamped to the nearest edge of the picture.
void windowToBuffer(int winX, int winY, int winW, int winH, int bufW, int bufH, double& bx,
                    double& by);

}  // namespace korvat
