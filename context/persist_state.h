// State of the game's files: the save last loaded, the load page and the highscores. Written
// by persist/.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "context/surface.h"
#include "core/numbers.h"
#include "core/replayfile.h"

namespace korvat {

// The files of a save the world is laid out from, by name, as they were read.
using SaveFiles = std::vector<ReplayFileEntry>;

// One entry of the highscore table.
struct scoreentry {
    Long score;        // points
    std::string name;  // player name
    bool placed = false;  // working flag of the ranking
};

constexpr int kScoreEntries = 11;   // highscore entries 0..10 (10 = the current player)
constexpr int kSaveListSize = 18;   // rows of the load page

// The three constants of the score scrambling: length factor, digit offset, digit factor.
constexpr int kScoreL = 7;
constexpr int kScoreA = 40;
constexpr int kScoreF = 9;

// One mission of a campaign: its folder and the title players see.
struct CampaignMission {
    std::string folder;  // save folder of the mission ("velmora2")
    std::string title;   // "Geleitschutz nach Ardeen"
    std::string sector;  // the sector it is played in when started on its own (empty: as it is)
};

// A campaign as its folder's "kampagne.ini" describes it.
struct Campaign {
    std::string folder;                     // the campaign folder ("velmora"), home of its score.sco
    std::string title;                      // "Velmora"
    std::vector<CampaignMission> missions;  // in the order they are played
};

// What the load page shows of a save before loading it.
struct StandHead {
    std::string kampagne;  // campaign folder
    std::string mission;   // mission folder
    std::string titel;     // the mission's title
    std::string zeit;      // when it was saved
    int64_t shipmax = -1;  // highest ship slot the save holds (-1: not said)
    int difficulty = 1;    // 0 leicht, 1 normal, 2 schwer (-1: unknown)
    std::string sector;    // sector folder the game was in
    std::string astpic1;   // asteroid pictures of the mission (empty: the game's own)
    std::string astpic2;
};

// The size of the preview picture a save carries ("vorschau.bmp").
constexpr int kPreviewW = 256;
constexpr int kPreviewH = 192;

// One row of the load page.
struct SaveRow {
    std::string folder;    // the save folder
    std::string title;     // mission title (or the folder's name for a save of older make)
    std::string time;      // when it was saved
    int64_t stamp = 0;     // modification time of the folder, for the order newest first
};

// The state start-up leaves before the demonstration is loaded: every game is laid out from it
// (persist/start.cpp).
struct FreshStart;

// A game the menus asked for, laid out before the next tick.
struct PendingStart {
    bool wanted = false;
    std::string save;      // the save folder it starts from
    long seed = -1;        // a new game's random sequence (-1: the random state as it stands)
    int difficulty = -1;   // for a save without stand.ini (-1: as chosen in the options)
    long carry = 0;        // the score a mission played again starts with
};

// State of the save games, the load page and the highscores.
struct PersistState {
    std::shared_ptr<const FreshStart> fresh;  // the defined empty state games are laid out from
    PendingStart pending;  // a game asked for by the menus
    std::string cursave;  // name of the folder last loaded
    std::string kampagne; // campaign of the running game (its folder, "velmora"); empty: none
    std::string mission;  // mission folder whose script runs ("velmora2"); empty: no script
    long missionscore = 0;  // the player's score when the mission started ("Nochmal" starts there)
    long missionbegan = 0;  // the tick the mission started or was loaded at (its summary's time)
    std::vector<std::string> summary;  // a won mission's summary, shown at the start of the mission it led to
    int difficultychoice = 1;  // difficulty a new game starts at (settings): 0 leicht, 1 normal, 2 schwer
    int languagechoice = -1;   // language the player chose (settings "sprache"): 0 de, 1 en, -1 none yet

    // --- the load page ---
    std::array<std::string, kSaveListSize> savelist{};  // folder names shown on the load page
    std::array<SaveRow, kSaveListSize> saverows{};     // what each row shows of its save
    std::vector<SaveRow> allsaves;  // every save of the load page, newest first
    size_t savefirst = 0;           // the save shown in the list's first row (scrolled)
    long savepick = -1;             // the save chosen with the arrow keys (into allsaves), -1 none
    std::string previewfolder;  // the save whose preview picture is loaded
    Surface preview;            // that picture (empty: none)
    Surface ingamepicture;      // the game as it stood when the in-game menu opened, preview-sized
    RECT previewrect;
    long listx = 0;            // frame of the list: left, top, width, height
    long listy = 0;
    long listw = 300;
    long listh = 370;

    // --- the highscores ---
    std::array<scoreentry, kScoreEntries> scoretable{};     // 0..9 from the file, 10 = player
    std::array<std::string, kScoreEntries> scorenames{};    // names in rank order
    std::array<std::string, kScoreEntries> scorevalues{};   // scores in rank order, as text
    std::array<long, kScoreEntries> scorerowx{};            // where each rank's row stands (page points)
    std::array<long, kScoreEntries> scorerowy{};
    int newrank = 0;           // rank at which the current player was placed
    Byte blinkcount;           // frame counter of the name entry
};

}  // namespace korvat
