// Bounded reading of the files the game reads whole: only regular files are opened (a folder,
// a pipe or a device under a file's name is refused at once and never blocks the game), and
// each kind of file has a size limit far above any real one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvat {

// Size limits per kind of file.
constexpr uintmax_t kMaxTextFile = uintmax_t(16) << 20;    // scripts, settings, highscores, descriptions, story pages
constexpr uintmax_t kMaxSoundFile = uintmax_t(256) << 20;  // sounds and music
// The most pixels one picture surface may have (a 4096 x 4096 square), also after scaling.
constexpr int64_t kMaxSurfacePixels = int64_t(4096) * 4096;
// The most all pictures together may have (512 MB): a picture beyond it is not made, and said.
constexpr int64_t kMaxPicturePixels = int64_t(128) << 20;
// The smallest and the largest screen the game draws (8K UHD at most): a size beyond them,
// from the settings, the command line or a replay, is refused before anything is made for it.
constexpr int32_t kMinScreenWidth = 320;
constexpr int32_t kMinScreenHeight = 200;
constexpr int32_t kMaxScreenWidth = 7680;
constexpr int32_t kMaxScreenHeight = 4320;

// --- core/readfile.cpp ---
// The bytes of the regular file `file` of at most `limit` bytes. Raises error 53 when it is
// missing and error 75 when it is no regular file, is larger than `limit` or cannot be read;
// the error's detail names the file and the reason.
std::string readWholeFile(const std::filesystem::path& file, uintmax_t limit);

}  // namespace korvat
