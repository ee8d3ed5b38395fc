// Files and folders the game rewrites (saves, settings, highscores): every new version is
// written beside the old one, flushed to the disk with its folder, and only then takes the old
// one's place by a rename, so a crash at any moment leaves the old or the new version.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace korvat {

// --- core/durable.cpp ---
// Writes `bytes` as the whole file `file` and flushes it to the disk. Only a regular file (or
// a missing one) is written. False with `ec` set on failure.
bool writeFileSynced(const std::filesystem::path& file, std::string_view bytes, std::error_code& ec);
// Flushes a file that is already written (a copy, say) to the disk.
bool syncFile(const std::filesystem::path& file, std::error_code& ec);
// Flushes a folder's entries (names made, renamed or removed in it) to the disk.
bool syncFolder(const std::filesystem::path& folder, std::error_code& ec);
// Renames `from` to `to` (replacing a file `to`) and flushes the folder of `to`.
bool renameSynced(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);
// Removes a file or a folder with everything in it, one name at a time; true when nothing of
// it is left (also when there was nothing).
bool removeTree(const std::filesystem::path& path, std::error_code& ec);
// Replaces the file `file` by `bytes`: written as `file` + `suffix` first, flushed, then renamed
// over the old file. Raises error 76 when the folder is missing and 75 when the new version
// could not be put in place (the old one is kept either way); the error's reason says why.
void replaceFile(const std::filesystem::path& file, std::string_view bytes, std::string_view suffix);

// Why a write failed, in the player's words ("kein Platz auf dem Datenträger").
std::string writeFailureText(const std::error_code& ec);
// Raises the error of a write to `file` that failed with `ec`: 76 when the folder is missing,
// else 75, with writeFailureText as its reason.
[[noreturn]] void raiseWriteError(const std::filesystem::path& file, const std::error_code& ec);

// A test seam: called before every rename and every removal of a name the functions above do,
// with the step ("rename" or "unlink") and the name. Empty in the game.
using FileStepHook = std::function<void(std::string_view step, const std::filesystem::path& path)>;
void setFileStepHook(FileStepHook hook);

}  // namespace korvat
