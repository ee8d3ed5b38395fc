// The world: every table and game-wide variable of the running game, the static tables, and
// the procedures of the world simulation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/numbers.h"
#include "core/records.h"

namespace korvat {

struct Game;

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
    int16_t mo = 0;         // current game mode (1 menu, 2 game, 4 game over, 6 load page)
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
    double curx = 0;        // mouse cursor x on the back buffer
    double cury = 0;        // mouse cursor y on the back buffer
    Integer butt;           // mouse button state
    Integer butt2;          // kind of the last click
    Integer sel;            // ship selected by the player
    Integer getroffen;      // result of the last hit test
    Integer alert;          // toggled when a missile locks onto the player
    Integer soundmod{1};    // sound mode 1..3
    Long smdi;              // rotating index of the next engine voice
    Integer blurmode{1};    // option kept in the settings file
    Long recordtime;        // 1 when a game starts or is loaded
    Integer waiting;        // drawing switch: skip Draw
    Integer loading;        // start-up switch
    Integer ph;             // drawing switch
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
    Boolean nethost;        // set by two menu actions; nothing reads it
    Boolean autopilot;      // computer control flies the player's ship
    Boolean scriptrun;      // the mission script may advance
    Integer focusship;      // slot of the ship the camera follows
    Long parallaxx;         // background scroll of this tick, x (from the camera)
    Long parallaxy;         // background scroll of this tick, y
    Integer sounddir;       // heading of the twin-mount shot sound, advanced by each destruction
    partrec crashrec{};     // damage record of collisions with asteroids and scenery (shooter 100)
};

// The direction table: 60 steps of about 16 pixels, clockwise on screen; entry 60 is (0, 0).
extern const std::array<dirstep, 61> dirtab;

// Square-root table for `dist`: entry i = round(sqrt(i * 100)), i = 1..200; entry 0 is 0.
extern const std::array<int16_t, 201> sqrttab;

// Places the star layers and background decorations from the generator seeded with 1.
void initStarfield(Game& g);

// Advances a rotating table cursor: one past the current entry, back to 1 past the upper bound.
int nextCursor(int& cursor, int upper);

}  // namespace korvat

namespace korvat {

// One world tick: ships, shots, missiles, asteroids, bonus items and effects.
void updatePos(Game& g);
// Lets go of the steering keys of one ship: thrust, brake, both sideways pushes, both turns and
// the missile trigger.
inline void releaseSteering(ctlrec& c) {
    c.accel = kFalse;
    c.brake = kFalse;
    c.strafea = kFalse;
    c.strafed = kFalse;
    c.left = kFalse;
    c.right = kFalse;
    c.firemissile = kFalse;
}
// Ship loss and fleet entry: the arrival step before every world tick.
void shipsnrup(Game& g);
// Heading index 1..60 whose dirtab step points from (x2, y2) towards (x1, y1).
int sanimp(double x1, double y1, double x2, double y2);
// The player takes over the first active ship of the own team.
void takenextship(Game& g);
// True when a 100 x 100 object at world (x, y) touches the view.
bool aufbildschirm(const Game& g, long x, long y);
// The same test for a point already in view coordinates.
bool aufbildschirm2(const Game& g, long x, long y);
// Heading index 0..30 of a slope m (arctangent in degrees plus 90, rounded, \ 6).
int sanim(Currency m);
// Coarse distance: 0 when nearer than about 3000 pixels, table values 10..141, 201 = far.
int dist(long x1, long y1, long x2, long y2);
// Gate area test of the player's ship.
void checkgate(Game& g, int slot);

// --- world/spawn.cpp ---
// The arrival queue: every eleventh call the next queued ship comes through the gate.
void insertarmada(Game& g);
// One ship of the given level comes through the gate into the first free slot.
void insertship(Game& g, int level);
// Counts the player's team mates in every slot, active or not, into friendcount.
void friendscountermitteln(Game& g);

// --- world/effects.cpp ---
// The walks of the effect tables after the ships: asteroids, flashes, bonus items, explosions,
// the gate, smoke, shield flares, sparks and hot fragments.
void moveasteroids(Game& g);
void carryasteroids(Game& g);
void moveflashes(Game& g);
void movepickups(Game& g);
void moveexplosions(Game& g);
void movegate(Game& g);
void movesmoke1(Game& g);
void movehitflares(Game& g);
void movesparks(Game& g);
void movefragments(Game& g);
void movecinders(Game& g);
void movesmoke2(Game& g);
// A smoke puff at (x, y).
void rauch(Game& g, long x, long y);
// The first ship over bonus item p collects it.
void collectpickup(Game& g, int p);

// Division as the game does it on real numbers: error 11 on a zero divisor (error 6 for 0 / 0).
inline double fdiv(double a, double b) {
    if (b == 0) raiseError(a == 0 ? kErrOverflow : kErrDivisionByZero);
    return a / b;
}

}  // namespace korvat
