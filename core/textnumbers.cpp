/*
 * Turns script text into doubles in two ways: a strict one that raises a type mismatch unless the
 * whole trimmed text is a finite number, and a lenient one that takes the leading number and falls
 * back to 0.
 */
#include "core/textnumbers.h"

#include "core/errors.h"

#include <cmath>
#include <cstdlib>
#include <string>


namespace korvat {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

double scriptNumber(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    if (b == e) raiseError(kErrTypeMismatch);
    // The copy gives strtod the terminating zero a string_view lacks. The character check then
    // keeps out forms strtod would accept, such as "inf" or "0x10".
    const std::string s(text.substr(b, e - b));
    // Plain decimal numbers only: sign, digits, point, exponent.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            raiseError(kErrTypeMismatch);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Catches texts of allowed characters that are no single number: "1-2" stops after the 1.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) raiseError(kErrTypeMismatch);
    return v;
}

double scriptVal(std::string_view text) {
    size_t b = 0;
    while (b < text.size() && blank(text[b])) ++b;
    size_t e = b;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    bool point = false;
    // Stops at a second point or an exponent: "1.2.3" gives 1.2, "1e5" gives 1.
    while (e < text.size() && ((text[e] >= '0' && text[e] <= '9') || (text[e] == '.' && !point))) {
        if (text[e] == '.') point = true;
        ++e;
    }
    const std::string s(text.substr(b, e - b));
    const double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace korvat
