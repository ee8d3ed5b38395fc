// The game context: every piece of state of the running game in one place. `Game g{};` is a
// complete reset; it is made once at start-up (or once per test) and never allocated from
// during play. Procedures take it first: `void updatePos(Game& g)`.
#pragma once

#include <filesystem>

#include "ai/ai.h"
#include "audio/audio.h"
#include "combat/combat.h"
#include "core/log.h"
#include "core/random.h"
#include "input/input.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"

namespace korvat {

class Platform;

// Where the game reads and writes its files.
struct Files {
    std::filesystem::path root;      // the program folder
    std::filesystem::path userroot;  // the player's own files when root cannot be written (empty: root)
};

struct Game {
    World world;              // the world tables and game-wide variables
    Files files;              // program folder
    LogFile log;              // "\log.log"
    Random rnd;               // the game's one random generator
    ShellState shell;         // main loop, events, settings
    RenderState render;       // drawing surfaces, pictures, screen effects, HUD
    InputState input;         // key layout, text entry, cursor
    AudioState audio;         // sound voices
    CombatState combat;       // weapons and hits
    AiState ai;               // computer opponents
    MissionState missions;    // script, sectors, highscores
    PersistState persist;     // save games
    UiState ui;               // widgets and menu pages
    Platform* platform = nullptr;  // window, events and clock (not owned)
};

// Appends one line to the log.
void WriteLn(Game& g, std::string_view text);

// The program-folder file of a game path ("\saves\movie\ships.dat"); error 76 if it would leave
// the folder.
std::filesystem::path gameFile(const Game& g, std::string_view gamePath);

}  // namespace korvat
