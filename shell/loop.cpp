// The main loop and the game modes: paced ticks, the world tick, the frame, window events and
// the minimised window.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/texts.h"
#include "ai/ai.h"
#include "audio/audio.h"
#include "control/control.h"
#include "core/errors.h"
#include "frame/frame.h"
#include "input/input.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"

namespace korvat {

namespace {


// The action of the frame loop's overview key (its default key is F9).
constexpr int kOverviewAction = kVkF9;
// The key of the windowed mode's "Video" switch.
constexpr int kVideoKey = kVkF4;

// Clears the back buffer black over w x h pixels.
void clearBack(Game& g, int64_t w, int64_t h) { DDfillrect(g.render.backbuffer, 0, 0, w, h, 0); }

void setCursor(Game& g, const PlatformEvent& ev) {
    g.input.curx = ev.x;
    g.input.cury = ev.y;
}

// Asks over the frame drawn so far whether the program should end: Enter or J says yes,
// Escape or N no; a closed window ends it as well. Nobody can answer a run without a window:
// it ends at once.
bool quitConfirmed(Game& g) {
    if (!g.platform || !g.platform->interactive()) return true;
    World& w = g.world;
    Surface& bb = g.render.backbuffer;
    const std::string question = "Spiel beenden?  Eingabetaste: ja    Esc: nein";
    guard([&] {
        // Large enough to read on any screen, as the page's captions.
        setFont(bb, "Arial", std::clamp(double(w.viewheight) / 768.0, 0.8, 1.6) * 20, true);
        int tw = 0, th = 0;
        textSize(g, bb, question, tw, th);
        const long x = long(w.viewwidth / 2) - tw / 2, y = long(w.viewheight / 2) - th / 2;
        DDfillrect(bb, x - 20, y - 12, x + tw + 20, y + th + 12, rgbPixel(rgb(0, 40, 10)));
        setTextColor(bb, rgb(255, 255, 255));
        drawText(g, bb, x, y, question);
        setFont(bb, "Arial", 12, false);
    });
    guard([&] { flipFrame(g); });
    while (!g.shell.quit) {
        PlatformEvent ev;
        if (g.net.session) {
            g.net.session->service(0);
            noticeNetEnd(g);
        }
        if (!g.platform->waitEvent(ev, 100)) continue;
        handleEvent(g, ev);
        if (ev.type != PlatformEvent::KeyDown) continue;
        if (ev.key == kVkReturn || ev.key == 'J') break;
        if (ev.key == kVkEscape || ev.key == 'N') {
            // The answer is no key of the game: Escape does not go on to open the menu.
            forgetkeypresses(g);
            return false;
        }
    }
    forgetkeypresses(g);
    return true;
}

}  // namespace

std::string formatFrameRate(double fps) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", fps);
    return buf;
}

void handleEvent(Game& g, const PlatformEvent& ev) {
    World& w = g.world;
    // What an event runs may draw: the next in-between frame clears the back buffer itself.
    takeBlackBack(g);
    switch (ev.type) {
        case PlatformEvent::Quit:
            g.shell.quit = true;
            break;
        case PlatformEvent::KeyDown:
            keyevent(g, ev.key, true);
            // The windowed mode's "Video" switch: F4 stops and resumes drawing.
            if (ev.key == kVideoKey && w.fullscreen != 1) g.shell.video = !g.shell.video;
            break;
        case PlatformEvent::KeyUp:
            keyevent(g, ev.key, false);
            break;
        case PlatformEvent::PadDown:
        case PlatformEvent::PadUp:
            padevent(g, ev.key, ev.type == PlatformEvent::PadDown);
            break;
        case PlatformEvent::PadAim:
            padaim(g, ev.x, ev.y);
            break;
        case PlatformEvent::Wheel:
            // The wheel scrolls the load page's list (turned away from the player: the newer).
            if (w.mo == kModeLoadPage) guard([&] { scrollSaves(g, -3L * ev.button); });
            break;
        case PlatformEvent::Char:
            guard([&] { ttt(g, ev.ch); });
            break;
        case PlatformEvent::Click: {
            // A click is used where it lands: by the widget of a shown page under it, otherwise
            // it is left for one frame of the load page's list.
            setCursor(g, ev);
            bool taken = false;
            guard([&] { taken = clickWidget(g, ev.x, ev.y); });
            if (!taken) g.input.butt = 1;
            break;
        }
        case PlatformEvent::DoubleClick:
            g.input.butt2 = 2;
            break;
        case PlatformEvent::MouseDown: {
            setCursor(g, ev);
            bool onWidget = false;
            guard([&] { onWidget = widgetAt(g, ev.x, ev.y) != nullptr; });
            if (!onWidget) g.input.butt = 1;
            g.input.butt2 = int64_t(g.input.butt2) | ev.button;
            break;
        }
        case PlatformEvent::MouseUp:
            // The buttons still held.
            g.input.butt2 = ev.button;
            break;
        case PlatformEvent::MouseMove:
            setCursor(g, ev);
            if (g.shell.firstmovex == 0 && ev.x != 0) g.shell.firstmovex = ev.x;
            if (g.shell.firstmovey == 0 && ev.y != 0) g.shell.firstmovey = ev.y;
            g.input.butt = 0;
            g.input.butt2 = ev.button;
            // Dragged with the left button, a slider follows the cursor.
            if (ev.button == 1) guard([&] { dragWidget(g, ev.x, ev.y); });
            break;
    }
}

void DoEvents(Game& g) {
    noticeStopSignal(g);
    if (!g.platform) return;
    PlatformEvent ev;
    while (!g.shell.quit && g.platform->pollEvent(ev)) handleEvent(g, ev);
}

void flipPage(Game& g) { DDflip(g); }

namespace {

// The modal wait helper of the context (see SideDoors).
void waitStep(Game& g, WaitStep step, int ms) {
    // The others of a game for several keep hearing from this machine while it waits, and a
    // game that ends meanwhile (the first player left) ends the wait of a page.
    if (g.net.session) {
        g.net.session->service(0);
        noticeNetEnd(g);
    }
    if (noticeStopSignal(g)) return;
    if (step == WaitStep::Frame) {
        drawLoop(g);
        // In a game for several the world moves only with the ticks every machine runs.
        if (!g.net.running) GameLoop(g);
        DoEvents(g);
        return;
    }
    if (ms <= 0) {
        DoEvents(g);
        return;
    }
    if (!g.platform) return;
    PlatformEvent ev;
    if (g.platform->waitEvent(ev, ms)) handleEvent(g, ev);
}

}  // namespace

void installSideDoors(Game& g) {
    g.doors.wait = waitStep;
    g.doors.enterSector = jumptogal;
    g.doors.pageTurns = netPageTurns;
}

void switchtodd(Game& g) {
    Platform& p = *g.platform;
    // While the window stays minimised the game waits and only events run.
    while (!g.shell.quit && p.minimised()) {
        p.setCaption("Korvat (WARTET)");
        PlatformEvent ev;
        if (p.waitEvent(ev, 250)) handleEvent(g, ev);
    }
    if (g.shell.quit) return;
    p.setCaption("Korvat Velmora");
    // Restored: show "Lade.." on a black page while the pictures come back, then one frame.
    guard([&] {
        Surface& back = g.render.backbuffer;
        clearBack(g, g.world.SWidth, g.world.SHeight);
        setTextColor(back, 0xFFFFFF);
        drawText(g, back, long(g.world.SWidth / 2 - 50), long(g.world.SHeight / 2), tr("Lade.."));
        flipPage(g);
    });
    // The pictures live in our own surfaces, which a minimised window does not lose, so there is
    // nothing to reload before the next frame.
    drawLoop(g);
}

void GameLoop(Game& g) {
    World& w = g.world;
    // 1. Title dissolve and music.
    for (int i = 0; i < 5; ++i) guard([&] { nextblend(g); });
    guard([&] { musicstep(g); });
    // 2. Menu pages open and close on the first tick after a mode change.
    if (w.oldmo == kModeMenu && w.mo != kModeMenu) guard([&] { mainMenuClose(g); });
    if (w.mo == kModeMenu && w.oldmo != kModeMenu) guard([&] { mainMenuOpen(g); });
    if (w.oldmo == kModeLoadPage && w.mo != kModeLoadPage) guard([&] { loadMenuClose(g); });
    if (w.mo == kModeLoadPage && w.oldmo != kModeLoadPage) guard([&] { loadMenuOpen(g); });
    // 3. The in-game menu freezes the world; controls and cursor still run. Whether the world
    //    is held is part of the tick's input frame (a replay holds it where the game was held).
    InputState& in = g.input;
    const bool paused = in.fed ? in.frame.has(kInPaused) : w.menuopen != 0;
    if (!in.fed) in.frame.set(kInPaused, paused);
    if (paused) {
        guard([&] { Steurung(g); });
        guard([&] { cur(g); });
        return;
    }
    // 4. Remember the mode; typed code words in a game.
    w.oldmo = w.mo;
    if (w.mo == kModeGame) {
        guard([&] { cheatloop(g); });
        if (in.fed) guard([&] { applyCode(g, in.frame); });
    }
    bool demo = w.demomode != 0;
    // 5. No fade-info screen and no story sequence in the demonstration.
    if (demo) {
        g.render.screen.fadephase = 0;
        g.missions.moviemode = false;
    }
    bool running = w.mo == kModeGame || demo;
    // 6. Opponents choose targets; the mission script runs one line.
    if (running) {
        guard([&] { Ki(g); });
        // A failed mission's script and a won campaign's stay where they ended.
        const bool ended = w.mo == kModeFailed || w.mo == kModeWon;
        if (w.scriptrun != 0 && !ended) guard([&] { scriptStep(g); });
    }
    // 7. The world moves.
    if (running) guard([&] { updatePos(g); });
    // 8. Computer control steers every active ship but the players' (unless demonstration or
    //    autopilot).
    if (running) {
        for (int64_t i = w.firstai; i <= w.shipmax; ++i) {
            guard([&] {
                const objrec& s = at(w.ships, i);
                if (s.active != 0 && computerFlies(w, i)) kicrtl(g, static_cast<int>(i));
            });
        }
    }
    // 9. Held keys become the controls of the next tick.
    guard([&] { Steurung(g); });
    if (in.fed) guard([&] { applyKeys(g, in.frame); });
    if (in.fed) applyOtherFrames(g, FramePart::Keys);
}

void drawModePage(Game& g) {
    const World& w = g.world;
    if (w.mo == kModeGameOver) guard([&] { gameoverdraw2(g); });
    if (w.mo == kModeLoadPage) guard([&] { gmenuedraw(g); });
}

void drawLoop(Game& g) {
    World& w = g.world;
    // Another player's own view: the rules view's frame is decided, not painted, then the own
    // view is drawn over it.
    const bool own = ownViewShown(g);
    const bool paint = g.render.paint;
    // The own view shows beams that this frame's screen does not.
    g.render.beams.keepoff = own;
    // 1. Clear the view black.
    guard([&] { clearBack(g, w.viewwidth, w.viewheight); });
    // 2. Light levels decay and the gamma ramp is set (not while a fade is in progress).
    guard([&] { lightdecay(g); });
    // 3. The world, HUD and menus.
    if (own && paint) setPainting(g, false);
    if (w.waiting == 0) guard([&] { Draw(g); });
    if (own && paint) setPainting(g, true);
    // 4. The mode's own screen.
    drawModePage(g);
    w.demomode = vb(w.mo != kModeGame);
    // 5. The fade-info screen (its caption is made only while a fade runs).
    if (g.render.screen.fadephase != 0) guard([&] { fadeinfo(g, " " + g.shell.infotext); });
    if (own) drawOwnView(g);
    // 6. The overview key shows the ships' overview and ends the program once the player says
    //    so.
    if (!actionheld(g, kOverviewAction)) g.shell.quitdenied = false;
    if (actionheld(g, kOverviewAction) && !g.shell.quitdenied) {
        guard([&] { shipsubrsicht(g); });
        if (quitConfirmed(g)) {
            g.shell.quit = true;
            return;
        }
        g.shell.quitdenied = true;
    }
    // 7. Cursor and page flip; with smooth motion the main loop shows the tick's frame when the
    //    tick's time is up, after the in-between frames.
    if (!own) guard([&] { cur(g); });
    if (g.shell.holdframe) {
        holdFrame(g);
        return;
    }
    flipFrame(g);
    // 8. Frame rate, measured every 30 frames.
    frameShown(g);
}

void frameShown(Game& g) {
    ShellState& sh = g.shell;
    // Headless, nobody sees the frames: no rate is shown, and the frames stay the pictures of
    // the world alone.
    if (!g.platform || !g.platform->interactive()) return;
    const int64_t now = g.platform->ticks();
    if (++sh.framecount >= 30) {
        const int64_t span = now - sh.frametime;
        if (span > 0) sh.framerate = formatFrameRate(30.0 * 1000.0 / double(span));
        sh.frametime = now;
        sh.framecount = 0;
    }
    // Once a second the frames shown go to the log.
    ++sh.shown;
    if (now - sh.shownsince >= 1000) {
        if (sh.shownsince != 0) {
            char line[48];
            std::snprintf(line, sizeof line, "Bilder/s: %.0f",
                          double(sh.shown) * 1000.0 / double(now - sh.shownsince));
            WriteLn(g, line);
        }
        sh.shownsince = now;
        sh.shown = 0;
    }
}

namespace {

void tickAndFrame(Game& g);

}  // namespace

void runTick(Game& g) {
    tickAndFrame(g);
    // A game the menus asked for during the tick starts after it, before the opponents think
    // for the next one: as a game the command line starts.
    guard([&] { beginRequestedGame(g); });
}

namespace {

void tickAndFrame(Game& g) {
    // Only the tick's own frame is kept for smooth motion: pages the world tick shows on its
    // way (story pages, the key capture) are shown at once.
    const bool hold = g.shell.holdframe;
    g.shell.holdframe = false;
    takeBlackBack(g);  // the tick may draw before its frame clears
    ReplayState& r = g.replay;
    InputState& in = g.input;
    // The tick's input frame: a replay feeds it (and holds while its viewer is in the menu);
    // else the devices fill it as the tick goes.
    // The viewer left the replay for the main menu or the load page: the devices play again.
    if (r.playing && (g.world.mo == kModeMenu || g.world.mo == kModeLoadPage)) {
        r.playing = false;
        in.fed = false;
    }
    if (r.playing && !r.over && r.next >= r.play.frames.size()) {
        // The end: a run nobody watches ends here; a window keeps the last picture.
        r.over = true;
        if (!g.platform || !g.platform->interactive()) {
            g.shell.quit = true;
            return;
        }
    }
    // The end stays said on the upper message line while the window shows the last picture.
    if (r.playing && r.over && r.overticks++ % 100 == 0) newmessage(g, N_("Ende der Aufzeichnung"), true);
    const bool held = r.playing && (g.world.menuopen != 0 || r.over);
    // A new screen size reaches the world between two ticks (a replay's only while it runs).
    guard([&] { applyScreenChange(g, r.playing && !held); });
    if (r.playing && !held && r.play.start.players > 1) {
        // A game for several: every slot's frame and the computer's slots, as its machine ran them.
        InputFrame f[kPlayerSlots];
        bool computer[kPlayerSlots] = {};
        f[0] = r.play.frames[r.next];
        for (int k = 1; k < kPlayerSlots; ++k) {
            const size_t o = r.next * (kReplaySlots - 1) + size_t(k) - 1;
            if (o < r.play.others.size()) f[k] = r.play.others[o];
        }
        const uint8_t mask = r.next < r.play.computer.size() ? r.play.computer[r.next] : 0;
        for (int k = 0; k < kPlayerSlots; ++k) computer[k] = (mask >> k) & 1;
        g.shell.holdframe = hold;
        runPlayersTick(g, f, computer);
        g.shell.holdframe = false;
        endTickReplay(g);
        return;
    }
    if (r.playing && !held) {
        in.frame = r.play.frames[r.next];
    } else {
        in.frame = InputFrame{};
        if (held) in.frame.set(kInPaused, true);
    }
    in.sampled = InputFrame{};
    if (!held) guard([&] { shipsnrup(g); });
    GameLoop(g);
    g.shell.holdframe = hold;
    if (g.shell.video) drawLoop(g);
    g.shell.holdframe = false;
    if (held) return;
    // A fed frame's mouse part reaches the world after the frame, where the cursor step would
    // have applied it.
    if (in.fed) applyMouse(g, in.frame);
    endTickReplay(g);
}

}  // namespace

void endTickReplay(Game& g) {
    ReplayState& r = g.replay;
    World& w = g.world;
    if (r.playing) {
        ++r.next;
        if (r.nexthash < r.play.hashes.size() && r.play.hashes[r.nexthash].tick == r.next) {
            const uint64_t h = worldhash(g);
            if (h != r.play.hashes[r.nexthash].hash) {
                r.mismatch = long(r.next);
                WriteLn(g, "Wiedergabe: die Welt weicht nach Tick " + std::to_string(r.next) +
                               " von der Aufzeichnung ab");
                g.shell.quit = true;
            }
            ++r.nexthash;
        }
        return;
    }
    if (!r.recording) return;
    // Leaving the game for the main menu or the load page ends its recording.
    if (w.mo == kModeMenu || w.mo == kModeLoadPage) {
        r.recording = false;
        return;
    }
    if (r.rec.frames.size() >= kReplayMaxTicks) return;
    r.rec.frames.push_back(g.input.frame);
    const uint32_t n = uint32_t(r.rec.frames.size());
    if (n % kReplayHashEvery == 0) r.rec.hashes.push_back({n, worldhash(g)});
}

int64_t framePeriod(Platform& p) {
    const int hz = p.refreshRate();
    return hz > 0 ? std::max<int64_t>(1, 1000 / hz) : 16;
}

bool betweenFrameStep(Game& g, int64_t now, int64_t& wake) {
    ShellState& sh = g.shell;
    if (!g.render.held || !smoothWanted(g)) return false;
    if (now >= sh.nextframe) {
        drawBetween(g, double(now - sh.lasttick) / double(sh.tickms));
        sh.nextframe = std::max(sh.nextframe + framePeriod(*g.platform), now + 1);
        return true;
    }
    wake = std::min(wake, sh.nextframe);
    return false;
}

void beginPacedTick(Game& g, int64_t now) {
    ShellState& sh = g.shell;
    // The last tick's frame, kept while the in-between frames ran, is shown at its moment.
    if (g.render.held) {
        showHeldFrame(g);
        frameShown(g);
    }
    sh.lasttick = now;
    sh.holdframe = smoothWanted(g);
    if (sh.holdframe) keepWorldBefore(g);
}

void endPacedTick(Game& g, int64_t now) {
    g.shell.holdframe = false;
    g.shell.nextframe = now + framePeriod(*g.platform);
}

void runMainLoop(Game& g, const LoopOptions& lo) {
    Platform& p = *g.platform;
    g.shell.kipertick = lo.kiPerTick;
    g.shell.lasttick = p.ticks();
    g.shell.frametime = g.shell.lasttick;
    bool thought = false;  // the opponents have had their runs since the last tick
    while (!g.shell.quit) {
        // Every waiting event runs before any tick.
        DoEvents(g);
        if (g.shell.quit) break;
        if (g.shell.saver) saverHints(g);
        // The Mehrspieler pages' requests; a game for several started there runs to its end.
        if (g.net.session || g.net.hostRequest || g.net.joinRequest || g.net.page == NetPage::Choice ||
            g.net.search) {
            if (netMenuStep(g, lo)) g.shell.lasttick = p.ticks();
            if (g.shell.quit) break;
        }
        if (p.minimised()) {
            switchtodd(g);
            continue;
        }
        int64_t now = p.ticks();
        int64_t due = g.shell.lasttick + g.shell.tickms;
        // The opponents think their fixed number of runs before every tick, also before a late
        // one: a world is a function of its start and its input frames only.
        if (now < due || !thought) {
            if (!thought) {
                for (int k = 0; k < lo.kiPerTick; ++k) {
                    guard([&] { Ki(g); });
                    ++g.shell.kiruns;
                }
                thought = true;
                continue;  // thinking took time: look at events and the clock again
            }
            // Smooth motion: an in-between frame when one is due.
            int64_t wake = due;
            if (betweenFrameStep(g, now, wake)) continue;
            // Nothing to do until the tick or a frame is due or an event arrives.
            PlatformEvent ev;
            if (p.waitEvent(ev, static_cast<int>(std::min<int64_t>(wake - now, g.shell.tickms))))
                handleEvent(g, ev);
            continue;
        }
        // A tick starts now; a late one is not made up.
        thought = false;
        beginPacedTick(g, now);
        runTick(g);
        endPacedTick(g, now);
        ++g.shell.tickcount;
        if (g.shell.quit) break;
        if (lo.afterTick) lo.afterTick(g);
        if (lo.maxTicks > 0 && g.shell.tickcount >= lo.maxTicks) break;
    }
}

}  // namespace korvat
