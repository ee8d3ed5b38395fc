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
