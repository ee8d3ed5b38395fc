// Text rendering: the game's strings turned into coverage bitmaps through SDL_ttf.
#pragma once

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

// --- platform/text.cpp ---
// The font file for a font name: "Arial" is Liberation Sans, every other name a fixed fallback
// face (Liberation Mono). Empty when the file is not installed.
std::string fontFile(std::string_view name, bool bold);

// Opened fonts, kept by file, size and face. Sizes are points at 96 dpi.
class FontRenderer {
public:
    FontRenderer();
    ~FontRenderer();
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    // Renders a Windows-1252 string; false when no font could be opened (out stays empty).
    bool render(std::string_view fontname, double size, bool bold, std::string_view text,
                TextBitmap& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvat
