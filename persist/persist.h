// The game's files: save folders and the mission script they start, the load page, the
// highscores with their screen, and the settings file. Sits on render/ (the load page and the
// highscore screen draw) and audio/.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>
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

// --- persist/stand.cpp ---
// Writes "stand.ini" and "stand.dat" of a save folder being written; false when not complete.
bool writeStand(Game& g, const std::filesystem::path& dir);
// True when the folder is a saved game with its state ("stand.ini").
bool hasStand(const Game& g, const std::filesystem::path& dir);
// The head of a save's "stand.ini": what it is and what loading needs before the tables.
void readStandHead(const Game& g, const std::filesystem::path& dir, StandHead& head);
// Everything of "stand.ini" and "stand.dat" after the record files were read: the script at
// its line, the game-wide values and the other tables.
void restoreStand(Game& g, const std::filesystem::path& dir);
// Loads the asteroid pictures a mission uses (empty: the game's own) when they differ.
void restoreAsteroidPictures(Game& g, const std::string& big, const std::string& small);
// Writes the small picture of the current frame that the load page shows.
void writePreview(Game& g, const std::filesystem::path& file);
// The keys and values of a text file of "key=value" lines.
std::map<std::string, std::string> readIni(const std::filesystem::path& file);
// "leicht", "normal", "schwer"; and back (-1 for anything else).
const char* difficultyName(int d);
int difficultyOf(std::string_view name);

// --- persist/campaign.cpp ---
// Reads "\saves\<folder>\kampagne.ini"; false when it lists no mission.
bool readCampaign(const Game& g, std::string_view folder, Campaign& c);
// Every campaign of the save folders, by folder name.
std::vector<Campaign> campaigns(const Game& g);
// The campaign that lists a mission folder, and the mission's index in it.
bool findMission(const Game& g, std::string_view mission, Campaign& c, int& index);
// "Mission 2: Geleitschutz nach Ardeen"; the folder's name for a folder of no campaign.
std::string missionTitle(const Game& g, std::string_view mission);
// How many missions of the campaign the player has reached (at least 1).
int missionsReached(const Game& g, std::string_view campaign);
// Keeps in the player's progress that count missions of the campaign are reached.
void markReached(Game& g, std::string_view campaign, int count);
// A mission folder's script was opened: campaign, progress, objective and message log follow.
// True when it continues the campaign that was running (chained by the script's "loadgame").
bool missionStarted(Game& g, std::string_view name, bool chained);
// A new game of the campaign from its mission index (0: the first), at the chosen difficulty.
void newGame(Game& g, const Campaign& c, int index);
// The battle's tables emptied (ships, shots, effects, pickups, the arriving fleets): what flew
// before a new game does not fly on into it.
void clearBattle(World& w);
// A new game from the first mission of the first campaign; false when there is none.
bool newGameFirst(Game& g);
// "Neues Spiel": the random sequence from the seed (the clock's when negative), the difficulty
// of the settings, the first mission of the first campaign.
void startNewGame(Game& g, long seed);
// The lost mission again from its start, with the score it began with.
void restartMission(Game& g);

// --- persist/loadpage.cpp ---
// The player's newest save ("Fortsetzen"); empty when there is none.
std::string newestSave(const Game& g);
// A name for a new save of the in-game menu: "spielstand<n>", one above the highest.
std::string nextSaveName(const Game& g);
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
// The settings the world's course depends on as they stand now (the random state, the rules
// view, detail and autopilot), with the opponents' thinking runs per tick.
RulesStart rulesNow(const Game& g, int kiPerTick);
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
