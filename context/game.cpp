/*
 * Maps game paths onto one of two root folders, tests points against the view with a margin, and
 * passes waits and sector changes on to whatever procedures are installed in `doors`.
 */
#include "context/game.h"

#include <string>

#include "core/paths.h"


namespace korvat {

void WriteLn(Game& g, std::string_view text) { g.log.writeLn(text); }

std::filesystem::path gameFile(const Game& g, std::string_view gamePath) {
    // An installed game keeps the player's own files in the user's data folder.
    if (!g.files.userroot.empty() && isUserPath(gamePath))
        return mapGamePath(g.files.userroot, gamePath);
    // Reached for every path while userroot is empty, and otherwise for paths that isUserPath
    // turns down.
    return mapGamePath(g.files.root, gamePath);
}

void refuseOutside(Game& g, std::string_view path) {
    if (gamePathIsSafe(path)) return;
    WriteLn(g, "Pfad ausserhalb des Programmordners abgelehnt: " + std::string(path));
    raiseError(kErrPathNotFound, std::string(path));
}

bool aufbildschirm(const Game& g, long x, long y) {
    const World& w = g.world;
    // Widened to 64 bits so that adding or subtracting 100 cannot overflow where long has 32.
    const int64_t sx = w.shakex, sy = w.shakey;
    const int64_t X = x, Y = y;
    // Strict bounds: with shakex 500 and viewwidth 800, x passes from 401 to 1399.
    return sx < X + 100 && X - 100 < sx + w.viewwidth && sy < Y + 100 &&
           Y - 100 < sy + w.viewheight;
}

bool aufbildschirm2(const Game& g, long x, long y) {
    const World& w = g.world;
    const int64_t X = x, Y = y;
    // No camera offset here: with viewwidth 800, x passes from -99 to 899.
    return X > -100 && X - 100 < w.viewwidth && Y > -100 && Y - 100 < w.viewheight;
}

void modalWait(Game& g, WaitStep step, int ms) {
    if (g.doors.wait) g.doors.wait(g, step, ms);
}

void enterSector(Game& g, std::string_view folder) {
    if (g.doors.enterSector) g.doors.enterSector(g, folder);
}

}  // namespace korvat
