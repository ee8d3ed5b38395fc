// The picture tables: every picture of the game with its companion rectangle, the names they are
// loaded from, and the loading procedures.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "context/surface.h"

namespace korvat {

struct Game;

// --- render/graphics.cpp ---

// The slots of the picture table `pics` (file names in `picnames`); the empty slots have no name.
enum Pic : int {
    kPicControls = 0,       // "crtl.bmp": the controller picture of the controls page
    kPicDecor = 1,          // "miniast.bmp": background decorations
    kPicF1 = 2,             // "f1.bmp"
    kPicVelocity = 3,       // "velocity.bmp"
    kPicSmoke = 4,          // "astex2.bmp": missile smoke
    kPicTitleScores = 5,    // "hg.bmp": title of the highscore page
    kPicTitleOptions = 6,   // "op.bmp": title of the options page
    kPicShieldFlash = 7,    // "shildb.bmp": a ship's shield lighting up when hit
    kPicShieldFlare = 8,    // "shild2d.bmp": flares where a shield was hit
    kPicStar = 9,           // "star.bmp"
    kPicExt = 10,           // "ext.bmp"
    kPicExplosion = 11,     // "exn5.bmp": ship explosions
    kPicWave = 12,          // "wave.bmp"
    kPicCursor = 13,        // "cur.bmp": the mouse cursor
    kPicLogo = 14,          // "Logo.bmp"
    kPicFragment = 15,      // "st.bmp": hot fragments
    kPicStarGate = 16,      // "stargate.bmp"
    kPicButton = 17,        // "item.bmp": the menu buttons at full detail
    kPicCinder = 18,        // "st2.bmp": cinders
    kPicMissileGlow = 19,   // "upq.bmp": a missile's engine light
    kPicRadar = 20,         // "rad.bmp": the radar's backing
    kPicFriendShips = 21,   // "ships\yourships.bmp": the friendly ships of the panel
    kPicShieldBar = 22,     // "stateo.bmp": shield bar of a friend
    kPicHullBar = 23,       // "stateu.bmp": hull bar of a friend
    kPicShieldBarFoe = 24,  // "stateof.bmp": shield bar of a foe
    kPicLight1 = 25,        // "li1.bmp": muzzle lights of power 1..3, then the lens
    kPicLight2 = 26,        // "li2.bmp"
    kPicLight3 = 27,        // "li3.bmp"
    kPicLens = 28,          // "lens.bmp"
    kPicFire = 29,          // "firepro.bmp"
    kPicFire2 = 30,         // "firepro2.bmp"
    kPicTitleMain = 31,     // "hm.bmp": title of the main menu
    kPicTitleLoad = 32,     // "ng.bmp": title of the load page
    kPicPlasma = 33,        // "weapons\plasm.bmp": E-gun shots
    kPicShotGlow = 34,      // "w1re.bmp": the glow over every 23rd shot
    kPicAsteroid = 35,      // "ast.bmp"
    kPicCredits = 36,       // "crcard.bmp": the credits icon of the panel
    kPicMissile = 38,       // "r1.bmp"
    kPicSelection = 39,     // "sel.bmp": the mark of the selected ship
    kPicHullBarFoe = 40,    // "stateuf.bmp": hull bar of a foe
    kPicWarp = 41,          // "warp.bmp": the warp gauge
};

// File names of the pictures (empty: the slot stays empty).
extern const std::array<const char*, 51> picnames;
extern const std::array<const char*, 21> firepicnames;
extern const std::array<const char*, 11> weaponpicnames;   // inside "\weapons"
extern const std::array<const char*, 21> shipfolders;      // inside "\ships"

// What the game draws of a picture: at least `frames` frames of `framewidth` pixels (0: the
// whole width) and at least `minheight` rows. The data check holds every picture to it.
struct PictureNeed {
    const char* file;   // game path
    int framewidth;
    int frames;
    int minheight;
};
extern const std::vector<PictureNeed> pictureNeeds;

// Loads every picture of the game (not the sector pictures), with the loading progress dots.
void loadgraphics(Game& g);
// The picture of the player's language where the program folder has one ("\locale\en\hm.bmp"
// for "\hm.bmp"), else the picture itself.
std::string localizedPicture(const Game& g, std::string_view name);
// Loads again the pictures that have one of the player's language (the titles): after the
// language changed.
void reloadLocalizedPictures(Game& g);
// Loads one ship type's sprite strip, bonus item pictures and class record.
void loadship(Game& g, std::string_view folder, int i);
// Appends one sector picture (a game path) to objpics; returns 0.
int loadobjsur(Game& g, std::string_view filename);
// Lights the next dot of the loading progress bar.
void drawstatus(Game& g);

}  // namespace korvat
