// The data generator's modules: each writes its part of the program folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "core/records.h"

namespace assetgen {

namespace fs = std::filesystem;

double smoothstepD(double a, double b, double x);

// The eleven ship folders by type.
extern const std::array<const char*, 11> kShipFolders;

// A ship type as drawn: its texture (seen from above, nose up) and its guns.
struct ShipArt {
    int type = 0;
    int texSize = 0;              // texels per side; the texture covers 100 x 100 sprite pixels
    std::vector<Col> col;         // hull colour (premultiplied)
    std::vector<float> alpha;     // hull coverage
    std::vector<Col> emit;        // light (engines, running lights)
    std::array<V2, 4> muzzles{};  // mounts A, B, C, D in sprite pixels from the centre, nose up
    Col accent;                   // the type's colour for items and icons
    bool friendly = false;
};

// Builds the art of one ship type.
ShipArt buildShip(int type);
// Draws a ship turned clockwise by `angle` radians into a square of `size` pixels at (x0, y0).
void drawShip(const ShipArt& art, Img& img, int x0, int y0, int size, float angle,
              float squeezeX = 1.f);
// The sprite strip (60 headings of 100) and its class record with the mount tables.
Img shipStrip(const ShipArt& art, korvat::classrec& cls);
// The mount pixel of heading h (1..60) for a muzzle.
void mountPixel(V2 muzzle, int heading, int& mx, int& my);

void makeShips(const fs::path& root);
void makeSounds(const fs::path& root);
void makePictures(const fs::path& root);
void makeScenery(const fs::path& root);
// Copies the text sources of content/ (CR LF line ends) into the program folder.
void copyContent(const fs::path& content, const fs::path& root);
void makeMovie(const fs::path& root);
// A prepared mission folder holds only its world and its script: the state files a player's
// save carries besides (stand.ini, stand.dat, vorschau.bmp) would make it a saved game.
void keepOnlyTheWorld(const fs::path& folder);
// The campaign "velmora" from its sources in content/campaign (tools/assetgen/campaign.cpp).
void makeCampaign(const fs::path& campaign, const fs::path& root);
// Draws every picture of the folder onto one sheet.
void contactSheet(const fs::path& root, const fs::path& out);

}  // namespace assetgen
