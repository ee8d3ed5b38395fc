// The shell, the top floor: the paced main loop and the game modes, window events, the command
// line, the start-up sequence, the launcher and the data check. It calls every room below and
// installs the context's side doors (the modal wait helper and the sector jump).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/game.h"
#include "platform/platform.h"

namespace korvat {

// What the command line asks for.
struct Options {
    bool help = false;          // --help
    bool version = false;       // --version
    std::string root;           // --root DIR: the program folder
    bool windowed = false;      // --windowed
    bool fullscreen = false;    // --fullscreen
    int modeW = 0;              // --mode WxH (0: from the settings file)
    int modeH = 0;
    bool noLauncher = false;    // --no-launcher
    int language = -1;          // --language de|en: 0 German, 1 English (-1: as chosen or the environment's)
    bool headless = false;      // --headless: no window, no sound
    bool fast = false;          // --fast: no tick pacing
    long ticks = 0;             // --ticks N: quit after N ticks (0: run until closed)
    int kiPerTick = 42;         // --ki-per-tick K: opponent thinking runs between two ticks
    long screenshotAt = 0;      // --screenshot-at N FILE (0: none)
    std::string screenshotFile;
    std::string load;           // --load NAME
    long saveAt = 0;            // --save-at N NAME (0: none)
    std::string saveName;
    bool checkData = false;     // --check-data
    bool autopilot = false;     // --autopilot
    std::string record;         // --record FILE: the game's replay is written there at the end
    std::string replay;         // --replay FILE: plays a replay back
    bool newGame = false;       // --new-game: the campaign's first mission, as "Neues Spiel"
    int difficulty = -1;        // --difficulty leicht|normal|schwer (-1: from the settings)
    bool haveSeed = false;      // --seed N given
    long seed = 0;              // the random sequence of a new game
    int smooth = -1;            // --smooth on|off: 1 on, 0 off (-1: as the settings say)
    int renderer = 0;           // --renderer software|gpu: 1 software, 2 gpu (0: as the
                                // display system reports)
    int hostPort = 0;           // --host PORT: open a game for several (0: none)
    std::string join;           // --join HOST:PORT
    std::string name;           // --name NAME in a game for several
    int players = 2;            // --players N: the host starts when N players are in
    bool teams = false;         // --teams: team against team instead of together
    double netLoss = 0;         // --net-loss P: share of the packets sent that is lost (tests)
    int netDelay = 0;           // --net-delay MS: every packet sent is held this long (tests)
    bool netSearchLocal = false;  // --net-search local: games nearby only on this machine
    int tickMs = 0;             // --tick-ms MS: the least time between two ticks (0: as set)
};

// How the main loop runs.
struct LoopOptions {
    int kiPerTick = 42;   // Ki runs between two ticks
    long maxTicks = 0;    // end after this many ticks (0: until closed)
    std::function<void(Game&)> afterTick;  // called after the frame of every tick
};

// --- shell/cli.cpp ---
// Reads the command line into o. A bad argument gives false and a one-line message in error.
bool parseCommandLine(int argc, const char* const* argv, Options& o, std::string& error);
// The text of --help.
std::string usageText();

// --- shell/startup.cpp ---
// The program folder: --root, else KORVAT_ROOT (env may be null), else "data" beside the
// executable.
std::filesystem::path programFolder(const std::string& rootArg, const char* env,
                                    const std::filesystem::path& exeDir);
// The start-up sequence: log, settings, display, static tables and star field; mode 1.
// Uses g.platform when it is already set, else opens the window (or the headless back end).
// False when the program cannot run (no window); the reason is in error.
bool startup(Game& g, const Options& o, std::string& error);
// The version as the game writes it: "Korvat" + separator + "0.10" (minor and revision joined).
std::string versionLine(std::string_view separator);
// True when the program folder is the installed data beside the bin folder of exeDir.
bool installedFolder(const std::filesystem::path& root, const std::filesystem::path& exeDir);

// --- shell/launcher.cpp ---
// What the launcher ended with.
enum class LauncherResult { Start, Quit, NoWindow };
// The launcher window: lists the display's modes, "Fenstermodus", "Korvat Starten",
// "B&eenden". Start writes the chosen mode into the settings file. "Fenstermodus" starts ticked
// as launcherWindowTicked says for the command line's --windowed / --fullscreen.
LauncherResult runLauncher(Game& g, bool cliWindowed, bool cliFullscreen);
// Whether "Fenstermodus" starts ticked (the settings read): --windowed ticks it, --fullscreen
// clears it, else it shows the stored choice (unticked while there is no settings file).
bool launcherWindowTicked(const Game& g, bool cliWindowed, bool cliFullscreen);
// The mode box's text before a mode is picked: the stored screen size "(wie zuletzt)", or the
// standard one "(Standard)" while there is no settings file yet.
std::string storedModeText(const Game& g);
// The mode chosen in the launcher taken into the settings: a chosen mode sets the size and
// depth; no mode keeps the stored one (1024 x 768 when none is stored); "Fenstermodus"
// selects the window (fullscreen 0), else the full screen (1).
void applyLauncherChoice(Game& g, bool haveMode, int width, int height, int bits, bool windowed);

// --- shell/userdata.cpp ---
// The folder for the player's own files when the program folder cannot be written:
// $XDG_DATA_HOME/korvat, else ~/.local/share/korvat (home may be null: none).
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home);
// An installed game (or a program folder that cannot be written): settings, logs, save
// folders, highscores and screenshots go to the user's data folder, and save folders missing
// there are copied from the program folder. When the user's data folder cannot be written
// either, a temporary folder of this run's takes its place and *note says so. False when no
// writable folder can be found at all.
bool chooseWriteFolder(Game& g, const char* xdgDataHome, const char* home, bool installed,
                       std::string* note = nullptr);

// --- shell/saver.cpp ---
// The screen saver's control hints on the upper message line during a game.
void saverHints(Game& g);

// --- shell/loop.cpp ---
// The main loop: events first, then a tick at most every 60 ms (no catch-up), opponents
// thinking between ticks, waiting for events until the next tick is due.
void runMainLoop(Game& g, const LoopOptions& lo);
// Arrival step, world tick and frame: one pass of the loop's tick, its input frame fed from a
// replay or filled by the devices.
void runTick(Game& g);
// The end of a tick for the replays: the recording takes the tick's frame (and the world's
// hash every 100 ticks); a replay compares its hash and stops at the first difference.
void endTickReplay(Game& g);
// One world tick.
void GameLoop(Game& g);
// One frame.
void drawLoop(Game& g);
// The page a mode draws over the world and its HUD: the highscore table, the load page.
void drawModePage(Game& g);
// Handles one window event: key table, text entry, mouse cursor and buttons, quit.
void handleEvent(Game& g, const PlatformEvent& ev);
// Lets waiting window events run (drains the queue without blocking); a stop signal is a quit.
void DoEvents(Game& g);

// --- shell/stopsignals.cpp ---
// SIGTERM, SIGINT and SIGHUP from now on only note themselves; the loops end the program as
// when its window is closed (a game for several says its goodbye first).
void watchStopSignals();
// The stop signal that came (0: none).
int stopSignal();
// A stop signal came: the program is to quit (g.shell.quit, logged once).
bool noticeStopSignal(Game& g);
// The window is minimised: wait until it is restored, then bring the display back.
void switchtodd(Game& g);
// Shows the back buffer.
void flipPage(Game& g);
// The frame rate as the HUD shows it: one decimal ("16.7", "0.5").
std::string formatFrameRate(double fps);

// Time between two frames of the display: its refresh rate, 60 Hz when it tells none.
int64_t framePeriod(Platform& p);
// Smooth motion while the main loop waits for the next tick: draws the in-between frame that is
// due at `now` (true), or brings `wake` forward to the moment the next one is.
bool betweenFrameStep(Game& g, int64_t now, int64_t& wake);
// Around a tick of the main loop at `now`: before it the last tick's held frame is shown at its
// moment and, with smooth motion, the world is kept for the in-between frames and the tick's
// frame will be held; after it the next in-between frame is timed.
void beginPacedTick(Game& g, int64_t now);
void endPacedTick(Game& g, int64_t now);

// Counts a frame shown in a window: the frame rate of the HUD every 30 frames, and a line
// "Bilder/s: N" in the log once a second. Headless runs show no rate.
void frameShown(Game& g);

// --- shell/smooth.cpp ---
// In-between frames are drawn now: smooth motion is on, frames are drawn into a window, and
// the world runs on the screen (in flight, or behind a menu, the load page, the highscores or
// an end screen) with no fade or wait under way.
bool smoothWanted(const Game& g);
// Keeps the world as it stands before a tick: the start of the in-between frames' motion.
void keepWorldBefore(Game& g);
// Every moving thing of w (ships, asteroids, shots, missiles, effects, fragments, the camera,
// the star field) placed at fraction t (0..1) of its way from its place in `before`; what
// jumped farther than any motion, or is new, stays where it is.
void placeBetween(World& w, const World& before, double t);
// Draws and shows one in-between frame at fraction t of the way from the tick before to the
// last tick. It leaves the world, the screen state, the menus and the random numbers as they
// were and plays no sound; beam weapons are left to the tick's frame.
void drawBetween(Game& g, double t);
// Keeps aside everything drawing may write (world, screen, pages, sector objects, random state,
// input) in the in-between store, and puts it back after a frame drawn on the copy.
void keepDrawnState(Game& g);
void putBackDrawnState(Game& g);

// The side doors of the context: the modal wait helper and the sector jump (called by
// start-up; a test that runs the main loop on its own context calls it too).
void installSideDoors(Game& g);

// --- shell/players.cpp ---
// One tick of a game for several players: frames[k] is the input of player slot k (0: the own
// player of owni), computer[k] marks the slots computer control flies from this tick on. The
// devices fill g.input.sampled, the local player's frame for a later tick.
void runPlayersTick(Game& g, const InputFrame (&frames)[kPlayerSlots], const bool (&computer)[kPlayerSlots]);
// The recording of a game for several takes the tick's frames of every slot and who the
// computer flies (and the world's hash every 100 ticks).
void recordPlayersTick(Game& g, const InputFrame (&frames)[kPlayerSlots], const bool (&computer)[kPlayerSlots]);
// The local player is another than slot 0 and flies: its own view is drawn over the rules
// view's frame.
bool ownViewShown(const Game& g);
// After a tick the own camera closes in on the own ship as the rules view's camera does.
void moveOwnView(Game& g);
// The own view put into the world for drawing: the own ship as the player's, the own camera
// (at fraction t of its way from the tick before), the local screen size and detail.
void placeOwnView(Game& g, double t);
// Draws the own view over the tick's frame on a copy of the moment: the world, the menus, the
// random numbers stay as they were; the mouse's aim and buttons are taken from this view.
void drawOwnView(Game& g);

// --- shell/netstart.cpp ---
// The start record of a game for several, made by the first player's machine.
// The rules' part: the random state the game is laid out from, and the first player's screen
// as the rules view.
struct NetStart : RulesStart {
    std::string version;      // the game's version line: every machine runs the same rules
    std::string save;         // the save every machine loads from its own disk
    uint64_t sum = 0;         // check sum of the save's files
    int difficulty = 1;
    int players = 2;          // 2..4
    int mode = 0;             // 0 co-op in the save's mission, 1 team against team
};
// The check sum of a save's files as the world reads them; 0 with a message in error when the
// save cannot be read.
uint64_t saveCheckSum(Game& g, const std::string& save, std::string& error);
// The record's bytes (text, at most a few hundred bytes).
std::string encodeNetStart(const NetStart& s);
// Reads a record; false with a German message when it is no start record of this game or a
// value is out of range.
bool decodeNetStart(std::string_view bytes, NetStart& out, std::string& error);
// The record of a game of `save` on the first player's machine: its screen, settings and random
// state as they stand now, before the game is laid out.
NetStart makeNetStart(Game& g, const std::string& save, int kiPerTick, int players, int mode);
// Lays the game out as the record says, the local player in localSlot: the save compared by
// check sum and loaded from the record's random state on emptied tables, the rules view, the
// players' ships. The local screen stays in the own view. False with a German message when this
// machine cannot play it (another version, another save).
bool beginNetGame(Game& g, const NetStart& s, int localSlot, std::string& error);
// The world as it stands, for a player joining the running game: the files a save would have
// and the players' seats, in one piece (at most net::kMaxWorldBytes).
std::string encodeNetWorld(Game& g);
// Reads such a piece into the save's files and the seats' text; false with a German message
// when it is no world of this game, a file is not one of a save's, or a size is out of range.
bool decodeNetWorld(std::string_view bytes, SaveFiles& files, std::string& seats, std::string& error);
// Joins a running game: laid out as beginNetGame does, then the sent world loaded over it from
// memory (nothing is written), the seats taken over. False with a German message when the
// world cannot be read; a world that cannot be loaded leaves a game that is no game of this
// session's (the caller leaves it).
bool joinNetGame(Game& g, const NetStart& s, int localSlot, std::string_view world, std::string& error);

// --- shell/replay.cpp ---
// Starts playing a replay back: its start laid out, then each tick fed its recorded frame (the
// main loop stops at the end or where the world differs from the recorded hash).
void beginReplay(Game& g, Replay&& r);

// --- shell/screen.cpp ---
// A screen size the game can show: 320 x 200 to 8192 x 8192.
bool screenSizeOk(int width, int height);
// The screen and the view take a new size: the world's sizes, the back buffer, the menu pages
// laid out anew at once. Nothing when the size is the same or not one the game can show.
void setViewSize(Game& g, int swidth, int sheight, int viewwidth, int viewheight);
// Runs at the start of every tick: a replay's size change recorded before this tick (when the
// tick is one of the replay's), then the screen the player chose on the video page (size and
// full screen; a running game's recording keeps a new size, a replay keeps its own), written to
// the settings.
void applyScreenChange(Game& g, bool replayTick);

// --- shell/netplay.cpp ---
// The save of the campaign's current mission (the last one reached), for a game together.
std::string currentMissionSave(const Game& g);
// Opens the session: as the first player on hostPort, or (hostPort 0) joining the game at
// joinAddress ("host:port"). False with a German message in error.
bool openNetSession(Game& g, uint16_t hostPort, const std::string& joinAddress, const std::string& name,
                    double loss, int delayMs, std::string& error);
// The game of the open session laid out on this machine: the first player's makes the start
// record (of `save`, played as g.net.mode) and sends it, the others read it. False with a
// German message.
bool startNetGameHere(Game& g, const std::string& save, std::string& error);
// The lockstep loop of a started game, until it ends, the player leaves it, the window closes (or
// a stop signal comes) or lo.maxTicks ticks have run; true in the last case, where the others
// may still need this machine's last frames or bundles.
bool runNetLoop(Game& g, const LoopOptions& lo);
// The door of a story page that waits for a key (SideDoors::pageTurns): alone, the key turns
// it; in a game for several the first player's key turns it for everyone, another player's key
// only on that player's screen, and after kNetPageMs it turns by itself.
constexpr int64_t kNetPageMs = 20000;
bool netPageTurns(Game& g, bool keyDown, int64_t waitedMs);
// A game under way whose session has ended (the first player left, the connection broke) is
// marked ended with the reason, for whatever waits to see.
void noticeNetEnd(Game& g);
// Leaves the session (after a short while for what the others still need when `linger`) and
// gives the screen back to the player's own view.
void closeNetGame(Game& g, bool linger);
// What the Mehrspieler pages asked for, in the main menu: open, join, leave, start; a started
// game runs here until it ends, then the main menu comes back (true: a game was played).
bool netMenuStep(Game& g, const LoopOptions& lo);
// --host / --join: the lobby on a plain screen until --players are in (or the host starts),
// then the game. 0 when it ended normally, 1 with a German message when it could not be played.
int runNetCommandLine(Game& g, const Options& o, const LoopOptions& lo, std::string& message);

// --- shell/checkdata.cpp ---
// Loads and checks everything the game reads; prints each fault with its file. Returns the
// number of faults.
int checkData(Game& g);
// What the game cannot start without, in the cheap form of every start: the program folder,
// the pictures, the ship classes (present, of their size), the demonstration and the start-up
// sectors. Each entry names a file or folder and what is wrong; empty when all is there.
std::vector<std::string> missingData(Game& g);

}  // namespace korvat
