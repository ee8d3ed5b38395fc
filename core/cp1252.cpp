/*
 * Converts text between UTF-8 and Windows-1252, both ways through one table for the codes 0x80 to
 * 0x9F; the other codes equal their Unicode code points. Reading UTF-8 searches the table for a
 * code point, writing UTF-8 indexes it by code, and bad input is skipped or replaced, not
 * reported.
 */
#include "core/cp1252.h"

#include <array>

namespace korvat {

namespace {

// Unicode code points of the Windows-1252 codes 0x80..0x9F (0 where the code is unused).
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns -1 when no code fits, and the caller then drops the character. U+0080 to U+009F end
// there too, as the table holds none of them.
int codeOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

// Writes at most three bytes, so cp must stay below 0x10000; the table's highest entry is 0x2122.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::vector<int> utf8ToCp1252(std::string_view s) {
    std::vector<int> out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {  // a broken sequence: skip the byte
            ++i;
            continue;
        }
        // The lead byte's low bits start the value: E2 82 AC gives 0x02, then 0x82, then 0x20AC,
        // which codeOf turns into 0x80.
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // After a bad continuation byte only the lead is skipped, so C3 41 still yields the 41.
        i += ok ? len : 1;
        if (!ok) continue;
        int code = codeOf(cp);
        if (code >= 0) out.push_back(code);
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        if (b >= 0x80 && b < 0xA0) cp = kHigh[b - 0x80] ? kHigh[b - 0x80] : U'?';
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace korvat
