// The start-up sequence: from the program folder and the settings through the display, the
// fade-in, the sounds and the pictures to the main menu over the demonstration game.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/audio.h"
#include "context/game.h"
#include "core/readfile.h"
#include "core/errors.h"
#include "core/paths.h"
#include "input/input.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"

#ifndef KORVAT_VERSION_MAJOR
#define KORVAT_VERSION_MAJOR 0
#define KORVAT_VERSION_MINOR 1
#define KORVAT_VERSION_PATCH 0
#endif

namespace korvat {

std::filesystem::path programFolder(const std::string& rootArg, const char* env,
                                    const std::filesystem::path& exeDir) {
    // An installed game keeps its data in share/korvat/data beside the bin folder.
    return findProgramFolder(rootArg, env, exeDir);
}

bool installedFolder(const std::filesystem::path& root, const std::filesystem::path& exeDir) {
    return root == exeDir.parent_path() / "share" / "korvat" / "data";
}

std::string versionLine(std::string_view separator) {
    // Minor version and revision are written together: version 1.0.2 reads "1.02".
    return "Korvat" + std::string(separator) + std::to_string(KORVAT_VERSION_MAJOR) + "." +
           std::to_string(KORVAT_VERSION_MINOR) + std::to_string(KORVAT_VERSION_PATCH);
}

namespace {

// One step of the start-up: an error is logged and start-up goes on with the next step.
template <class F>
void step(Game& g, F&& body) {
    guardProc(body, [&](const GameError& e) {
        WriteLn(g, procedureErrorLine("startup", e, e.detail()));
    });
}

// Waits ms milliseconds on the game's clock; window events that arrive meanwhile are recorded.
void pause(Game& g, int ms) {
    Platform& p = *g.platform;
    const int64_t until = p.ticks() + ms;
    for (int64_t now = p.ticks(); now < until && !g.shell.quit; now = p.ticks()) {
        PlatformEvent ev;
        if (p.waitEvent(ev, int(until - now))) {
            // Clicks wait until the menu is there; keys and the window's close count.
            if (ev.type != PlatformEvent::Click && ev.type != PlatformEvent::MouseMove)
                handleEvent(g, ev);
        }
    }
}

// Shows the start-up logo and the loading dots as they stand on the front surface.
void showFront(Game& g) { presentFront(g); }

}  // namespace

bool startup(Game& g, const Options& o, std::string& error) {
    World& w = g.world;
    // The rooms below reach the main loop and the sector jump through these.
    installSideDoors(g);
    // 1. Defaults.
    w.shipmax = 5;
    w.volume = -1200;
    w.soundmod = 1;
    w.blurmode = 1;
    w.fullscreen = 0;
    g.missions.zoomtarget = 1;
    w.zoom = 1;
    // 3. The log.
    guard([&] { g.log.open(gameFile(g, g.shell.saver ? "\\log.lgt" : "\\log.log")); });
    // A save, the settings or the highscores interrupted by a crash: finished or rolled back
    // before anything reads them (the data check only reports them).
    if (!o.checkData) recoverSaves(g);
    // 4. The settings, then what the command line asks for instead.
    loadsettings(g);
    applyLanguage(g, o.language);
    if (o.modeW > 0 && o.modeH > 0) {
        w.SWidth = o.modeW;
        w.SHeight = o.modeH;
    }
    if (o.windowed) w.fullscreen = 0;
    if (o.fullscreen) w.fullscreen = 1;
    // A screen size the display cannot have falls back to the standard mode.
    if (!screenSizeOk(int(std::clamp<int64_t>(w.SWidth, -1, 1 << 20)), int(std::clamp<int64_t>(w.SHeight, -1, 1 << 20)))) {
        WriteLn(g, "Bildschirmgroesse " + std::to_string(int64_t(w.SWidth)) + "*" +
                       std::to_string(int64_t(w.SHeight)) + " ungueltig, nehme 1024*768");
        w.SWidth = 1024;
        w.SHeight = 768;
    }
    // The drawing scale goes no further than the screen can use (a picture of a 512 x 384 screen
    // filling it) and is above 0: a larger one in the settings would only ask for memory.
    {
        const double most = std::max(1.0, std::min(double(w.SWidth) / 512, double(w.SHeight) / 384));
        const double scale = w.grdivi.toDouble();
        if (!(scale > 0) || scale > most) {
            const double now = scale > 0 ? std::floor(most * 100) / 100 : 1.0;
            char line[120];
            std::snprintf(line, sizeof line, "Zeichenmassstab %.4g begrenzt auf %.4g (Bildschirm %lld*%lld)", scale, now,
                          static_cast<long long>(w.SWidth), static_cast<long long>(w.SHeight));
            WriteLn(g, line);
            w.grdivi = now;
        }
    }
    const bool full = w.fullscreen == 1;
    // 6. The view is the whole screen; the list of sounds loaded.
    w.ScreenWidth = w.SWidth;
    w.ScreenHeight = w.SHeight;
    w.viewwidth = w.SWidth;
    w.viewheight = w.SHeight;
    guard([&] { g.audio.instlog.open(gameFile(g, "\\inst.log")); });
    // 8. Menu mode; the player's name; the menu widgets.
    w.zoom = 1;
    w.mo = kModeMenu;
    g.input.typedtext = "Spieler";
    step(g, [&] { buildWidgets(g); });
    // 9. The display: a full screen or the plain resizable window of the windowed mode.
    if (!g.platform) {
        if (o.headless) {
            g.shell.window = makeHeadlessPlatform(o.fast, int(w.SWidth), int(w.SHeight));
        } else {
            WindowOptions wo;
            wo.width = int(w.SWidth);
            wo.height = int(w.SHeight);
            wo.fullscreen = full;
            wo.presenting = o.renderer == 1   ? Presenting::Software
                            : o.renderer == 2 ? Presenting::Gpu
                                              : Presenting::Decided;
            g.shell.window = makeSdlPlatform(wo, error);
            if (!g.shell.window) {
                WriteLn(g, "Fehler in Procedure startup : " + error);
                return false;
            }
        }
        g.platform = g.shell.window.get();
    }
    // How frames reach the window (nothing without one).
    if (const char* how = g.platform->presentingName(); how && *how) WriteLn(g, std::string("Bildausgabe: ") + how);
    // 10., 11. The drawing surfaces.
    WriteLn(g, "DirectDraw with " + std::to_string(int64_t(w.SWidth)) + "*" +
                   std::to_string(int64_t(w.SHeight)) + "*" +
                   std::to_string(int64_t(w.screencolors)));
    if (!DDinit(g)) {
        error = g.render.initmessage;
        g.platform->messageBox("Korvat", g.render.initmessage);
        return false;
    }
    g.platform->setCaption("Korvat");
    PictureTables& pt = g.render.pt;
    // 12., 13. The start-up logo, shown dark.
    step(g, [&] {
        DDcreatesurface(g, pt.titlepic, "\\logo2b.bmp", pt.titlerect, 0, false);
        SetGamma(g, -95, -95, -95);
        RECT src{0, 0, pt.titlepic.w, pt.titlepic.h};
        RECT dst{0, 0, int32_t(w.SWidth), int32_t(w.SHeight)};
        copyStretch(g.render.frontsurface, dst, pt.titlepic, src, false);
        if (!o.headless) showFront(g);
    });
    // 14. Fade in from dark, one level every 5 ms. A display slower than that skips levels,
    //     so the fade never takes longer than its half second.
    {
        const int64_t start = g.platform->ticks();
        for (int level = -95; level <= 0; ++level) {
            step(g, [&] {
                pause(g, 5);
                const int64_t due = -95 + (g.platform->ticks() - start) / 5;
                if (level < due && level < 0) level = int(std::min<int64_t>(due, 0));
                SetGamma(g, level, level, level);
                if (!o.headless) showFront(g);
            });
        }
    }
    // 15. The light levels start at 0; the sound output.
    g.render.screen.lightred = 0;
    g.render.screen.lightgreen = 0;
    g.render.screen.lightblue = 0;
    if (!o.headless) step(g, [&] { soundopen(g); });
    // 16. Version.
    WriteLn(g, "Laden..");
    WriteLn(g, versionLine(" V."));
    // 17. All pictures, with the loading dots.
    step(g, [&] { loadgraphics(g); });
    showFront(g);
    WriteLn(g, "Grafiken gelade");
    // 18., 19. The sound voices.
    step(g, [&] { soundinit(g); });
    loadsounds(g);
    // 20. The star field, the same in every run.
    step(g, [&] { initStarfield(g); });
    WriteLn(g, "Sterne und Asteroiden verteilt");
    // 21., 22. Main menu mode, the widgets once more now that the pictures are known.
    w.mo = kModeMenu;
    step(g, [&] { buildWidgets(g); });
    w.autoflag = kTrue;
    guard([&] { g.audio.instlog.close(); });
    // 23. The player's slot, the title dissolve, the key layout, the cursor.
    w.owni = 0;
    g.render.screen.blendstep = 1;
    step(g, [&] { initkeylayout(g); });
    g.input.prevcurx = int16_t(roundeven(g.input.curx));
    g.input.prevcury = int16_t(roundeven(g.input.cury));
    if (o.autopilot) w.autopilot = kTrue;
    if (o.smooth >= 0) g.shell.smooth = o.smooth == 1;
    g.net.searchLocal = o.netSearchLocal;
    if (o.tickMs > 0) g.shell.tickms = o.tickMs;
    // 24. The first sector, with the star gate beside the player's ship.
    step(g, [&] { jumptogal(g, "\\objs\\thetest\\"); });
    step(g, [&] {
        const objrec& s = at(w.ships, w.owni);
        objrec& gt = w.gate[0];
        gt.x = s.x - 200;
        gt.y = s.y + 300;
        gt.active = kTrue;
        gt.heading = 5;
    });
    // 25. The star gate leads on to the aliens' world. Every game is laid out from the state as
    //     it stands here; then the demonstration game behind the main menu.
    g.missions.gatepath = "\\objs\\alienwelt\\";
    keepFreshStart(g);
    step(g, [&] { loadgame(g, "movie"); });
    w.mo = kModeMenu;
    // 26. Music; the menu rises out of a dark flash.
    step(g, [&] { musicstep(g); });
    step(g, [&] { lightmake(g, -200, -200, -200); });
    // 28. Nothing to show on the fade-info screen; it brightens the first frames.
    g.shell.infotext = " ";
    g.render.screen.fadephase = 300;
    WriteLn(g, "Startup erfolgreich");
    return true;
}

}  // namespace korvat
