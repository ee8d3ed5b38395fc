#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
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
    // A face's file read once: every size is made from these bytes, so no size holds a file open.
    struct Face {
        std::string bytes;
        bool read = false;
    };
    struct Sized {
        TTF_Font* font = nullptr;  // null: the size could not be made (and stays so)
        uint64_t used = 0;         // when it was last asked for
    };
    // Sizes kept at once; a new one beyond them replaces the one unused longest.
    static constexpr size_t kSizesKept = 48;

    bool ttf = false;  // TTF_Init succeeded
    std::map<std::string, Face> faces;                     // by file
    std::map<std::tuple<std::string, int>, Sized> open;    // by file and quarter points
    std::map<std::tuple<std::string, bool>, std::string> files;  // fontFile by name and weight
    uint64_t uses = 0;

    ~Impl() {
        for (auto& [key, sized] : open)
            if (sized.font) TTF_CloseFont(sized.font);
        if (ttf) TTF_Quit();
    }

    const std::string& fileOf(std::string_view name, bool bold) {
        auto key = std::make_tuple(std::string(name), bold);
        auto it = files.find(key);
        if (it == files.end()) it = files.emplace(key, fontFile(name, bold)).first;
        return it->second;
    }

    TTF_Font* font(const std::string& file, int quarters) {
        auto key = std::make_tuple(file, quarters);
        auto it = open.find(key);
        if (it != open.end()) {
            it->second.used = ++uses;
            return it->second.font;
        }
        if (open.size() >= kSizesKept) {
            auto oldest = std::min_element(open.begin(), open.end(),
                                           [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            if (oldest->second.font) TTF_CloseFont(oldest->second.font);
            open.erase(oldest);
        }
        Face& face = faces[file];
        if (!face.read) {
            face.read = true;
            std::FILE* f = std::fopen(file.c_str(), "rb");
            if (f) {
                char buf[65536];
                for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) face.bytes.append(buf, n);
                std::fclose(f);
            }
        }
        TTF_Font* made = nullptr;
        if (!face.bytes.empty()) {
            // Quarter points at a quarter of 96 dpi: the same pixel size, fractional sizes kept.
            SDL_RWops* rw = SDL_RWFromConstMem(face.bytes.data(), int(face.bytes.size()));
            if (rw) made = TTF_OpenFontDPIRW(rw, 1, quarters, 24, 24);
        }
        open.emplace(key, Sized{made, ++uses});  // a size that failed stays failed
        return made;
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
    const std::string& file = impl_->fileOf(fontname, bold);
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
