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
// Loads the save folder "\saves\<name>\" and starts its script. With `files` the save's files
// are taken from there (a replay's copy) instead of the folder.
// False when the save could not be read (a message line and the log say why).
bool loadgame(Game& g, std::string_view name, const SaveFiles* files = nullptr);
// A save that could not be loaded: the message line and the log say why.
void loadRefused(Game& g, std::string_view name, const GameError& e);
// The files of a save folder the world is laid out from (the four record files, the script,
// stand.ini and stand.dat), as loadgame reads them, after an interrupted save of the folder was
// finished or rolled back; raises the game's error when the folder cannot be read.
SaveFiles readSaveFiles(Game& g, std::string_view name);
// True when the name, its links followed, lies inside the program folder or the player's.
bool insideGameFolders(const Game& g, const std::filesystem::path& file);
// The bytes of the file `name` among a save's files; null when it has none.
const std::string* saveFile(const SaveFiles& files, std::string_view name);
// True for the name of a file the world is laid out from.
bool saveWorldFile(std::string_view name);
// Saves the world into "\saves\<name>\"; false (told on the message line, and the reason in
// *why when given) when it failed.
bool savegame(Game& g, std::string_view name, std::string* why = nullptr);
// The files a save of the world now would have (the record files, stand.ini and stand.dat),
// made in memory: what a player joining a running game for several is sent.
SaveFiles worldSaveFiles(Game& g);
// A file the player keeps that could not be written: "<what>: <reason>" on the message line
// where the player looks, and the log with the error and the file.
void tellWriteFailure(Game& g, std::string_view what, const GameError& e);
// Finishes or rolls back an interrupted save of the folder `dir` ("\saves\<name>"): a complete
// new copy takes the folder's place, otherwise the old copy comes back; each step is logged.
void recoverSave(Game& g, const std::filesystem::path& dir);
// The same for every save folder with an interrupted save.
void recoverSaves(Game& g);
// Opens a script file (a game path) as the mission script; error 53 when it does not exist.
void openScript(Game& g, std::string_view path);
// The text of a script file (its game path) becomes the mission script.
void useScript(Game& g, std::string_view path, std::string text);

// --- persist/stand.cpp ---
// Writes "stand.ini" and "stand.dat" of a save folder being written; false with `ec` set when
// not complete.
bool writeStand(Game& g, const std::filesystem::path& dir, std::error_code& ec);
// The texts of "stand.ini" and "stand.dat" as writeStand writes them.
void standTexts(Game& g, std::string& ini, std::string& dat);
// True when the folder is a saved game with its state ("stand.ini").
bool hasStand(const Game& g, const std::filesystem::path& dir);
// The head of a save's "stand.ini": what it is and what loading needs before the tables.
void readStandHead(const Game& g, const std::filesystem::path& dir, StandHead& head);
// The same head from the text of a "stand.ini".
void standHeadOf(const Game& g, std::string_view ini, StandHead& head);
// Everything of "stand.ini" and "stand.dat" (their texts) after the record files were read:
// the script at its line, the game-wide values and the other tables.
void restoreStand(Game& g, std::string_view save, std::string_view ini, const std::string& bin);
// Loads the asteroid pictures a mission uses (empty: the game's own) when they differ.
void restoreAsteroidPictures(Game& g, const std::string& big, const std::string& small);
// Writes the small picture of the current frame that the load page shows.
void writePreview(Game& g, const std::filesystem::path& file);
// The keys and values of a text file of "key=value" lines.
std::map<std::string, std::string> readIni(const std::filesystem::path& file);
std::map<std::string, std::string> parseIni(std::string_view text);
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
// The same as shown to the player, in the player's language (the one above goes into saves).
std::string shownMissionTitle(const Game& g, std::string_view mission);
// How many missions of the campaign the player has reached (at least 1).
int missionsReached(const Game& g, std::string_view campaign);
// Keeps in the player's progress that count missions of the campaign are reached.
void markReached(Game& g, std::string_view campaign, int count);
// A mission folder's script was opened: campaign, progress, objective and message log follow.
// True when it continues the campaign that was running (chained by the script's "loadgame").
bool missionStarted(Game& g, std::string_view name, bool chained);
// The save folder of the first mission of the first campaign ("Neues Spiel"); empty when there
// is none.
std::string firstMission(const Game& g);
// "Nochmal": the lost mission again from its start, with the score it began with, asked for.
void restartMission(Game& g);

// --- persist/start.cpp ---
// What a game is laid out from.
struct GameStart {
    std::string save;                   // the save folder
    const SaveFiles* files = nullptr;   // its files as a replay carries them (else read from the folder)
    const RulesStart* rules = nullptr;  // a replay's or the first player's settings and random state,
                                        // taken over after the layout (else this machine's)
    long seed = -1;                     // a new game's random sequence (-1: the random state as it stands)
    int difficulty = -1;                // for a save without stand.ini (-1: as chosen in the options)
    long carry = 0;                     // the score a mission played again starts with
    bool autopilot = false;             // computer control flies the player's ship, whatever the save says
    bool ownsector = true;              // a campaign's mission in its own sector (replays of older make: no)
    bool record = true;                 // the running game's recording starts with it
};
// Keeps the state start-up left, before the demonstration is loaded, as the empty state every
// game is laid out from.
void keepFreshStart(Game& g);
// Lays the game out: the empty state, the inputs, the campaign mission's sector, the save; the
// game mode; the recording from here. False when the save could not be read (said on a message
// line; the running game goes on when its files could not be read at all).
bool beginGame(Game& g, const GameStart& s);
// The menus ask for a game; it is laid out before the next tick, so that no rest of the tick the
// click came in belongs to it.
void requestGame(Game& g, const PendingStart& s);
// Lays out the game asked for (true), if any.
bool beginRequestedGame(Game& g);

// --- persist/loadpage.cpp ---
// The player's newest save ("Fortsetzen"); empty when there is none.
std::string newestSave(const Game& g);
// A name for a new save of the in-game menu: "spielstand<n>", one above the highest.
std::string nextSaveName(const Game& g);
// Fills the list of save folders and opens the load page.
void laden(Game& g);
// Scrolls the load page's list by `rows` (negative: towards the newest), within the saves.
void scrollSaves(Game& g, long rows);
// The arrow keys on the load page: the save `step` rows below (above) the chosen one is chosen,
// the list scrolled to show it.
void pickSave(Game& g, long step);
// Enter on the load page: the chosen save starts (false: none chosen).
bool startPickedSave(Game& g);
// The text of a row of the load page: the mission's title, the day and time of the save to the
// second, and the folder's name for a save of a name of its own (a quick save).
std::string saveRowText(const SaveRow& row);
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
// The language texts are shown in: `cli` (--language, 0 German, 1 English, -1 none) for this run,
// else the one the player chose (conf.dat's "sprache"), else the environment's (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). Reads its catalogs from the program folder; a missing catalog is logged
// and leaves the texts German.
void applyLanguage(Game& g, int cli = -1);

// --- persist/replay.cpp ---
// The settings the world's course depends on as they stand now (the random state, the rules
// view, detail and autopilot), with the opponents' thinking runs per tick.
RulesStart rulesNow(const Game& g, int kiPerTick);
// Writes the running game's recording as a replay file; false with the file and the reason in
// error (and the reason alone, in the player's words, in *reason when given).
bool writeReplayFile(const Game& g, const std::filesystem::path& file, std::string& error,
                     std::string* reason = nullptr);
// Reads a replay file (see decodeReplay).
ReplayRead readReplayFile(const std::filesystem::path& file, Replay& out, std::string& error);
// The in-game menu's entry: the running game's replay goes to "replays/<save>-<time>.kvr"; a
// message line says where.
void saveRunningReplay(Game& g);

}  // namespace korvat
