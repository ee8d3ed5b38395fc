// Network play in the shell: opening and joining a game for several (from the command line or
// the Mehrspieler pages), the lobby, the start record, and the lockstep main loop. The frame the
// devices give during tick t is this player's input of tick t + d (d: the session's delay); tick
// t runs once the first player's machine has sent the frames of every player for it, and
// meanwhile events and frames go on and the screen says whom the game waits for; a machine that
// fell behind (its ship flown by the computer meanwhile) runs the ticks it holds without waiting
// until it is back in step. Every 100 ticks the world hashes are compared: a player whose world
// differs from the first player's leaves; when the first player's differs from all, the game ends.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "control/control.h"
#include "core/texts.h"
#include "core/errors.h"
#include "frame/frame.h"
#include "net/session.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"

namespace korvat {

// A session's player is a world's player slot; a world's table hashes travel as they are.
static_assert(net::kMaxPlayers == kPlayerSlots);
static_assert(net::kHashTables == kWorldHashTables);

// A machine holding this many more bundles than the delay's runs its ticks without waiting.
constexpr uint32_t kCatchUpTicks = 3;

// The free battle team against team: three ships a side among asteroids, nobody through the gate.
constexpr const char* kBattleSave = "gefecht";

namespace {

std::string joinNames(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

int connectedPlayers(const net::Session& s) {
    int n = 0;
    for (const net::PeerInfo& p : s.players()) n += p.connected ? 1 : 0;
    return n;
}

// Why the session ended, when it did.
bool sessionEnded(const net::Session& s, std::string& why) {
    if (!s.ended(why)) return false;
    if (why.empty()) why = N_("Die Verbindung ist beendet");
    return true;
}

// The session's lines (chat, players leaving) into the message lines and the log.
void takeMessages(Game& g) {
    net::Session& s = *g.net.session;
    std::string line;
    while (s.nextMessage(line)) {
        newmessage(g, line, false);
        WriteLn(g, "Mehrspieler: " + line);
    }
    for (const std::string& out : g.net.chatOut) s.chat(out);
    g.net.chatOut.clear();
}

// A plain screen with a few lines (the lobby of the command line, the end of a game).
void showLines(Game& g, const std::vector<std::string>& lines) {
    if (!g.platform || !g.platform->interactive() || !g.render.paint) return;
    World& w = g.world;
    Surface& bb = g.render.backbuffer;
    DDfillrect(bb, 0, 0, w.viewwidth, w.viewheight, 0);
    setTextColor(bb, rgb(150, 220, 255));
    long y = long(w.viewheight / 2) - 20 * long(lines.size());
    for (const std::string& l : lines) {
        drawText(g, bb, long(w.viewwidth / 2) - 5 * long(l.size()), y, l);
        y += 30;
    }
    flipFrame(g);
}

// The local screen back as the player's own after a game for several (the own view kept it).
void restoreLocalView(Game& g) {
    OwnView& v = g.shell.view;
    World& w = g.world;
    if (g.net.running) takeOwnScreen(w, v);
    v = OwnView{};
    w.players = 1;
    g.input.fed = false;
    g.net.running = false;
    g.net.waiting.clear();
}

// Games nearby: searched while the choice page shows and no game is open.
void searchNearby(Game& g) {
    NetState& n = g.net;
    if (n.page != NetPage::Choice || n.session) {
        n.search.reset();
        n.nearby.clear();
        return;
    }
    if (!n.search && !n.searchFailed) {
        net::SearchOptions o;
        o.local = n.searchLocal;
        n.version = versionLine(" ");
        o.log = [&g](const std::string& line) { WriteLn(g, line); };
        std::string error;
        n.search = net::Search::open(o, error);
        n.searchFailed = !n.search;
        WriteLn(g, "Mehrspieler: " + (n.search ? std::string("Suche Spiele ") + (o.local ? "auf diesem Rechner" : "im Netz")
                                               : error));
    }
    if (!n.search) return;
    n.search->service();
    n.nearby = n.search->games();
}

}  // namespace

std::string currentMissionSave(const Game& g) {
    const std::vector<Campaign> all = campaigns(g);
    if (all.empty() || all.front().missions.empty()) return "velmora";
    const Campaign& c = all.front();
    const int reached = std::clamp(missionsReached(g, c.folder), 1, int(c.missions.size()));
    return c.missions[size_t(reached - 1)].folder;
}

bool openNetSession(Game& g, uint16_t hostPort, const std::string& joinAddress, const std::string& name,
                    double loss, int delayMs, std::string& error) {
    net::NetOptions o;
    o.loss = loss;
    o.delayMs = delayMs;
    o.log = [&g](const std::string& line) { WriteLn(g, line); };
    // What a host says of its game to a search nearby.
    o.mode = uint8_t(g.net.mode);
    o.version = versionLine(" ");
    g.net.session.reset();
    g.net.session = hostPort != 0 ? net::Session::host(hostPort, name, o, error)
                                  : net::Session::join(joinAddress, name, o, error);
    if (!g.net.session) {
        if (error.empty()) error = N_("Netzwerk nicht verfuegbar");
        WriteLn(g, "Mehrspieler: " + error);
        return false;
    }
    WriteLn(g, "Mehrspieler: " +
                   (hostPort != 0 ? "Spiel eroeffnet auf Port " + std::to_string(hostPort) : "Beitritt zu " + joinAddress) +
                   " als " + name);
    return true;
}

bool startNetGameHere(Game& g, const std::string& save, std::string& error) {
    net::Session& s = *g.net.session;
    NetStart start;
    if (s.isHost()) {
        const int players = std::clamp(int(s.players().size()), 2, kPlayerSlots);
        start = makeNetStart(g, save, g.shell.kipertick, players, int(g.net.mode));
        if (start.sum == 0) {
            error = tr("Spielstand ") + save + tr(" nicht lesbar");
            return false;
        }
    } else if (!decodeNetStart(s.startBlob(), start, error)) {
        return false;
    }
    // A client joining a running game is sent the host's world at a tick; it runs on from there.
    const uint32_t joined = s.isHost() ? 0 : s.joinedAt();
    if (joined > 0 ? !joinNetGame(g, start, s.localSlot(), s.world(), error)
                   : !beginNetGame(g, start, s.isHost() ? 0 : s.localSlot(), error))
        return false;
    if (s.isHost()) s.start(encodeNetStart(start));
    // Every machine begins alike: the devices feed the later ticks.
    g.replay.playing = false;
    g.input.fed = true;
    g.world.menuopen = kFalse;
    g.net.running = true;
    g.net.nexttick = joined + 1;
    g.net.ended.clear();
    if (joined > 0) {
        // The tick count goes on from the world's tick, as on the other machines.
        g.shell.tickcount = long(joined);
        WriteLn(g, "Mehrspieler: dem laufenden Spiel bei Tick " + std::to_string(joined) + " beigetreten (" +
                       std::to_string(s.world().size()) + " Bytes Spielwelt)");
        s.forgetWorld();
    }
    // The Mehrspieler pages leave; the in-game menu shows its own.
    hideNetPages(g);
    WriteLn(g, "Mehrspieler: Spiel beginnt, " + std::to_string(g.world.players) + " Spieler, Platz " +
                   std::to_string(g.shell.view.slot + 1) + ", Spielstand " + g.persist.cursave);
    return true;
}

void endNetGame(Game& g, const std::string& why) {
    if (g.net.ended.empty()) g.net.ended = why;
    WriteLn(g, "Mehrspieler: " + why);
}

void noticeNetEnd(Game& g) {
    std::string why;
    if (g.net.session && g.net.running && g.net.ended.empty() && sessionEnded(*g.net.session, why))
        endNetGame(g, why);
}

bool runNetLoop(Game& g, const LoopOptions& lo) {
    Platform& p = *g.platform;
    ShellState& sh = g.shell;
    NetState& n = g.net;
    net::Session& s = *n.session;
    sh.lasttick = p.ticks();
    sh.frametime = sh.lasttick;
    bool thought = false;
    int64_t waitsince = -1;  // clock when the wait for the next tick's frames began
    int64_t waitshown = 0;   // clock of the last "Warte auf" frame
    int64_t waitlogged = 0;  // clock of the last wait written to the log
    while (!sh.quit && n.ended.empty()) {
        s.service(0);
        DoEvents(g);
        if (sh.quit) break;
        takeMessages(g);
        // The session's reason is the one said: the host left, this world or every world
        // differs, the connection broke.
        std::string why;
        if (sessionEnded(s, why)) {
            endNetGame(g, why);
            break;
        }
        // The player left the game for the main menu: the others go on without.
        const int16_t mo = g.world.mo;
        if (mo == kModeMenu || mo == kModeLoadPage || mo == kModeGameOver) break;
        if (p.minimised()) {
            s.service(5);
            PlatformEvent ev;
            if (p.waitEvent(ev, 5)) handleEvent(g, ev);
            continue;
        }
        const uint32_t t = n.nexttick;
        const int64_t now = p.ticks();
        const int64_t due = sh.lasttick + sh.tickms;
        if (!thought) {
            // The opponents think their fixed runs before every tick, on every machine alike.
            for (int k = 0; k < sh.kipertick; ++k) {
                guard([&] { Ki(g); });
                ++sh.kiruns;
            }
            thought = true;
            continue;
        }
        const bool ready = s.ready(t);
        // Behind the others (its ship was the computer's meanwhile): no waiting for the clock.
        const bool behind = ready && s.lastReady() >= t + uint32_t(std::max(1, s.delay())) + kCatchUpTicks;
        if ((now < due && !behind) || !ready) {
            PlatformEvent ev;
            if (now >= due) {
                // Late frames: the screen says whom the game waits for; the moment stays shown
                // (and the in-game menu answers) while the wait lasts.
                if (waitsince < 0) waitsince = now;
                if (now - waitsince >= 250 && now - waitshown >= 50) {
                    const std::string names = joinNames(s.waitingFor());
                    n.waiting = names.empty() ? std::string() : tr("Warte auf ") + names;
                    if (!names.empty()) {
                        if (p.interactive() && sh.video && g.render.paint) {
                            if (g.render.held) showHeldFrame(g);
                            keepWorldBefore(g);
                            drawBetween(g, 1.0);
                        }
                        if (now - waitlogged >= 2000) {
                            WriteLn(g, "Mehrspieler: warte bei Tick " + std::to_string(t) + " auf " + names);
                            waitlogged = now;
                        }
                    }
                    waitshown = now;
                }
                s.service(2);
                if (p.waitEvent(ev, 1)) handleEvent(g, ev);
                continue;
            }
            int64_t wake = due;
            if (betweenFrameStep(g, now, wake)) continue;
            // Until the tick or a frame is due: the network and the window in turns.
            s.service(0);
            if (p.waitEvent(ev, int(std::clamp<int64_t>(wake - now, 0, 4)))) handleEvent(g, ev);
            continue;
        }
        waitsince = -1;
        n.waiting.clear();
        thought = false;
        InputFrame frames[kPlayerSlots];
        bool computer[kPlayerSlots];
        s.frames(t, frames, computer);
        beginPacedTick(g, now);
        runPlayersTick(g, frames, computer);
        recordPlayersTick(g, frames, computer);
        endPacedTick(g, now);
        // This player's frame of the tick goes to a later one; while the in-game menu or the chat
        // line is open the ship gets nothing.
        InputFrame mine = g.input.sampled;
        if (g.world.menuopen || n.chatOpen) mine = InputFrame{};
        mine.set(kInPaused, false);
        s.submit(t + uint32_t(std::max(1, s.delay())), mine);
        s.release(t);
        if (t % kReplayHashEvery == 0) s.reportHash(t, worldhash(g), worldTableHashes(g));
        // A player joining the running game is sent the world as it stands after this tick.
        if (s.worldWanted()) s.sendWorld(t, encodeNetWorld(g));
        ++n.nexttick;
        ++sh.tickcount;
        if (sh.quit) break;
        if (lo.afterTick) lo.afterTick(g);
        if (lo.maxTicks > 0 && sh.tickcount >= lo.maxTicks) return true;
    }
    return false;
}

bool netPageTurns(Game& g, bool keyDown, int64_t waitedMs) {
    NetState& n = g.net;
    if (!n.running || !n.session) return keyDown;
    net::Session& s = *n.session;
    // The page shows during the tick being run.
    const uint32_t t = n.nexttick;
    if (s.isHost()) {
        if (keyDown || waitedMs >= kNetPageMs) {
            s.turnPage(t);
            WriteLn(g, std::string("Mehrspieler: Seite bei Tick ") + std::to_string(t) +
                           (keyDown ? " umgebl\xe4ttert" : " nach 20 s umgebl\xe4ttert"));
            return true;
        }
        return false;
    }
    const char* how = s.pageTurned(t)            ? " vom Gastgeber umgebl\xe4ttert"
                      : keyDown                    ? " umgebl\xe4ttert (nur hier)"
                      : waitedMs >= kNetPageMs     ? " nach 20 s umgebl\xe4ttert"
                                                   : nullptr;
    if (!how) return false;
    WriteLn(g, "Mehrspieler: Seite bei Tick " + std::to_string(t) + how);
    return true;
}

void closeNetGame(Game& g, bool linger) {
    NetState& n = g.net;
    if (n.session && linger && g.platform) {
        // What the others still need of this machine (the last bundles, acknowledgements) goes
        // out before it leaves.
        // (On the wall clock: a run without pacing has a clock that only waits move.)
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until) {
            n.session->service(10);
            std::string why;
            if (n.session->ended(why)) break;
        }
    }
    n.session.reset();
    restoreLocalView(g);
}

bool netMenuStep(Game& g, const LoopOptions& lo) {
    NetState& n = g.net;
    auto fail = [&](const std::string& why) {
        n.error = why;
        WriteLn(g, "Mehrspieler: " + why);
    };
    if (n.leaveRequest) {
        n.leaveRequest = false;
        n.session.reset();
    }
    if (n.hostRequest || n.joinRequest) {
        const bool host = n.hostRequest;
        n.hostRequest = n.joinRequest = false;
        n.error.clear();
        std::string error;
        // The pages turn to the lobby once the session is there.
        if (!openNetSession(g, host ? n.port : 0, n.address, n.name, 0, 0, error)) fail(error);
    }
    searchNearby(g);
    if (!n.session) return false;
    n.session->service(0);
    takeMessages(g);
    std::string why;
    if (sessionEnded(*n.session, why)) {
        fail(why);
        n.session.reset();
        return false;
    }
    const bool host = n.session->isHost();
    bool go = false;
    if (host && n.startRequest) {
        n.startRequest = false;
        if (connectedPlayers(*n.session) < 2) {
            fail(N_("Noch kein Mitspieler da"));
            return false;
        }
        go = true;
    }
    if (!host && n.session->started()) go = true;
    if (!go) return false;
    // Together in the campaign's current mission, or the free battle of both teams.
    const std::string save = n.mode == NetMode::Coop ? currentMissionSave(g) : std::string(kBattleSave);
    std::string error;
    if (!startNetGameHere(g, save, error)) {
        fail(error);
        closeNetGame(g, false);
        g.world.mo = kModeMenu;
        return false;
    }
    const bool ranOut = runNetLoop(g, lo);
    const std::string ended = n.ended;
    closeNetGame(g, ranOut && ended.empty());
    g.world.mo = kModeMenu;
    g.world.menuopen = kFalse;
    hideNetPages(g);
    if (!ended.empty()) {
        n.error = ended;
        newmessage(g, ended, true);
    }
    return true;
}

int runNetCommandLine(Game& g, const Options& o, const LoopOptions& lo, std::string& message) {
    NetState& n = g.net;
    const bool host = o.hostPort != 0;
    const std::string name = o.name.empty() ? (host ? "Gastgeber" : "Gast") : o.name;
    std::string error;
    n.mode = o.teams ? NetMode::Teams : NetMode::Coop;
    if (!openNetSession(g, uint16_t(o.hostPort), o.join, name, o.netLoss, o.netDelay, error)) {
        message = error;
        return 1;
    }
    net::Session& s = *n.session;
    Platform& p = *g.platform;
    int64_t shown = 0;
    for (;;) {
        s.service(10);
        DoEvents(g);
        if (g.shell.quit) {
            closeNetGame(g, false);
            return 0;
        }
        takeMessages(g);
        std::string why;
        if (sessionEnded(s, why)) {
            message = why;
            closeNetGame(g, false);
            return 1;
        }
        if (host ? connectedPlayers(s) >= o.players : s.started()) break;
        if (p.ticks() - shown >= 200) {
            shown = p.ticks();
            std::vector<std::string> lines = {
                host ? tr("Warte auf Mitspieler: ") + std::to_string(connectedPlayers(s)) + tr(" von ") +
                           std::to_string(o.players)
                     : std::string(tr("Warte auf den Start des Gastgebers"))};
            for (const net::PeerInfo& pi : s.players())
                if (pi.connected) lines.push_back(std::to_string(pi.slot + 1) + ". " + pi.name);
            showLines(g, lines);
        }
    }
    const std::string save = !o.load.empty() ? o.load : o.teams ? std::string(kBattleSave) : currentMissionSave(g);
    if (!startNetGameHere(g, save, error)) {
        message = error;
        closeNetGame(g, false);
        return 1;
    }
    const bool ranOut = runNetLoop(g, lo);
    const std::string ended = n.ended;
    closeNetGame(g, ranOut && ended.empty());
    if (!ended.empty()) {
        message = ended;
        return 1;
    }
    return 0;
}

}  // namespace korvat
