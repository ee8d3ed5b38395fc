// Missions and sector maps: the script interpreter, sector folders, highscores, game start and
// end.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"

namespace korvat {

struct Game;

// One scenery object of the sector, read from its description file.
struct sectorobj {
    Boolean active;    // the description has been read
    Long x;            // screen x of the top-left when the camera is at world 0
    Long y;            // screen y likewise
    Long z;            // parallax divisor (1 = fixed in the world, 0 = not drawn)
    Long fbx;          // stored from the description
    Long fby;          // stored from the description
    Integer objtype;   // drawing pass and behaviour (3 = solid)
    Integer layer;     // stored from the description
    Integer picindex;  // index into objpics of the object's picture (0 = none)
};

// One entry of the highscore table.
struct scoreentry {
    Long score;        // points
    std::string name;  // player name
    bool placed = false;  // working flag of the ranking
};

constexpr int kKeywords = 41;       // keyword table entries 0..40 (34..40 empty)
constexpr int kScoreEntries = 11;   // highscore entries 0..10 (10 = the current player)
constexpr int kSaveListSize = 18;   // rows of the load page

// The three constants of the score scrambling: length factor, digit offset, digit factor.
constexpr int kScoreL = 7;
constexpr int kScoreA = 40;
constexpr int kScoreF = 9;

// State of the mission script, the sector, the load page and the highscores.
struct MissionState {
    // --- the mission script ---
    std::string scripttext;    // the whole script file as read by openScript
    size_t scriptpos = 0;      // read position of the next line in scripttext
    bool scriptopen = false;   // a script stream is open
    std::string scriptfile;    // game path of the open script (for the log)
    int scriptcmd = 0;         // keyword index of the last line executed (0..40)
    std::string scriptarg;     // argument of the last keyword match, "fc" for no match
    std::string scriptline;    // the line being executed
    int waitticks = 0;         // countdown of "warte "
    int untilkeycode = 0;      // key binding awaited by "untilkey:"
    int zoomtarget = 0;        // zoom value awaited by "setzoom "
    int templatesel = 0;       // ship template changed by the equipment commands
    std::string gatepath;      // sector folder that "nextlevel" leads to
    bool moviemode = false;    // a film sequence is running: no HUD, black bars

    // --- the sector ---
    std::vector<sectorobj> sectorobjs;  // scenery of the sector, entries 0..n (entry n all zero)
    std::string objfiletext;   // the description file being read
    size_t objfilepos = 0;     // read position in objfiletext

    // --- the load page ---
    std::array<std::string, kSaveListSize> savelist{};  // folder names shown on the load page
    long listx = 0;            // frame of the list: left, top, width, height
    long listy = 0;
    long listw = 300;
    long listh = 370;

    // --- the highscores ---
    std::array<scoreentry, kScoreEntries> scoretable{};     // 0..9 from the file, 10 = player
    std::array<std::string, kScoreEntries> scorenames{};    // names in rank order
    std::array<std::string, kScoreEntries> scorevalues{};   // scores in rank order, as text
    std::array<long, kScoreEntries> scorerowx{};            // where each rank's row stands
    std::array<long, kScoreEntries> scorerowy{};
    int newrank = 0;           // rank at which the current player was placed
    Byte blinkcount;           // frame counter of the name entry

    MissionState() {
        // Room for every line a script holds, so stepping never allocates.
        scriptarg.reserve(256);
        scriptline.reserve(256);
        gatepath.reserve(128);
    }
};

// --- missions/script.cpp ---

// Opens a script file (a game path) as the mission script; error 53 when it does not exist.
void openScript(Game& g, std::string_view path);
// Executes at most one line of the mission script.
void scriptStep(Game& g);
// Re-tests the "warte " and "untilnoalien:" waits.
void scriptWaitCheck(Game& g);
// The keyword match: scriptarg becomes the rest of the line, or "fc" when it does not start with
// the keyword.
void matchKeyword(Game& g, std::string_view keyword, std::string_view line);
// The keyword of entry k (0..40; 34..40 are empty).
std::string_view scriptKeyword(int k);
// The "clear" command: every ship but the player's and every bonus item goes.
void gegnerweg(Game& g);
// Checks every mission script of the save folders; prints each fault with file and line.
// Returns the number of faults.
int checkScripts(Game& g);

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

// --- missions/highscore.cpp ---

// The game is over: load the highscores and open the highscore screen.
void Scoreload(Game& g);
// Writes the highscore table.
void Scoresave(Game& g);
// Sorts the table into the rank order of scorenames and scorevalues.
void rankScores(Game& g);
// Every frame of the highscore screen: the player's row shows the typed name.
void showTypedName(Game& g);
// Scrambles a score text; empty on failure (logged).
std::string semikrypto(Game& g, std::string_view s);
// Unscrambles a score line; empty on failure (logged).
std::string semienkrypto(Game& g, std::string_view t);

// --- persist/loadpage.cpp ---

// Fills the list of save folders and opens the load page.
void laden(Game& g);

}  // namespace korvat
