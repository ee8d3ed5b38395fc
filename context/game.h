// The game context: every piece of state of the running game in one place, below every room of
// the game. `Game g{};` is a complete reset; it is made once at start-up (or once per test) and
// never allocated from during play. Procedures take it first: `void updatePos(Game& g)`.
//
// The context holds data only: each room's state record lives in a header of this folder
// (`world_state.h`, `render_state.h`, ...), so that the context sits below the rooms whose
// procedures write it. Beside the records it offers the few helpers every room needs (the log,
// the program folder, the view test) and the two side doors through which a lower room reaches
// the top floor; the shell installs them at start-up.
#pragma once

#include <filesystem>
#include <string_view>

#include "context/ai_state.h"
#include "context/audio_state.h"
#include "context/combat_state.h"
#include "context/input_state.h"
#include "context/missions_state.h"
#include "context/net_state.h"
#include "context/persist_state.h"
#include "context/render_state.h"
#include "context/replay_state.h"
#include "context/shell_state.h"
#include "context/ui_state.h"
#include "context/world_state.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/random.h"

namespace korvat {

class Platform;
struct Game;

// Where the game reads and writes its files.
struct Files {
    std::filesystem::path root;      // the program folder
    std::filesystem::path userroot;  // the player's own files when root cannot be written (empty: root)
};

// What a modal wait asks of the main loop.
enum class WaitStep {
    Events,  // handle window events: the one arriving within ms milliseconds (0: all waiting now)
    Frame,   // draw one frame, run one world tick, then handle the waiting events
};

// The side doors: procedures of the top floor that lower rooms call through the context. The
// shell installs them at start-up; without them (a bare test context) they do nothing.
struct SideDoors {
    // The modal wait helper: story pages, the key capture and picture loading keep the window
    // alive through it (render/, missions/, ui/).
    void (*wait)(Game& g, WaitStep step, int ms) = nullptr;
    // Enters the sector of a folder: the star gate's jump (world/) into the next mission
    // (missions/, above the world).
    void (*enterSector)(Game& g, std::string_view folder) = nullptr;
    // Whether a story page that waits for a key turns now, told whether a key is down and how
    // long the page has waited (missions/); a game for several turns it otherwise (the shell).
    // Without it the key turns it.
    bool (*pageTurns)(Game& g, bool keyDown, int64_t waitedMs) = nullptr;
};

struct Game {
    World world;              // the world tables and game-wide variables
    Files files;              // program folder
    LogFile log;              // "\log.log"
    Random rnd;               // the game's one random generator
    ShellState shell;         // main loop, events, settings
    RenderState render;       // drawing surfaces, pictures, screen effects, HUD
    InputState input;         // key table, key layout, text entry, cursor
    AudioState audio;         // sound voices
    CombatState combat;       // weapons and hits
    AiState ai;               // computer opponents
    MissionState missions;    // script and sector
    PersistState persist;     // save games, load page, highscores
    UiState ui;               // widgets and menu pages
    ReplayState replay;       // the running game's recording, the replay played back
    NetState net;             // network play: the session, the Mehrspieler pages' requests
    SideDoors doors;          // installed by the shell
    Platform* platform = nullptr;  // window, events and clock (not owned)
};

// --- context/game.cpp ---
// Appends one line to the log.
void WriteLn(Game& g, std::string_view text);
// The program-folder file of a game path ("\saves\movie\ships.dat"); error 76 if it would leave
// the folder.
std::filesystem::path gameFile(const Game& g, std::string_view gamePath);
// A file or folder named by a script or a save must stay inside the program folder: otherwise
// the refusal is logged and error 76 raised.
void refuseOutside(Game& g, std::string_view path);
// True when a 100 x 100 object at world (x, y) touches the view.
bool aufbildschirm(const Game& g, long x, long y);
// The same test for a point already in view coordinates.
bool aufbildschirm2(const Game& g, long x, long y);
// Lets the game go on during a modal wait, through the shell's wait helper.
void modalWait(Game& g, WaitStep step, int ms = 0);
// Enters the sector of a folder through the shell's side door.
void enterSector(Game& g, std::string_view folder);

}  // namespace korvat
