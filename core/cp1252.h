// The game's 8-bit text is Windows-1252; windows, message boxes, fonts and the log speak UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvat {

// --- core/cp1252.cpp ---
// Converts UTF-8 text to Windows-1252 codes; characters without a code are dropped.
std::vector<int> utf8ToCp1252(std::string_view utf8);
// Converts Windows-1252 text to UTF-8 (for window captions, message boxes and the log).
std::string cp1252ToUtf8(std::string_view text);

}  // namespace korvat
