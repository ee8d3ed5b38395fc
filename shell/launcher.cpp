// The launcher: a small window in which the player picks a display mode, the window mode, and
// starts or quits. It is drawn with the game's own drawing layer.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/texts.h"
#include "core/errors.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"

namespace korvat {

namespace {

// Shows a small dialog before the game and stores what the player chose there. runLauncher reads
// the settings, opens a window and passes its events to a Launcher, which changes its own state
// and is painted anew from that state after each event. Only a start writes anything:
// applyLauncherChoice then puts the mode and the window choice into the settings file, while
// quitting leaves the file alone. The settings must be loaded before the first picture, since the
// mode text and the first state of the tick box come from them.
constexpr int kW = 460;  // size of the launcher's picture
constexpr int kH = 400;
constexpr int kRowH = 20;       // height of one row of the mode list
// The list opens upwards from the mode box: 12 rows of 20 pixels put its top at 265 - 240 = 25,
// still inside the picture. From 14 rows on it would stick out at the top.
constexpr int kMaxRows = 12;    // rows shown at once when the list is open

// These rectangles serve both for drawing and for hit tests, so moving one moves the control and
// its click area together.
const RECT kLogo{80, 10, 380, 235};
const RECT kCombo{20, 265, 440, 289};
const RECT kCheck{20, 300, 36, 316};
const RECT kStart{20, 340, 220, 380};
const RECT kQuit{240, 340, 440, 380};

const uint32_t kGreen = rgb(0, 255, 50);
const uint32_t kDim = rgb(0, 130, 40);
const uint32_t kFrame = rgb(0, 160, 40);

// Left and top belong to the rectangle, right and bottom do not, so rectangles that share an edge
// never both claim a point.
bool inside(const RECT& r, double x, double y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

std::string modeText(const DisplayMode& m) {
    return std::to_string(m.width) + "*" + std::to_string(m.height) + "*" + std::to_string(m.bits);
}

// The dialog's state with its drawing and event handling. It keeps a reference to the game, which
// must outlive it.
struct Launcher {
    Launcher(Game& game, std::vector<DisplayMode> list) : g(game), modes(std::move(list)) {}
    Game& g;
    std::vector<DisplayMode> modes;
    Surface s = makeSurface(kW, kH);
    Surface logo;
    int selected = -1;    // chosen mode, -1 none
    bool windowed = false;
    bool open = false;    // the mode list is dropped down
    int first = 0;        // first mode shown in the open list
    // Lies outside every control, so nothing is lit up before the first mouse event.
    double mx = -1, my = -1;
    // Remembered between events, because the key that goes with it arrives as an event of its own.
    bool alt = false;

    int rows() const { return std::min<int>(kMaxRows, int(modes.size())); }
    RECT listRect() const {
        return RECT{kCombo.Left, kCombo.Top - rows() * kRowH, kCombo.Right, kCombo.Top};
    }
    // The mode under a point of the open list, -1 none.
    int rowAt(double x, double y) const {
        const RECT l = listRect();
        if (!inside(l, x, y)) return -1;
        // Example: with the list's top at 25 and first = 5, a point at y = 70 gives (70 - 25) / 20
        // = 2.25, cut to row 2, so mode 7.
        const int i = first + int((y - l.Top) / kRowH);
        return i < int(modes.size()) ? i : -1;
    }
    // Scrolls just far enough to show the chosen mode. With 12 rows, first = 0 and mode 15 chosen,
    // first becomes 15 - 12 + 1 = 4 and the list shows modes 4 to 15. As selected is a valid
    // index, first + rows() never passes the end of the modes, which draw relies on.
    void keepVisible() {
        if (selected < 0) return;
        if (selected < first) first = selected;
        if (selected >= first + rows()) first = selected - rows() + 1;
    }

    // Takes the index of the caption's letter to underline, or -1 for none.
    void button(const RECT& r, const std::string& caption, int underline) {
        const bool hot = inside(r, mx, my);
        setFillMode(s, true);
        setFillColor(s, hot ? rgb(0, 60, 15) : rgb(0, 25, 5));
        setTextColor(s, hot ? kGreen : kFrame);
        setLineWidth(s, hot ? 2 : 1);
        drawRoundBox(s, r.Left, r.Top, r.Right, r.Bottom, 12, 12);
        setFillMode(s, false);
        int tw = 0, th = 0;
        textSize(g, s, caption, tw, th);
        const long tx = r.Left + (r.Right - r.Left - tw) / 2, ty = r.Top + (r.Bottom - r.Top - th) / 2;
        // Set again after the box, so the caption has the same green whether or not the mouse is
        // over the button.
        setTextColor(s, kGreen);
        drawText(g, s, tx, ty, caption);
        if (underline >= 0) {
            int ax = 0, bx = 0, hh = 0;
            // The letter's place comes from measuring the caption up to it and including it: for
            // "Beenden" and 1, the line runs from the width of "B" to the width of "Be".
            textSize(g, s, caption.substr(0, size_t(underline)), ax, hh);
            textSize(g, s, caption.substr(0, size_t(underline) + 1), bx, hh);
            setLineWidth(s, 1);
            drawLine(s, tx + ax, ty + th - 2, tx + bx, ty + th - 2);
        }
    }

    // Paints the whole picture from the current state and keeps nothing from the last one. Later
    // parts cover earlier ones, so the open list has to come last.
    void draw() {
        fillRect(s, RECT{0, 0, kW, kH}, 0);
        setFont(s, "Arial", 12, false);
        setTextTransparent(s, true);
        // The dialog also works without its logo; a surface of width 0 is left out.
        if (logo.w > 0) copyStretch(s, kLogo, logo, RECT{0, 0, logo.w, logo.h}, false);
        setTextColor(s, kDim);
        drawText(g, s, 20, 243, tr("Bildschirmmodus"));
        // The mode box.
        setFillMode(s, false);
        setLineWidth(s, 1);
        setTextColor(s, inside(kCombo, mx, my) ? kGreen : kFrame);
        drawBox(s, kCombo.Left, kCombo.Top, kCombo.Right, kCombo.Bottom);
        drawText(g, s, kCombo.Right - 18, kCombo.Top + 3, open ? "^" : "v");
        // Until a mode is picked, the box shows the stored one, which need not be in the list.
        if (selected >= 0) {
            setTextColor(s, kGreen);
            drawText(g, s, kCombo.Left + 6, kCombo.Top + 3, modeText(modes[size_t(selected)]));
        } else {
            setTextColor(s, kDim);
            drawText(g, s, kCombo.Left + 6, kCombo.Top + 3, storedModeText(g));
        }
        // "Fenstermodus".
        setTextColor(s, inside(kCheck, mx, my) ? kGreen : kFrame);
        drawBox(s, kCheck.Left, kCheck.Top, kCheck.Right, kCheck.Bottom);
        if (windowed) fillRect(s, RECT{kCheck.Left + 4, kCheck.Top + 4, kCheck.Right - 4, kCheck.Bottom - 4}, rgbPixel(kGreen));
        setTextColor(s, kGreen);
        drawText(g, s, kCheck.Right + 8, kCheck.Top - 1, tr("Fenstermodus"));
        button(kStart, tr("Korvat Starten"), -1);
        // Alt+E ends it in either language; the German caption shows its E.
        button(kQuit, tr("Beenden"), language() == Language::German ? 1 : -1);
        // The open list lies over the picture.
        if (open && !modes.empty()) {
            const RECT l = listRect();
            fillRect(s, l, rgbPixel(rgb(0, 20, 5)));
            setTextColor(s, kFrame);
            drawBox(s, l.Left, l.Top, l.Right, l.Bottom + 1);
            const int hot = rowAt(mx, my);
            for (int r = 0; r < rows(); ++r) {
                const int i = first + r;
                const long y = l.Top + r * kRowH;
                // The chosen row keeps its brighter colour even with the mouse over it.
                if (i == selected || i == hot)
                    fillRect(s, RECT{l.Left + 1, int32_t(y + 1), l.Right - 1, int32_t(y + kRowH)},
                             rgbPixel(i == selected ? rgb(0, 90, 25) : rgb(0, 50, 12)));
                setTextColor(s, kGreen);
                drawText(g, s, l.Left + 6, y + 2, modeText(modes[size_t(i)]));
            }
        }
    }

    // Handles one event; returns the launcher's result when it ends.
    bool handle(const PlatformEvent& ev, LauncherResult& result) {
        // True ends the dialog, and result is set only then. The caller paints again after each
        // event, so nothing is drawn here.
        switch (ev.type) {
            case PlatformEvent::Quit:
                result = LauncherResult::Quit;
                return true;
            case PlatformEvent::MouseMove:
            case PlatformEvent::MouseDown:
                mx = ev.x;
                my = ev.y;
                break;
            case PlatformEvent::Click:
                mx = ev.x;
                my = ev.y;
                // While the list is open a click belongs to it alone: it picks a mode or just
                // closes the list. A button at that point is not pressed.
                if (open) {
                    const int i = rowAt(ev.x, ev.y);
                    if (i >= 0) selected = i;
                    open = false;
                    if (i >= 0 || !inside(kCombo, ev.x, ev.y)) break;
                    break;
                }
                // With no modes known the list stays shut, and the stored mode can still be
                // started.
                if (inside(kCombo, ev.x, ev.y) && !modes.empty()) {
                    open = true;
                    keepVisible();
                } else if (inside(kCheck, ev.x, ev.y) ||
                           (ev.y >= kCheck.Top && ev.y < kCheck.Bottom && ev.x < 160)) {
                    // The whole strip left of x = 160 at the height of the box counts, so a click
                    // on the caption beside it works as well.
                    windowed = !windowed;
                } else if (inside(kStart, ev.x, ev.y)) {
                    result = LauncherResult::Start;
                    return true;
                } else if (inside(kQuit, ev.x, ev.y)) {
                    result = LauncherResult::Quit;
                    return true;
                }
                break;
            case PlatformEvent::KeyDown:
                if (ev.key == 18) alt = true;
                if (ev.key == kVkEscape) {
                    // With the list open, Escape only closes it; a second press quits. The branch
                    // for key 13 below follows the same pattern for starting.
                    if (!open) {
                        result = LauncherResult::Quit;
                        return true;
                    }
                    open = false;
                } else if (ev.key == 13) {
                    if (!open) {
                        result = LauncherResult::Start;
                        return true;
                    }
                    open = false;
                } else if (ev.key == 38 && !modes.empty()) {
                    // From no choice (-1) or the first mode this gives 0, so the choice stops at
                    // the top and does not wrap. It also works while the list is shut.
                    selected = selected <= 0 ? 0 : selected - 1;
                    keepVisible();
                } else if (ev.key == 40 && !modes.empty()) {
                    // From -1 this gives 0, the first mode; at the last mode it stays there.
                    selected = std::min<int>(selected + 1, int(modes.size()) - 1);
                    keepVisible();
                } else if (ev.key == 69 && alt) {  // Alt+E: "B&eenden"
                    result = LauncherResult::Quit;
                    return true;
                }
                break;
            case PlatformEvent::KeyUp:
                if (ev.key == 18) alt = false;
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

// Without haveMode the three numbers are ignored and the stored mode stays as it is.
void applyLauncherChoice(Game& g, bool haveMode, int width, int height, int bits, bool windowed) {
    World& w = g.world;
    // Loading before saving keeps the settings that the launcher does not offer.
    loadsettings(g);
    if (haveMode) {
        guard([&] {
            w.SWidth = width;
            w.SHeight = height;
            w.screencolors = bits;
        });
    }
    w.fullscreen = windowed ? 0 : 1;
    savesettings(g);
}

// Reads the size from the world, so the settings have to be loaded first. The ending tells whether
// the size comes from a settings file or is the default; the colour depth is not shown.
std::string storedModeText(const Game& g) {
    const World& w = g.world;
    std::error_code ec;
    const bool stored = std::filesystem::is_regular_file(gameFile(g, "\\conf.dat"), ec);
    return std::to_string(int64_t(w.SWidth)) + "*" + std::to_string(int64_t(w.SHeight)) +
           (stored ? tr(" (wie zuletzt)") : tr(" (Standard)"));
}

// The command line goes before the stored setting. With neither option and no settings file the
// box is unticked, whatever the world holds.
bool launcherWindowTicked(const Game& g, bool cliWindowed, bool cliFullscreen) {
    if (cliWindowed) return true;
    if (cliFullscreen) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(gameFile(g, "\\conf.dat"), ec) && g.world.fullscreen == 0;
}

// Returns NoWindow if no window could be opened; in that case nothing has been saved.
LauncherResult runLauncher(Game& g, bool cliWindowed, bool cliFullscreen) {
    std::string error;
    Launcher l{g, listDisplayModes(error)};
    // The stored mode is shown until the player picks another.
    loadsettings(g);
    // Only the starting state of the box: the player can still change it, and a start saves what
    // it shows then, even if it came from the command line.
    l.windowed = launcherWindowTicked(g, cliWindowed, cliFullscreen);
    guard([&] { l.logo = loadBitmapSurface(gameFile(g, "\\logo2b.bmp")); });
    WindowOptions wo;
    wo.width = kW;
    wo.height = kH;
    // A dialog drawn again only when something changes: the window's own pixels serve, without
    // starting a graphics card's stack for it.
    wo.presenting = Presenting::Software;
    std::unique_ptr<Platform> p = makeSdlPlatform(wo, error);
    if (!p) return LauncherResult::NoWindow;
    p->setCaption("Korvat -Velmora-");
    // Stays in force when a stop signal leaves the loop without handle having decided anything.
    LauncherResult result = LauncherResult::Quit;
    bool done = false;
    bool dirty = true;
    while (!done) {
        // A stop signal quits as the window's close does.
        if (stopSignal() != 0) break;
        if (dirty) {
            l.draw();
            p->present(l.s.px.data(), l.s.w, l.s.h);
            dirty = false;
        }
        PlatformEvent ev;
        // The wait is limited so that the loop comes round to the stop signal even when no event
        // arrives.
        if (!p->waitEvent(ev, 250)) continue;
        done = l.handle(ev, result);
        // Set for every event, mouse moves included, since the lit-up control may have changed.
        dirty = true;
    }
    if (result == LauncherResult::Start) {
        const bool have = l.selected >= 0;
        // With no mode picked, modes must not be indexed with -1; the empty DisplayMode only fills
        // the arguments, which are then ignored.
        const DisplayMode m = have ? l.modes[size_t(l.selected)] : DisplayMode{};
        applyLauncherChoice(g, have, m.width, m.height, m.bits, l.windowed);
    }
    return result;
}

}  // namespace korvat
