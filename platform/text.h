// Text rendering: the game's strings turned into coverage bitmaps through SDL_ttf, and each font
// size's letters rendered once, so that lines can be put together from them without the font
// library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvat {

// A rendered string: one coverage byte per pixel (0 = background, 255 = full ink), row by row.
struct TextBitmap {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> alpha;
};

// The letters of one font size: every Windows-1252 code rendered once, with where it stands from
// the pen, how far it moves the pen and how far each pair of codes moves closer or apart.
// Positions of the pen are in 64ths of a pixel, as the font library keeps them.
struct GlyphSet {
    struct Glyph {
        int32_t advance = 0;              // the pen's move, 1/64 pixel
        int16_t left = 0, right = 0;      // the glyph's box in columns from the pen
        int16_t top = 0, bottom = 0;      // ... and in rows from the line's top
        int16_t inkx = 0, inky = 0;       // the coverage's top-left from the pen and the line's top
        int16_t inkw = 0, inkh = 0;       // its size (0: nothing to draw, as a space)
        uint32_t at = 0;                  // its first byte in `coverage`, row by row
    };
    int height = 0;  // the rows of a line of letters within the font's ascent and descent
    int tallest = 0; // the rows of a line of any letters (some reach over the ascent)
    std::array<Glyph, 256> glyphs{};
    std::vector<int16_t> kerning;    // [a * 256 + b]: added to the pen between a and b, 1/64 pixel
    std::vector<uint8_t> coverage;   // the glyphs' coverage bytes

    int kern(uint8_t a, uint8_t b) const {
        return kerning.empty() ? 0 : kerning[size_t(a) * 256 + b];
    }
};

// --- platform/text.cpp ---
// The font file for a font name: "Arial" is Liberation Sans, every other name a fixed fallback
// face (Liberation Mono). Empty when the file is not installed.
std::string fontFile(std::string_view name, bool bold);

// Opened fonts, kept by face and size. Sizes are points at 96 dpi.
class FontRenderer {
public:
    FontRenderer();
    ~FontRenderer();
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    // Renders a Windows-1252 string as one line through the font library; false when no font
    // could be opened (out stays empty).
    bool render(std::string_view fontname, double size, bool bold, std::string_view text,
                TextBitmap& out);

    // The letters of a font size, rendered on the first request; null when no font could be
    // opened. Asking again for a size made before allocates nothing. The set stays valid until
    // the next request (a size beyond the ones kept replaces the one unused longest).
    const GlyphSet* glyphs(std::string_view fontname, double size, bool bold);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvat
