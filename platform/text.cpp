#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "platform/platform.h"

namespace korvat {

namespace {

// The game's 8-bit (Windows-1252) text as UTF-8 for the font library.
std::string textUtf8(std::string_view text) {
    std::string s = cp1252ToUtf8(text);
    std::replace(s.begin(), s.end(), '\0', ' ');  // a NUL would end the string for the font library
    return s;
}

}  // namespace

std::string fontFile(std::string_view name, bool bold) {
    const bool sans = name == "Arial";
    const char* face = sans ? (bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf")
                            : (bold ? "LiberationMono-Bold.ttf" : "LiberationMono-Regular.ttf");
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2/",
                            "/usr/share/fonts/truetype/liberation/"}) {
        std::string p = std::string(dir) + face;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

struct FontRenderer::Impl {
    bool ttf = false;  // TTF_Init succeeded
    std::map<std::tuple<std::string, int>, TTF_Font*> open;  // by file and quarter points

    ~Impl() {
        for (auto& [key, font] : open)
            if (font) TTF_CloseFont(font);
        if (ttf) TTF_Quit();
    }

    TTF_Font* font(const std::string& file, int quarters) {
        auto key = std::make_tuple(file, quarters);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        // Quarter points at a quarter of 96 dpi: the same pixel size, fractional sizes kept.
        TTF_Font* f = TTF_OpenFontDPI(file.c_str(), quarters, 24, 24);
        open.emplace(key, f);  // a font that failed stays failed
        return f;
    }
};

FontRenderer::FontRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->ttf = TTF_Init() == 0;
}

FontRenderer::~FontRenderer() = default;

bool FontRenderer::render(std::string_view fontname, double size, bool bold,
                          std::string_view text, TextBitmap& out) {
    out = TextBitmap{};
    if (!impl_->ttf) return false;
    std::string file = fontFile(fontname, bold);
    if (file.empty()) return false;
    double q = std::isfinite(size) ? std::round(size * 4) : 48;
    int quarters = static_cast<int>(std::clamp(q, 4.0, 2000.0));
    TTF_Font* f = impl_->font(file, quarters);
    if (!f) return false;
    if (text.empty()) {
        out.h = TTF_FontHeight(f);
        return true;
    }
    std::string utf8 = textUtf8(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return false;
    out.w = argb->w;
    out.h = argb->h;
    out.alpha.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
    SDL_LockSurface(argb);
    for (int y = 0; y < out.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<size_t>(y) * argb->pitch);
        uint8_t* dst = out.alpha.data() + static_cast<size_t>(y) * out.w;
        for (int x = 0; x < out.w; ++x) dst[x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

}  // namespace korvat
