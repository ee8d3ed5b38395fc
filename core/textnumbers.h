// Numbers written as text: in scripts, object descriptions and the highscore file.
#pragma once

#include <string_view>

namespace korvat {

// --- core/textnumbers.cpp ---
// The number a text stands for (blanks around it allowed); error 13 when it is no number.
// The caller's store rounds it, halves to even, and checks the range.
double scriptNumber(std::string_view text);
// The leading number of a text, 0 when it starts with none; never fails.
double scriptVal(std::string_view text);

}  // namespace korvat
