// Missions and sector maps: the script interpreter, the sectors, the story pages and the check
// of the scripts. Sits on persist/ (a script may load a save), world/ (a script inserts ships),
// render/ and audio/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "context/game.h"

namespace korvat {

// The script commands, by their index in the keyword table (missions/script.cpp).
enum ScriptCommand : int {
    kCmdFadeInfo = 0,
    kCmdLoadGame = 1,
    kCmdNewMessage = 2,
    kCmdUntilKey = 3,
    kCmdUntilNoAlien = 4,
    kCmdInsertArmada = 5,
    kCmdInsertShip = 6,
    kCmdInsertedShipX = 7,
    kCmdInsertedShipY = 8,
    kCmdInsertedShipFriendly = 9,
    kCmdSetFocusOnShip = 10,
    kCmdSetZoom = 11,
    kCmdWait = 12,
    kCmdClear = 13,
    kCmdMovieOn = 14,
    kCmdMovieOff = 15,
    kCmdAutopilotOn = 16,
    kCmdAutopilotOff = 17,
    kCmdSetNumShips = 18,
    kCmdEditShipConfig = 19,
    kCmdPrimaryWeapon = 20,
    kCmdShield = 21,
    kCmdLightningUp = 22,
    kCmdPhaserUp = 23,
    kCmdAdMissiles = 24,
    kCmdMissiles = 25,
    kCmdDetPacks = 26,
    kCmdLoadMap = 27,
    kCmdJumpGatePath = 28,
    kCmdNextLevel = 29,
    kCmdFadeGraphic = 30,
    kCmdFadeText = 31,
    kCmdLoadAsteroids1 = 32,
    kCmdLoadAsteroids2 = 33,
    kCmdNone = 34,        // the first empty entry: a line that is no command
    // The game's own addition beyond the table: "ziel " sets the mission's objective. It is
    // matched before the table, so the table's entries keep their indices.
    kCmdObjective = 41,
};

// The keyword of the objective command.
constexpr std::string_view kObjectiveKeyword = "ziel ";

// --- missions/script.cpp ---

// Executes at most one line of the mission script.
void scriptStep(Game& g);
// Re-tests the "warte " and "untilnoalien:" waits.
void scriptWaitCheck(Game& g);
// The keyword match: scriptarg becomes the rest of the line, or "fc" when it does not start with
// the keyword.
void matchKeyword(Game& g, std::string_view keyword, std::string_view line);
// The keyword of entry k (0..40; 34..40 are empty; 41 the objective's "ziel ").
std::string_view scriptKeyword(int k);
// At the end of a script: when it was the last mission of the running campaign, the campaign is
// won (the closing screen, then the highscores).
void campaignEndCheck(Game& g);
// The longest objective text.
constexpr size_t kMaxObjective = 120;
// The "ziel " command: the objective the HUD shows until the next one. A text beginning with
// "@tor " marks the star gate on the radar, "@<slot> " that ship.
void setObjective(Game& g, std::string_view text);
// Matches a line against the commands: the objective first, then the table in order. Returns
// the command's index (kCmdNone or above for no command); scriptarg holds its argument.
int matchCommand(Game& g, std::string_view line);
// The "clear" command: every ship but the player's and every bonus item goes.
void gegnerweg(Game& g);

// --- missions/check.cpp ---
// Checks every mission script of the save folders; prints each fault with file and line.
// Returns the number of faults.
int checkScripts(Game& g);
// Every text of the content a player reads, as the catalogs key it: the scripts' messages,
// orders and fade captions, the story pages line by line, the campaigns' and missions' titles.
std::vector<std::string> contentTexts(Game& g);

// --- missions/fade.cpp ---
// One step of the fade-info screen (a story page started by the script).
void fadeinfo(Game& g, std::string_view info);

// --- missions/sector.cpp ---

// Enters the sector of a folder (a game path such as "\objs\thetest\").
void jumptogal(Game& g, std::string_view folder);
// Releases every object picture, keeping the names.
void clearobjsur(Game& g);
// Loads every bitmap of the folder as an object picture.
void loadSectorPictures(Game& g, std::string_view folder);
// Reads the object descriptions of the folder into sectorobjs.
void loadSectorObjects(Game& g, std::string_view folder);
// Reads one description file into sectorobjs[i].
void readObjectFile(Game& g, std::string_view path, int i);
// Reads one line of the description file being read.
void readObjectLine(Game& g, int i);
// The file names of a folder in byte order: pictures (".bmp") or the other files.
std::vector<std::string> listFolderFiles(const Game& g, std::string_view folder, bool pictures);

}  // namespace korvat
