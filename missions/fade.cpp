// The fade-info screen of the story pages: the screen fades to black, shows a caption, a
// picture or a text page, and fades back; the script's waits are checked again meanwhile.
#include <fstream>
#include <sstream>

#include "core/texts.h"
#include "core/readfile.h"
#include "input/input.h"
#include "missions/missions.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "render/render.h"

namespace korvat {

namespace {

// Waits ms milliseconds of the game's clock, letting window events run.
void waitMs(Game& g, int64_t ms) {
    if (!g.platform) return;
    const int64_t end = g.platform->ticks() + ms;
    for (int64_t now = g.platform->ticks(); now < end && !g.shell.quit;
         now = g.platform->ticks())
        modalWait(g, WaitStep::Events, static_cast<int>(end - now));
}

// Whether a story page waits for a key: only with somebody at the window, and not in a replay
// being watched (its pages turn by themselves).
bool keyTurnsPage(const Game& g) {
    return g.platform && g.platform->interactive() && !g.replay.playing;
}

bool anyKeyDown(const Game& g) {
    for (uint8_t k : g.input.keystate)
        if (k == 1) return true;
    for (uint8_t k : g.input.padstate)
        if (k) return true;
    return false;
}

// Shows the front surface through the current gamma ramp.
void showFront(Game& g) {
    if (g.platform) presentFront(g);
}

// Runs one statement of the fade-info screen; a failure is logged and the screen goes on.
template <class F>
void fadeStep(Game& g, F&& statement) {
    try {
        statement();
    } catch (const GameError& e) {
        WriteLn(g, std::to_string(e.number()) + " " + e.description() + " (fadeinfo)");
    }
}

// The screen size of this machine while a page is shown: on another player's machine of a game
// for several the page fills that player's own screen, not the first player's. The rules' sizes
// come back for the script's wait check and when the page is over.
class PageScreen {
public:
    explicit PageScreen(Game& g)
        : w_(g.world), own_(g.shell.view), keep_{w_.SWidth, w_.SHeight, w_.viewwidth, w_.viewheight} {
        local(true);
    }
    ~PageScreen() { local(false); }
    void local(bool on) {
        if (own_.slot <= 0) return;
        w_.SWidth = on ? Integer(own_.width) : keep_[0];
        w_.SHeight = on ? Integer(own_.height) : keep_[1];
        w_.viewwidth = on ? Integer(own_.width) : keep_[2];
        w_.viewheight = on ? Integer(own_.height) : keep_[3];
    }

private:
    World& w_;
    const OwnView& own_;
    const Integer keep_[4];
};

// The blocking part of the fade-info screen: caption, picture or text page between two fades.
void fadeScreen(Game& g, int16_t& p) {
    World& w = g.world;
    ScreenState& s = g.render.screen;
    Surface& bb = g.render.backbuffer;
    Surface& front = g.render.frontsurface;
    PageScreen screen(g);
    const int64_t vw = w.viewwidth, vh = w.viewheight;
    fadeStep(g, [&] {
        DDfillrect(front, 0, 0, vw, vh, 0);
        DDfillrect(bb, 0, 0, vw, vh, 0);
    });
    const bool picture = s.fademode == "grafik";
    const bool text = s.fademode == "text";
    if (!picture && !text) {
        fadeStep(g, [&] {
            const int64_t x = roundeven(double(vw) / 2 - 5.0 * double(s.fademode.size()));
            const int64_t y = roundeven(double(vh) / 2 - 10);
            setFont(bb, "Arial", 12, false);
            setFont(front, "Arial", 12, false);
            setTextColor(bb, rgb(225, 225, 255));
            setTextColor(front, rgb(255, 255, 255));
            const std::string caption(trContent(s.fademode));
            drawText(g, bb, x, y, caption + " ");
            drawText(g, front, x, y, caption + "  ");
        });
    } else {
        bool exists = false;
        std::string file = s.fadefile;
        fadeStep(g, [&] {
            std::error_code ec;
            exists = std::filesystem::is_regular_file(gameFile(g, s.fadefile), ec);
            // A picture with lettering has its own in the player's language, where there is one.
            if (exists && picture) file = localizedPicture(g, s.fadefile);
        });
        if (!exists) {
            const std::string line = tr("datei nicht gefunden:") + s.fadefile;
            newmessage(g, line, false);
            WriteLn(g, line);
        }
        if (picture) {
            Surface pic;
            RECT rect;
            fadeStep(g, [&] { DDcreatesurface(g, pic, file, rect, 0, true); });
            fadeStep(g, [&] {
                DDfillrect(front, 0, 0, vw, vh, 0);
                DDfillrect(bb, 0, 0, vw, vh, 0);
                const double W = rect.Right, H = rect.Bottom;
                DDdrawframe(g, pic, rect, roundeven(double(w.SWidth) / 2 - W / 2),
                            roundeven(double(w.SHeight) / 2 - H / 2), 1, rect.Right, true, true,
                            true, false, false);
                DDflip(g);
            });
        } else {
            fadeStep(g, [&] {
                for (Surface* sf : {&bb, &front}) {
                    setFont(*sf, "Arial", 24, false);
                    setTextColor(*sf, rgb(100, 180, 255));
                }
                if (exists) {
                    std::istringstream in;
                    guard([&] { in.str(readWholeFile(gameFile(g, s.fadefile), kMaxTextFile)); });
                    std::string line;
                    for (int n = 1; std::getline(in, line); ++n) {
                        if (!line.empty() && line.back() == '\r') line.pop_back();
                        const std::string_view shown = trContent(line);
                        drawText(g, bb, 50, 30 * n + 50, shown);
                        drawText(g, front, 50, 30 * n + 50, shown);
                    }
                }
                if (keyTurnsPage(g)) {
                    const char* prompt = tr("[Bitte Taste dr\xfc" "cken]");
                    const int64_t px = roundeven(double(w.SWidth) / 2 - 150);
                    drawText(g, bb, px, w.SHeight - 50, prompt);
                    drawText(g, front, px, w.SHeight - 50, prompt);
                }
                DDflip(g);
                for (Surface* sf : {&bb, &front}) setFont(*sf, "Arial", 12, false);
            });
        }
    }
    // Fade in over two seconds.
    for (int i = 0; i < 100; ++i) {
        ++p;
        fadeStep(g, [&] { waitMs(g, 20); });
        SetGamma(g, p - 200, p - 200, p - 200);
        showFront(g);
    }
    if (text && keyTurnsPage(g)) {
        // Until a key is pressed (a window that closes, or the end of a game for several, ends
        // the wait too; a game for several turns its pages as the shell's door says).
        const int64_t shown = g.platform->ticks();
        const int64_t limit = shown + 600000;
        while (!g.shell.quit && g.net.ended.empty() && g.platform->ticks() < limit) {
            const bool key = anyKeyDown(g);
            if (g.doors.pageTurns ? g.doors.pageTurns(g, key, g.platform->ticks() - shown) : key) break;
            modalWait(g, WaitStep::Events, 100);
        }
        // The key that turned the page is used up: it does not also act in the game.
        forgetkeypresses(g);
    } else {
        // A picture page, or a text page where nobody can press a key: shown for three seconds.
        fadeStep(g, [&] { waitMs(g, 3000); });
    }
    screen.local(false);
    w.scriptrun = kTrue;
    g.missions.waitticks = 0;
    fadeStep(g, [&] { scriptWaitCheck(g); });
    screen.local(true);
    // Fade out in half a second.
    for (int i = 0; i < 100; ++i) {
        ++p;
        fadeStep(g, [&] { waitMs(g, 5); });
        SetGamma(g, 200 - p, 200 - p, 200 - p);
        showFront(g);
    }
    p = 301;
}

}  // namespace

void fadeinfo(Game& g, std::string_view) {
    int16_t& p = g.render.screen.fadephase;
    if (p == 0) return;
    p = static_cast<int16_t>(p + 5);
    if (p < 100) SetGamma(g, -p, -p, -p);
    if (p > 99 && p < 301) fadeScreen(g, p);
    if (p > 299 && p < 401) SetGamma(g, p - 400, p - 400, p - 400);
    if (p > 400) p = 0;
}

}  // namespace korvat
