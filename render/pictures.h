// The picture tables: every picture of the game with its companion rectangle.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "render/surface.h"

namespace korvat {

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
    std::vector<std::string> objpicnames;  // full file names of objpics
    int objpiccount = 0;
    Surface titlepic;                      // the title picture
    RECT titlerect;
    Surface titleclean;                    // clean copy of the title for the dissolve
    RECT titlecleanrect;
    int loadbarx = 0;                      // x of the next loading progress dot
};

}  // namespace korvat
