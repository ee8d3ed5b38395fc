// The ship definition file "so.spo": fixed-length records of 1983 bytes without header, of which
// the game and the editor use record 1 (one `classrec`, packed field by field).
//
// Part of core/: the ship editor links it without the rest of the game.
#pragma once

#include <filesystem>

#include "core/records.h"

namespace korvat {

// --- core/shipfile.cpp ---
// Reads record 1 of a ship definition file into r.
// A file shorter than one record reads its missing bytes as 0, so an empty file (or a missing
// file in an existing folder, which the game would create empty) gives an all-zero class.
// Nothing is created or changed on disk. A missing folder raises error 76 ("Path not found");
// a file that exists but cannot be read raises error 75 ("Path/File access error").
void readShipfile(const std::filesystem::path& file, classrec& r);

// Writes r as record 1 of a ship definition file. A missing file is created; a longer file keeps
// every byte after record 1. A missing folder raises error 76; a file that cannot be opened or
// written raises error 75.
void writeShipfile(const std::filesystem::path& file, const classrec& r);

}  // namespace korvat
