// Shared parts of the fuzz targets: a program folder of their own on a memory-backed file
// system where there is one, and a fresh game over it for every input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "context/game.h"
#include "render/draw.h"
#include "tests/temp_folder.h"

namespace korvat::fuzz {

// The fuzz program's own program folder, made once and emptied of nothing: each target writes
// only the files it names. It goes on a memory-backed file system where there is one and is
// removed when the program ends.
inline const std::filesystem::path& root() {
    static const korvat::testing::TempFolder folder(korvat::testing::TempFolder::Empty, [] {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                             : std::filesystem::path();
    }());
    static const bool laidOut = [] {
        std::filesystem::create_directories(folder / "saves" / "f");
        std::filesystem::create_directories(folder / "objs" / "f");
        return true;
    }();
    (void)laidOut;
    return folder.path();
}

// Writes the input as one file of the fuzz folder.
inline void put(const std::filesystem::path& rel, const uint8_t* data, size_t size) {
    std::ofstream(root() / rel, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A fresh game over the fuzz folder: a small screen, ship classes with usable values, the
// player's ship in slot 0, game mode 2.
inline std::unique_ptr<Game> newGame() {
    auto g = std::make_unique<Game>();
    g->files.root = root();
    World& w = g->world;
    w.SWidth = 320;
    w.SHeight = 200;
    w.viewwidth = 320;
    w.viewheight = 200;
    g->render.backbuffer = makeSurface(320, 200);
    g->render.screenrect = RECT{0, 0, 320, 200};
    w.mo = kModeGame;
    w.shipmax = 20;
    w.owni = 0;
    for (classrec& k : w.shipclasses) {
        k.mass = 30;
        k.classshield = 100;
        k.classhull = 10;
        k.classspeed = 10;
    }
    return g;
}

// The game of this fuzz program: made once (a game is large, and making one for every input
// would cost most of the time), its world and missions set back to the fresh state before every
// input.
inline Game& freshGame() {
    static const std::unique_ptr<Game> pristine = newGame();
    static const std::unique_ptr<Game> g = newGame();
    g->world = pristine->world;
    g->missions = pristine->missions;
    g->persist = pristine->persist;
    return *g;
}

}  // namespace korvat::fuzz
