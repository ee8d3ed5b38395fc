// The start-up sequence: from the program folder and the settings to the first tick.
#include <string>

#include "core/errors.h"
#include "shell/game.h"

namespace korvat {

std::filesystem::path programFolder(const std::string& rootArg, const char* env,
                                    const std::filesystem::path& exeDir) {
    if (!rootArg.empty()) return rootArg;
    if (env && *env) return env;
    return exeDir / "data";
}

namespace {

// One step of the start-up: an error is logged and start-up goes on with the next step.
template <class F>
void step(Game& g, F&& body) {
    guardProc(body, [&](const GameError& e) {
        WriteLn(g, procedureErrorLine("startup", e, e.detail()));
    });
}

}  // namespace

bool startup(Game& g, const Options& o, std::string& error) {
    World& w = g.world;
    // 1. Defaults.
    w.shipmax = 5;
    w.volume = -1200;
    w.soundmod = 1;
    w.blurmode = 1;
    w.fullscreen = 0;
    w.zoom = 1;
    // 3. The log.
    guard([&] { g.log.open(gameFile(g, "\\log.log")); });
    // 4. The settings, then what the command line asks for instead.
    loadsettings(g);
    if (o.modeW > 0 && o.modeH > 0) {
        w.SWidth = o.modeW;
        w.SHeight = o.modeH;
    }
    if (o.windowed) w.fullscreen = 0;
    if (o.fullscreen) w.fullscreen = 1;
    // A screen size the display cannot have falls back to the standard mode.
    if (w.SWidth < 320 || w.SWidth > 8192 || w.SHeight < 200 || w.SHeight > 8192) {
        WriteLn(g, "Bildschirmgroesse " + std::to_string(int64_t(w.SWidth)) + "*" +
                       std::to_string(int64_t(w.SHeight)) + " ungueltig, nehme 1024*768");
        w.SWidth = 1024;
        w.SHeight = 768;
    }
    // 6. The view is the whole screen.
    w.ScreenWidth = w.SWidth;
    w.ScreenHeight = w.SHeight;
    w.viewwidth = w.SWidth;
    w.viewheight = w.SHeight;
    // 8. Menu mode; the player's name.
    w.zoom = 1;
    w.mo = 1;
    g.input.typedtext = "Player one";
    // 9. The display.
    if (!g.platform) {
        if (o.headless) {
            g.shell.window = makeHeadlessPlatform(o.fast, int(w.SWidth), int(w.SHeight));
        } else {
            WindowOptions wo;
            wo.width = int(w.SWidth);
            wo.height = int(w.SHeight);
            wo.fullscreen = w.fullscreen == 1;
            g.shell.window = makeSdlPlatform(wo, error);
            if (!g.shell.window) {
                WriteLn(g, "Fehler in Procedure startup : " + error);
                return false;
            }
        }
        g.platform = g.shell.window.get();
    }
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
    // 20. The star field, the same in every run.
    step(g, [&] { initStarfield(g); });
    WriteLn(g, "Sterne und Asteroiden verteilt");
    // 21.-23. Main menu mode.
    w.mo = 1;
    w.autoflag = kTrue;
    w.owni = 0;
    step(g, [&] { initkeylayout(g); });
    if (o.autopilot) w.autopilot = kTrue;
    // 26. Music.
    step(g, [&] { musicstep(g); });
    // 28. Nothing to show yet on the fade-info screen.
    g.shell.infotext = " ";
    WriteLn(g, "Startup erfolgreich");
    return true;
}

}  // namespace korvat
