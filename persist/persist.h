// The game's files: save folders and the mission script they start, the load page, the
// highscores with their screen, and the settings file. Sits on render/ (the load page and the
// highscore screen draw) and audio/.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "context/game.h"

namespace korvat {

// --- persist/savegame.cpp ---
// Loads the save folder "\saves\<name>\" and starts its script.
void loadgame(Game& g, std::string_view name);
// Saves the world into "\saves\<name>\".
void savegame(Game& g, std::string_view name);
// Finishes or rolls back an interrupted save of the folder `dir` ("\saves\<name>"): a complete
// new copy takes the folder's place, otherwise the old copy comes back; each step is logged.
void recoverSave(Game& g, const std::filesystem::path& dir);
// The same for every save folder with an interrupted save.
void recoverSaves(Game& g);
// Opens a script file (a game path) as the mission script; error 53 when it does not exist.
void openScript(Game& g, std::string_view path);

// --- persist/loadpage.cpp ---
// Fills the list of save folders and opens the load page.
void laden(Game& g);
// Draws and operates the load page (mode 6).
void gmenuedraw(Game& g);

// --- persist/highscore.cpp ---
// Scrambles a score text; empty on failure (logged).
std::string semikrypto(Game& g, std::string_view s);
// Unscrambles a score line; empty on failure (logged).
std::string semienkrypto(Game& g, std::string_view t);
// Sorts the table into the rank order of scorenames and scorevalues.
void rankScores(Game& g);
// The game is over: load the highscores and open the highscore screen.
void Scoreload(Game& g);
// Writes the highscore table.
void Scoresave(Game& g);
// Every frame of the highscore screen: the player's row shows the typed name.
void showTypedName(Game& g);
// The highscore screen of mode 4.
void gameoverdraw2(Game& g);

// --- persist/settings.cpp ---
// The settings file "\conf.dat": nine lines; a missing file or a bad line keeps the value.
void loadsettings(Game& g);
// Writes "\conf.dat" anew; a crash while writing never leaves half a file.
void savesettings(Game& g);

// --- persist/replay.cpp ---
// A game starts from the save `save`: its files, the random generator and the settings the
// world depends on become the start of the running game's recording. midTick: the game was
// started during a tick, whose rest also belongs to the start (the recording begins after it).
void startRecording(Game& g, std::string_view save, int kiPerTick, bool midTick);
// Lays out a replay's start as loadgame lays out a save: the save's tables and script from the
// replay's copy, then the random generator and the settings.
void loadReplayStart(Game& g, const ReplayStart& s);
// Writes the running game's recording as a replay file; false with the reason in error.
bool writeReplayFile(const Game& g, const std::filesystem::path& file, std::string& error);
// Reads a replay file (see decodeReplay).
ReplayRead readReplayFile(const std::filesystem::path& file, Replay& out, std::string& error);
// The in-game menu's entry: the running game's replay goes to "replays/<save>-<time>.kvr"; a
// message line says where.
void saveRunningReplay(Game& g);

}  // namespace korvat
