// State of the game's files: the save last loaded, the load page and the highscores. Written
// by persist/.
#pragma once

#include <array>
#include <string>

#include "core/numbers.h"

namespace korvat {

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

// State of the save games, the load page and the highscores.
struct PersistState {
    std::string cursave;  // name of the folder last loaded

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
};

}  // namespace korvat
