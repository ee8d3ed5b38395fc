// korvat: the game.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "context/game.h"
#include "core/texts.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"

using namespace korvat;

namespace {

// The folder of the running program.
std::filesystem::path exeFolder(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    return std::filesystem::absolute(argv0, ec).parent_path();
}

// The game of the running program: kept outside `run` so the top level can still log its state
// when an exception leaves `run`.
std::unique_ptr<Game> liveGame;

// Logs an exception nothing else caught, with the state of the game, before the program ends.
void logUnexpected(const char* what) {
    std::fprintf(stderr, "korvat: unexpected error: %s\n", what);
    if (!liveGame) return;
    Game& g = *liveGame;
    WriteLn(g, std::string("Unerwarteter Fehler: ") + what + "; Modus " + std::to_string(int64_t(g.world.mo)) +
                   ", Tick " + std::to_string(g.shell.tickcount) + ", Spielstand \"" + g.persist.cursave +
                   "\", Skript \"" + g.missions.scriptfile + "\" Zeile \"" + g.missions.scriptline + "\"");
    g.log.close();
}

int run(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseCommandLine(argc, argv, o, error)) {
        std::fprintf(stderr, "korvat: %s\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("korvat %s\n", KORVAT_VERSION);
        return 0;
    }
    // A file size limit makes a write fail, which is told where it happens; it does not end
    // the game.
    std::signal(SIGXFSZ, SIG_IGN);

    // A replay's start decides the screen size; a file this game cannot play ends here.
    Replay replay;
    if (!o.replay.empty()) {
        std::string why;
        const ReplayRead rr = readReplayFile(o.replay, replay, why);
        if (rr != ReplayRead::Ok) {
            std::fprintf(stderr, "korvat: Aufzeichnung %s %s: %s\n", o.replay.c_str(),
                         rr == ReplayRead::Newer ? "ist zu neu" : "ist unbrauchbar", why.c_str());
            return 1;
        }
        o.modeW = replay.start.swidth;
        o.modeH = replay.start.sheight;
    }

    // A stop signal ends the program through its loops, as closing the window does.
    watchStopSignals();
    liveGame = std::make_unique<Game>();  // large tables: kept off the stack
    Game& g = *liveGame;
#ifdef KORVAT_SAVER
    // The screen saver: its own log, no launcher, ticks of 48 ms, control hints, plain scores.
    g.shell.saver = true;
    g.shell.tickms = 48;
    o.noLauncher = true;
#endif
    const std::filesystem::path exeDir = exeFolder(argv[0]);
    g.files.root = programFolder(o.root, std::getenv("KORVAT_ROOT"), exeDir);
    if (o.checkData) o.headless = true;  // checking needs no window
    // The game does not start on missing or broken data: it says what is missing and how to
    // make it (--check-data looks at everything).
    if (!o.checkData) {
        const std::vector<std::string> missing = missingData(g);
        if (!missing.empty()) {
            // Told in the language of the command line or the environment (the settings are
            // not read yet), as far as the program folder still has its catalog.
            applyLanguage(g, o.language);
            const std::vector<std::string> told = missingData(g);
            std::string text = tr("Die Spieldaten in ") + g.files.root.string() +
                               tr(" fehlen oder sind besch\xe4" "digt:") + "\n";
            const size_t shown = std::min<size_t>(told.size(), 8);
            for (size_t i = 0; i < shown; ++i) text += "  " + told[i] + "\n";
            if (told.size() > shown)
                text += tr("  ... und ") + std::to_string(told.size() - shown) + tr(" weitere") + "\n";
            text += "\n";
            text += tr("Die Daten erzeugt korvat-assets (./run.sh tut das, siehe README);\n"
                       "korvat --check-data pr\xfc" "ft sie genau.");
            std::fprintf(stderr, "korvat: %s\n", cp1252ToUtf8(text).c_str());
            if (!o.headless) showStartError(std::string(tr("Korvat: Spieldaten fehlen")), text);
            return 1;
        }
    }
    // An installed game writes the player's files into the user's data folder.
    std::string folderNote;
    if (!o.checkData && !chooseWriteFolder(g, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                           installedFolder(g.files.root, exeDir), &folderNote))
        std::fprintf(stderr, "korvat: no folder to write settings and save games to\n");
    if (!folderNote.empty()) std::fprintf(stderr, "korvat: %s\n", cp1252ToUtf8(folderNote).c_str());
    std::string launcherNote;
    if (!o.headless && !o.noLauncher && !o.checkData) {
        // The launcher speaks the player's language already.
        loadsettings(g);
        applyLanguage(g, o.language);
        LauncherResult r = runLauncher(g, o.windowed, o.fullscreen);
        if (r == LauncherResult::Quit) return 0;
        // A choice that could not be kept is told once the game's screen and log are up.
        launcherNote = g.render.screen.notice.text;
    }

    if (!startup(g, o, error)) {
        std::fprintf(stderr, "korvat: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& note : {folderNote, launcherNote}) {
        if (note.empty()) continue;
        WriteLn(g, note);
        tellPlayer(g, note);
    }
    if (o.checkData) {
        int faults = checkData(g);
        return faults == 0 ? 0 : 1;
    }
    if (o.difficulty >= 0) g.persist.difficultychoice = o.difficulty;
    if (o.newGame && !o.load.empty()) {
        std::fprintf(stderr, "korvat: --new-game and --load exclude each other\n");
        return 2;
    }
    g.shell.kipertick = o.kiPerTick;
    // A new game and a loaded one start as from the menu. (The first player of a game for
    // several loads its save when the players are in.)
    if (o.newGame || (!o.load.empty() && o.hostPort == 0)) {
        GameStart s;
        s.save = o.newGame ? firstMission(g) : o.load;
        if (s.save.empty()) {
            std::fprintf(stderr, "korvat: no campaign to start in %s\n", g.files.root.string().c_str());
            return 1;
        }
        if (o.newGame) s.seed = o.haveSeed ? o.seed : static_cast<long>(std::time(nullptr) & 0x7FFFFFFF);
        s.difficulty = o.difficulty;
        // The command line's autopilot holds also over a loaded game's own.
        s.autopilot = o.autopilot;
        if (!beginGame(g, s)) {
            if (o.newGame)
                std::fprintf(stderr, "korvat: no campaign to start in %s\n", g.files.root.string().c_str());
            else
                std::fprintf(stderr, "korvat: --load %s: der Spielstand kann nicht geladen werden (log.log sagt warum)\n",
                             o.load.c_str());
            g.log.close();
            return 1;
        }
    }
    if (!o.replay.empty()) {
        // The replay's start as the recorded game had it, then its frames tick by tick.
        o.kiPerTick = replay.start.kiPerTick;
        beginReplay(g, std::move(replay));
    } else if (o.autopilot) {
        g.world.autopilot = kTrue;
    }

    int status = 0;
    // Nobody sees a headless run's frames: they are decided but painted only where a picture
    // is kept (the frame of --screenshot-at).
    if (o.headless) setPainting(g, o.screenshotAt == 1);
    LoopOptions lo;
    lo.kiPerTick = o.kiPerTick;
    lo.maxTicks = o.ticks;
    lo.afterTick = [&](Game& gg) {
        long t = gg.shell.tickcount;
        if (o.headless) setPainting(gg, o.screenshotAt == t + 1);
        // The tick's frame: shown (the front surface), or kept for its moment (smooth motion).
        const Surface& frame = gg.render.held ? gg.render.heldframe : gg.render.frontsurface;
        if (o.screenshotAt == t && !writeScreenshotBmp(frame, o.screenshotFile)) {
            std::fprintf(stderr, "korvat: cannot write the screenshot %s\n",
                         o.screenshotFile.c_str());
            status = 1;
        }
        if (o.saveAt == t) {
            std::string why = "Fehler";
            bool saved = false;
            guard([&] { saved = savegame(gg, o.saveName, &why); });
            if (!saved) {
                std::fprintf(stderr, "korvat: --save-at %ld %s: Speichern fehlgeschlagen: %s\n", t,
                             o.saveName.c_str(), cp1252ToUtf8(why).c_str());
                status = 1;
            }
        }
    };
    // The replay of the game played, when --record asks for it.
    auto writeRecord = [&] {
        if (o.record.empty()) return;
        std::string why;
        if (g.replay.rec.start.save.empty()) {
            std::fprintf(stderr, "korvat: --record %s: es wurde kein Spiel gespielt\n", o.record.c_str());
            status = 1;
        } else if (!writeReplayFile(g, o.record, why)) {
            std::fprintf(stderr, "korvat: Aufzeichnung nicht geschrieben: %s\n", cp1252ToUtf8(why).c_str());
            status = 1;
        }
    };
    if (o.hostPort != 0 || !o.join.empty()) {
        // A game for several from the command line: its lobby, then the game, then the end.
        std::string message;
        status = std::max(status, runNetCommandLine(g, o, lo, message));
        if (!message.empty()) std::fprintf(stderr, "korvat: %s\n", message.c_str());
        writeRecord();
        g.log.close();
        return status;
    }
    runMainLoop(g, lo);
    if (g.replay.mismatch != 0) {
        std::fprintf(stderr, "korvat: Wiedergabe %s: die Welt weicht bei Tick %ld von der Aufzeichnung ab\n",
                     o.replay.c_str(), g.replay.mismatch);
        status = 1;
    }
    writeRecord();
    g.log.close();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int status = run(argc, argv);
        liveGame.reset();
        return status;
    } catch (const std::exception& e) {
        logUnexpected(e.what());
        return 1;
    } catch (...) {
        logUnexpected("unknown exception");
        return 1;
    }
}
