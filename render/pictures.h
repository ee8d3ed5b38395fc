// The picture tables: every picture of the game with its companion rectangle, the names they are
// loaded from, and the loading procedures.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "render/surface.h"

namespace korvat {

struct Game;

struct PictureTables {
    std::array<Surface, 51> pics;          // the program folder's pictures, names in picnames
    std::array<RECT, 51> picrects;
    std::array<Surface, 11> firepics;      // muzzle fire and the loading bar lights
    std::array<RECT, 11> firerects;
    std::array<Surface, 11> weaponpics;    // the weapon bar pictures of "\weapons"
    std::array<RECT, 11> weaponrects;
    std::array<Surface, 21> shipsprites;   // sprite strip of each ship type (60 headings of 100)
    std::array<RECT, 21> spriterects;
    std::array<Surface, 21> shipextras;    // bonus item pictures of each ship type
    std::array<RECT, 21> extrarects;
    std::vector<Surface> objpics;          // the sector's object pictures, 1..objpiccount
    std::vector<RECT> objrects;
    std::vector<std::string> objpicnames;  // game paths of objpics ("\objs\thetest\planet.bmp")
    int objpiccount = 0;
    Surface titlepic;                      // the title picture
    RECT titlerect;
    Surface titleclean;                    // clean copy of the title for the dissolve
    RECT titlecleanrect;
    RECT titlesecondrect;                  // the second rectangle of the title reload
    int loadbarx = 0;                      // x of the next loading progress dot
};

// --- render/graphics.cpp ---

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
// Loads one ship type's sprite strip, bonus item pictures and class record.
void loadship(Game& g, std::string_view folder, int i);
// Appends one sector picture (a game path) to objpics; returns 0.
int loadobjsur(Game& g, std::string_view filename);
// Lights the next dot of the loading progress bar.
void drawstatus(Game& g);

}  // namespace korvat
