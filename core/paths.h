// The program folder and the game's backslash paths ("\saves\movie\ships.dat").
#pragma once

#include <filesystem>
#include <string_view>

namespace korvat {

// --- core/paths.cpp ---
// Maps a game path onto the program folder: backslashes become folder separators and the
// names keep their exact case. A path that would leave the folder (a ".." that climbs above it,
// an absolute drive or root) raises error 76 ("Path not found").
std::filesystem::path mapGamePath(const std::filesystem::path& root, std::string_view gamePath);

// True when the game path stays inside the program folder.
bool gamePathIsSafe(std::string_view gamePath);

// True for the game paths of the player's own files (settings, logs, saves, screenshots).
bool isUserPath(std::string_view gamePath);

}  // namespace korvat
