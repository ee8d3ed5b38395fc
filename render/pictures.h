// The picture tables: every picture of the game with its companion rectangle.
#pragma once

#include "render/surface.h"

namespace korvat {

struct PictureTables {
    int reserved = 0;
};

}  // namespace korvat
