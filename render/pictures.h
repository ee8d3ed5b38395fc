// The picture tables: every picture of the game with its companion rectangle.
#pragma once

namespace korvat {

struct PictureTables {
    int reserved = 0;
};

}  // namespace korvat
