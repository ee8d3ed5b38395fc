#include "shell/game.h"

#include "core/paths.h"

namespace korvat {

void WriteLn(Game& g, std::string_view text) { g.log.writeLn(text); }

std::filesystem::path gameFile(const Game& g, std::string_view gamePath) {
    // An installed game keeps the player's own files in the user's data folder.
    if (!g.files.userroot.empty() && isUserPath(gamePath))
        return mapGamePath(g.files.userroot, gamePath);
    return mapGamePath(g.files.root, gamePath);
}

}  // namespace korvat
