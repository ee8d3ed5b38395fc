// Screen-wide effects: light flashes and fades through the gamma ramp, the fade-info screen,
// the highscore screen and the screenshots.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/log.h"
#include "render/render.h"
#include "shell/game.h"

namespace korvat {

namespace {

int16_t limitLevel(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -95, 255));
}

// num / den rounded to the nearest whole number, halves to even (den > 0).
int64_t divRoundEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

}  // namespace

void lightmake(Game& g, int r, int gr, int b) {
    ScreenState& s = g.render.screen;
    s.lightred = limitLevel(int64_t{s.lightred} + r);
    s.lightgreen = limitLevel(int64_t{s.lightgreen} + gr);
    s.lightblue = limitLevel(int64_t{s.lightblue} + b);
}

void lightdecay(Game& g) {
    ScreenState& s = g.render.screen;
    if (s.fadephase != 0) return;
    for (int16_t* v : {&s.lightred, &s.lightgreen, &s.lightblue})
        if (*v != 0) *v = static_cast<int16_t>(divRoundEven(*v, 10));
    SetGamma(g, s.lightred, s.lightgreen, s.lightblue);
}

void SetGamma(Game& g, int red, int green, int blue) {
    ScreenState& s = g.render.screen;
    s.lightred = limitLevel(s.lightred);
    s.lightgreen = limitLevel(s.lightgreen);
    s.lightblue = limitLevel(s.lightblue);
    const int levels[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        const int64_t v = levels[c];
        for (int i = 0; i < 256; ++i) {
            const int64_t a = g.render.gammaorig[c][i];
            int64_t out = a;
            if (v < 0)
                out = divRoundEven(a * (100 - std::abs(v)), 100);
            else if (v > 0)
                out = divRoundEven(6553500 - (65535 - a) * (100 - v), 100);
            g.render.gammaramp[c][i] = static_cast<uint16_t>(std::clamp<int64_t>(out, 0, 65535));
        }
    }
}

std::filesystem::path nextScreenshotFile(const std::filesystem::path& folder) {
    std::error_code ec;
    for (long n = 1; n < 10000000; ++n) {
        std::filesystem::path p = folder / (std::to_string(n) + ".bmp");
        if (!std::filesystem::exists(p, ec) && !ec) return p;
    }
    return {};
}

void shotscreen(Game& g) {
    // Any failure just loses this screenshot.
    std::error_code ec;
    const std::filesystem::path folder = gameFile(g, "\\screenshots");
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return;
    const std::filesystem::path file = nextScreenshotFile(folder);
    if (file.empty()) return;
    writeScreenshotBmp(g.render.frontsurface, file);
}

namespace {

// Waits ms milliseconds of the game's clock, letting window events run.
void waitMs(Game& g, int64_t ms) {
    if (!g.platform) return;
    const int64_t end = g.platform->ticks() + ms;
    PlatformEvent ev;
    for (int64_t now = g.platform->ticks(); now < end && !g.shell.quit;
         now = g.platform->ticks())
        if (g.platform->waitEvent(ev, static_cast<int>(end - now))) handleEvent(g, ev);
}

bool anyKeyDown(const Game& g) {
    for (uint8_t k : g.shell.keystate)
        if (k == 1) return true;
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

// The blocking part of the fade-info screen: caption, picture or text page between two fades.
void fadeScreen(Game& g, int16_t& p) {
    World& w = g.world;
    ScreenState& s = g.render.screen;
    Surface& bb = g.render.backbuffer;
    Surface& front = g.render.frontsurface;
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
            drawText(g, bb, x, y, s.fademode + " ");
            drawText(g, front, x, y, s.fademode + "  ");
        });
    } else {
        bool exists = false;
        fadeStep(g, [&] {
            std::error_code ec;
            exists = std::filesystem::is_regular_file(gameFile(g, s.fadefile), ec);
        });
        if (!exists) {
            const std::string line = "datei nicht gefunden:" + s.fadefile;
            newmessage(g, line, false);
            WriteLn(g, line);
        }
        if (picture) {
            Surface pic;
            RECT rect;
            fadeStep(g, [&] { DDcreatesurface(g, pic, s.fadefile, rect, 0, true); });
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
                    std::ifstream in(gameFile(g, s.fadefile), std::ios::binary);
                    std::string line;
                    for (int n = 1; std::getline(in, line); ++n) {
                        if (!line.empty() && line.back() == '\r') line.pop_back();
                        drawText(g, bb, 50, 30 * n + 50, line);
                        drawText(g, front, 50, 30 * n + 50, line);
                    }
                }
                const char* prompt = "[Bitte Taste dr\xfc" "cken]";
                const int64_t px = roundeven(double(w.SWidth) / 2 - 150);
                drawText(g, bb, px, w.SHeight - 50, prompt);
                drawText(g, front, px, w.SHeight - 50, prompt);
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
    if (text && g.platform && g.platform->interactive()) {
        // Until a key is pressed (a window that closes ends the wait too).
        PlatformEvent ev;
        const int64_t limit = g.platform ? g.platform->ticks() + 600000 : 0;
        while (g.platform && !anyKeyDown(g) && !g.shell.quit && g.platform->ticks() < limit)
            if (g.platform->waitEvent(ev, 100)) handleEvent(g, ev);
    } else {
        // A picture page, or a text page where nobody can press a key: shown for three seconds.
        fadeStep(g, [&] { waitMs(g, 3000); });
    }
    w.scriptrun = kTrue;
    g.missions.waitticks = 0;
    fadeStep(g, [&] { scriptWaitCheck(g); });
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

void gameoverdraw2(Game& g) {
    MissionState& m = g.missions;
    ScreenState& ss = g.render.screen;
    Surface& bb = g.render.backbuffer;
    guard([&] { showTypedName(g); });
    ss.hiddenfontsize = 8;
    setFont(bb, "Arial", ss.hiddenfontsize, true);
    setTextColor(bb, rgb(1, 120, 30));
    for (int i = 0; i <= 9; ++i) {
        guard([&] {
            const long x = m.scorerowx[static_cast<size_t>(i)];
            const long y = m.scorerowy[static_cast<size_t>(i)];
            const std::string& name = m.scorenames[static_cast<size_t>(i)];
            const std::string value = m.scorevalues[static_cast<size_t>(i)] + " ";
            const std::string rank = std::to_string(i + 1) + ". ";
            if (i != m.newrank) {
                drawText(g, bb, x, y, rank + name);
                drawText(g, bb, x + 250, y, value);
                return;
            }
            setFont(bb, "Arial", 14, true);
            setTextColor(bb, rgb(10, 200, 70));
            drawText(g, bb, x - 20, y, rank + name + (m.blinkcount <= 20 ? "I" : ""));
            drawText(g, bb, x + 380, y, value);
            setFont(bb, "Arial", ss.hiddenfontsize, true);
            setTextColor(bb, rgb(1, 120, 30));
        });
    }
}

}  // namespace korvat
