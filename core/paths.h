// The program folder and the game's backslash paths ("\saves\movie\ships.dat").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvat {

// --- core/paths.cpp ---
// Maps a game path onto the program folder: backslashes become folder separators and the
// names keep their exact case. A path that would leave the folder (a ".." that climbs above it,
// an absolute drive or root) raises error 76 ("Path not found").
std::filesystem::path mapGamePath(const std::filesystem::path& root, std::string_view gamePath);

// True when the game path stays inside the program folder.
bool gamePathIsSafe(std::string_view gamePath);

// The program folder as the game and its tools find it: `rootArg` (--root), else `env`
// (KORVAT_ROOT), else data/ beside the program, else an installed game's share/korvat/data,
// else `buildData` (the data folder of the build the program comes from) when it is there;
// data/ beside the program when none of them is.
std::filesystem::path findProgramFolder(const std::string& rootArg, const char* env,
                                        const std::filesystem::path& exeDir,
                                        const std::filesystem::path& buildData = {});

// True for the game paths of the player's own files (settings, logs, saves, screenshots).
bool isUserPath(std::string_view gamePath);

}  // namespace korvat
