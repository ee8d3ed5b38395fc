// State of the world: every table and game-wide variable of the running game. Written by the
// world tick (world/), the weapons (combat/) and the computer pilots (ai/); read by everyone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/numbers.h"
#include "core/records.h"

namespace korvat {

// Table sizes (entries; tables are 0-based).
constexpr int kShips = 21;
constexpr int kShots = 251;
constexpr int kRockets = 51;
constexpr int kFlashes = 61;
constexpr int kExplosions = 51;
constexpr int kSmoke = 51;
constexpr int kSparks = 101;
constexpr int kFragments = 101;
constexpr int kCinders = 101;
constexpr int kBolts = 6;
constexpr int kPickups = 101;
constexpr int kBgObjects = 51;
constexpr int kTemplates = 11;
// Players of one game: the own player and up to three more over the network.
constexpr int kPlayerSlots = 4;

// The game modes (World::mo).
enum GameMode : int16_t {
    kModeMenu = 1,      // the main menu over the demonstration
    kModeGame = 2,      // the player's game
    kModeGameOver = 4,  // the highscore screen
    kModeLoadPage = 6,  // the load page over the demonstration
    kModeFailed = 7,    // the mission has failed: "Nochmal" or "Hauptmenü"
    kModeWon = 8,       // the campaign is won: the closing screen before the highscores
};

// The colour of one lightning bolt.
struct rgbcolor {
    Byte r;
    Byte g;
    Byte b;
};

// The world tables and the game-wide variables.
struct World {
    // --- tables ---
    std::array<objrec, kShips> ships{};           // every ship, by slot
    std::array<ctlrec, kShips> shipctl{};         // controls of each slot for this tick
    std::array<statrec, kShips> shipstats{};      // score, kills and deaths per slot
    std::array<classrec, kShips> shipclasses{};   // ship type definitions
    std::array<partrec, kShips> hitflares{};      // flares where a shield was hit
    std::array<objrec, kShips> asteroids{};       // asteroids; index i follows slot i while its shiptype is 0
    std::array<objrec, kBgObjects> bgobjects{};   // background decorations (screen coordinates)
    std::array<objrec, 1> gate{};                 // the star gate of the sector
    std::array<partrec, kShots> shots{};          // projectiles
    std::array<partrec, kRockets> rockets{};      // guided missiles
    std::array<partrec, kFlashes> flashes{};      // muzzle flashes
    std::array<partrec, kExplosions> explosions{};  // small explosions
    std::array<partrec, kSmoke> smoke{};          // smoke puffs of missiles
    std::array<partrec, kSparks> sparks{};        // sparks of debris
    std::array<partrec, kFragments> fragments{};  // hot fragments that still hit
    std::array<partrec, kCinders> cinders{};      // slower hot fragments that still hit
    std::array<partrec, kBolts> bolts{};          // lightning bolts
    std::array<rgbcolor, 3> boltcolors{};         // colours of the lightning bolts
    std::array<starlayer, 3> starlayers{};        // the parallax star field
    std::array<pickuprec, kPickups> pickups{};    // bonus items
    std::array<pickuprec, kTemplates> shiptemplates{};  // ship equipment by level 0..10
    boxrec shipbox{};                             // box around all active ships this tick

    // Rotating cursors of the short-lived tables.
    int shotcursor = 0;
    int rocketcursor = 0;
    int flashcursor = 0;
    int explosioncursor = 0;
    int smokecursor = 0;
    int sparkcursor = 0;
    int fragmentcursor = 0;
    int cindercursor = 0;
    int boltcursor = 0;
    int pickupcursor = 0;
    int hitflarecursor = 0;

    // --- game-wide variables ---
    Integer owni;           // slot of the player's ship
    int16_t mo = 0;         // current game mode (GameMode)
    int16_t oldmo = 0;      // game mode of the previous tick
    Long score;             // the player's score as shown
    Long shakex;            // camera: world x at the view's left
    Long shakey;            // camera: world y at the view's top
    Integer SWidth{1024};   // view width in pixels
    Integer SHeight{768};   // view height in pixels
    Integer ScreenWidth{1024};   // display mode width chosen at start-up
    Integer ScreenHeight{768};   // display mode height chosen at start-up
    Integer screencolors{32};    // colour depth of the display mode
    Currency grdivi{1};     // scale factor of all drawing
    Integer sel;            // ship selected by the player
    Integer getroffen;      // result of the last hit test
    Integer alert;          // toggled when a missile locks onto the player
    Integer soundmod{1};    // sound mode 1..3
    Long smdi;              // rotating index of the next engine voice
    Integer blurmode{1};    // option kept in the settings file
    Long recordtime;        // 1 when a game starts or is loaded
    Integer waiting;        // drawing switch: skip Draw
    Integer loading;        // start-up switch
    Integer autoflag;       // start-up switch `auto`
    std::string lade;       // name of the current loading stage
    Integer volume{-1200};  // effect volume, hundredths of a decibel
    Integer fullscreen;     // 1 = full screen
    Integer detail;         // graphics detail 0..10

    Integer shipmax{5};     // highest ship slot in use
    Byte firstai;           // first slot run by computer control
    Currency zoom{1};       // view scale, kept within 0.1..5
    Integer viewwidth{1024};    // used for centring the camera and clipping
    Integer viewheight{768};
    Boolean menuopen;       // the in-game menu is open
    Boolean demomode;       // mo is not 2
    Boolean autopilot;      // computer control flies the player's ship
    Boolean scriptrun;      // the mission script may advance
    Integer focusship;      // slot of the ship the camera follows
    Long parallaxx;         // background scroll of this tick, x (from the camera)
    Long parallaxy;         // background scroll of this tick, y
    Integer sounddir;       // heading of the twin-mount shot sound, advanced by each destruction
    partrec crashrec{};     // damage record of collisions with asteroids and scenery (shooter 100)

    // --- fleets through the star gate (world/spawn.cpp) ---
    std::string armadaqueue;  // pending arrivals, one level per character ("0".."9", "a" = 10)
    Integer arrivaltick;      // calls of insertarmada since the last arrival (0..10)
    Integer friendcount;      // the player's team mates, counted by friendscountermitteln
    Integer insertedslot;     // slot filled by the last insertship; the insertedship commands act on it
    Boolean gateopen;         // flying into the star gate jumps to the gate's sector only while set
    // Ticks the player's ship taken over after a loss is still spared: hits take neither shield
    // nor hull and a burning hull burns no further (world/spawn.cpp, takenextship).
    Integer takeoverguard;
    // --- difficulty of the player's game: what the enemy fleets bring (world/spawn.cpp) ---
    int difficulty = 1;       // 0 "Leicht", 1 "Normal" (the fleets as the script says), 2 "Schwer"
    // --- the players of a game for several (slot 0 is the player of owni; a game alone has 1) ---
    int players = 1;                              // players flying ships of this game
    std::array<int16_t, kPlayerSlots> playership{};  // ship each player flies (slot 0: owni; -1: none left)
    std::array<int16_t, kPlayerSlots> playersel{};   // the ship each player has selected (slot 0: sel)
    std::array<bool, kPlayerSlots> playerai{};       // the player is gone: computer control flies the ship
    std::array<int16_t, kPlayerSlots> playerteam{};  // the team whose ships each player takes
};

// The highest ship slot a walk over the ships visits: shipmax, kept within the table.
inline int lastShip(const World& w) { return std::min<int>(w.shipmax, kShips - 1); }

// The player slot (1..players-1) whose ship is slot i, or -1: the other players of a game for
// several, the own player (owni) not counted.
inline int otherPlayerOf(const World& w, int64_t i) {
    for (int k = 1; k < std::min(w.players, kPlayerSlots); ++k)
        if (w.playership[size_t(k)] == i && i >= 0) return k;
    return -1;
}

// Ship i is flown by another player at the keys: one who has not left the game.
inline bool flownByOther(const World& w, int64_t i) {
    const int k = otherPlayerOf(w, i);
    return k > 0 && !w.playerai[size_t(k)];
}

// A battle team against team: players of the game for several fly for two teams.
inline bool teamBattle(const World& w) {
    for (int k = 1; k < std::min(w.players, kPlayerSlots); ++k)
        if (w.playerteam[size_t(k)] != w.playerteam[0]) return true;
    return false;
}

// An active ship of team t is left.
inline bool teamFlies(const World& w, int64_t t) {
    for (int i = 0; i <= lastShip(w); ++i)
        if (w.ships[size_t(i)].active && w.ships[size_t(i)].team == t) return true;
    return false;
}

// Computer control flies ship i: every ship in the demonstration, the own ship on autopilot,
// and every other ship no player flies.
inline bool computerFlies(const World& w, int64_t i) {
    if (w.demomode != 0) return true;
    if (i == w.owni) return w.autopilot != 0;
    return !flownByOther(w, i);
}

}  // namespace korvat
