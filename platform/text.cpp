#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/platform.h"

namespace korvat {

namespace {

// The game's 8-bit (Windows-1252) text as UTF-8 for the font library.
std::string textUtf8(std::string_view text) {
    std::string s = cp1252ToUtf8(text);
    std::replace(s.begin(), s.end(), '\0', ' ');  // a NUL would end the string for the font library
    return s;
}

// A size in quarter points, within what the font library makes.
int quartersOf(double size) {
    const double q = std::isfinite(size) ? std::round(size * 4) : 48;
    return static_cast<int>(std::clamp(q, 4.0, 2000.0));
}

// One line of UTF-8 text rendered by the font library, as coverage; false when it gave nothing.
bool renderLine(TTF_Font* f, const std::string& utf8, TextBitmap& out) {
    out = TextBitmap{};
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
    // A face's file, looked up and read once: every size is made from these bytes, so no size
    // holds a file open.
    struct Face {
        std::string file;
        std::string bytes;
        bool read = false;
    };
    struct Sized {
        TTF_Font* font = nullptr;          // null: the size could not be made (and stays so)
        uint64_t used = 0;                 // when it was last asked for
        std::unique_ptr<GlyphSet> glyphs;  // its letters, once asked for
        bool glyphsTried = false;
    };
    // Sizes kept at once; a new one beyond them replaces the one unused longest.
    static constexpr size_t kSizesKept = 48;

    bool ttf = false;  // TTF_Init succeeded
    FT_Library ft = nullptr;
    std::array<Face, 4> faces;    // by faceOf
    std::map<int, Sized> open;    // by quarter points and face: quarters * 4 + faceOf
    uint64_t uses = 0;

    ~Impl() {
        for (auto& [key, sized] : open)
            if (sized.font) TTF_CloseFont(sized.font);
        if (ft) FT_Done_FreeType(ft);
        if (ttf) TTF_Quit();
    }

    // The four faces: Liberation Sans for "Arial", the fallback for every other name; regular
    // and bold.
    static int faceOf(std::string_view name, bool bold) { return (name == "Arial" ? 0 : 2) + (bold ? 1 : 0); }

    Face& face(int which) {
        Face& f = faces[size_t(which)];
        if (!f.read) {
            f.read = true;
            f.file = fontFile(which < 2 ? "Arial" : "", which % 2 == 1);
            std::FILE* in = f.file.empty() ? nullptr : std::fopen(f.file.c_str(), "rb");
            if (in) {
                char buf[65536];
                for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) f.bytes.append(buf, n);
                std::fclose(in);
            }
        }
        return f;
    }

    Sized& sized(int which, int quarters) {
        const int key = quarters * 4 + which;
        auto it = open.find(key);
        if (it != open.end()) {
            it->second.used = ++uses;
            return it->second;
        }
        if (open.size() >= kSizesKept) {
            auto oldest = std::min_element(open.begin(), open.end(),
                                           [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            if (oldest->second.font) TTF_CloseFont(oldest->second.font);
            open.erase(oldest);
        }
        const Face& f = face(which);
        TTF_Font* made = nullptr;
        if (!f.bytes.empty()) {
            // Quarter points at a quarter of 96 dpi: the same pixel size, fractional sizes kept.
            SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), int(f.bytes.size()));
            if (rw) made = TTF_OpenFontDPIRW(rw, 1, quarters, 24, 24);
        }
        Sized& s = open[key];  // a size that failed stays failed
        s.font = made;
        s.used = ++uses;
        return s;
    }

    std::unique_ptr<GlyphSet> makeGlyphs(const Face& f, int quarters, TTF_Font* font);
};

namespace {

// The first character of UTF-8 text (0 for none).
uint32_t firstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return i < s.size() ? uint32_t(uint8_t(s[i])) : 0u; };
    const uint32_t c = b(0);
    if (c < 0x80) return c;
    if ((c >> 5) == 6) return (c & 0x1F) << 6 | (b(1) & 0x3F);
    if ((c >> 4) == 14) return (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// The shaping the font library does for a line (harfbuzz on the same face and size, left to
// right, the script left open), kept for the pairs of a glyph set.
struct Shaper {
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;

    Shaper(FT_Library ft, const std::string& bytes, int quarters) {
        if (!ft || FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) != 0) {
            face = nullptr;
            return;
        }
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(quarters) * 64, 24, 24) != 0) return;
        font = hb_ft_font_create(face, nullptr);
        hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
        buffer = hb_buffer_create();
    }
    ~Shaper() {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
    }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    // Where each glyph of the UTF-8 text is drawn from (the pen and the glyph's offset) and,
    // last, where the pen ends; 1/64 pixel.
    void place(const std::string& utf8, std::vector<int32_t>& at) {
        at.clear();
        if (!buffer) return;
        hb_buffer_clear_contents(buffer);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_add_utf8(buffer, utf8.data(), int(utf8.size()), 0, -1);
        hb_shape(font, buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_position_t* p = hb_buffer_get_glyph_positions(buffer, &n);
        int32_t pen = 0;
        for (unsigned i = 0; i < n; ++i) {
            at.push_back(pen + p[i].x_offset);
            pen += p[i].x_advance;
        }
        at.push_back(pen);
    }
};

}  // namespace

std::unique_ptr<GlyphSet> FontRenderer::Impl::makeGlyphs(const Face& f, int quarters, TTF_Font* font) {
    auto set = std::make_unique<GlyphSet>();
    const int ascent = TTF_FontAscent(font);
    set->height = TTF_FontHeight(font);
    std::array<std::string, 256> utf8;
    for (int c = 0; c < 256; ++c) {
        const char byte = char(c);
        utf8[size_t(c)] = textUtf8(std::string_view(&byte, 1));
    }
    // Each code alone, as the library renders it: its box from the metrics, its coverage from
    // the rendered line, whose pen starts right of a glyph reaching left of it and whose top is
    // above a glyph reaching over the ascent.
    for (int c = 0; c < 256; ++c) {
        GlyphSet::Glyph& gl = set->glyphs[size_t(c)];
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, firstCodePoint(utf8[size_t(c)]), &minx, &maxx, &miny, &maxy, &advance) != 0)
            continue;
        gl.left = int16_t(minx);
        gl.right = int16_t(maxx);
        gl.top = int16_t(ascent - maxy);
        gl.bottom = int16_t(ascent - maxy + (maxy - miny));
        TextBitmap alone;
        if (!renderLine(font, utf8[size_t(c)], alone)) continue;
        const int ox = std::max(0, -minx), oy = std::max(0, -(ascent - maxy));
        int x0 = alone.w, x1 = -1, y0 = alone.h, y1 = -1;
        for (int y = 0; y < alone.h; ++y)
            for (int x = 0; x < alone.w; ++x)
                if (alone.alpha[size_t(y) * size_t(alone.w) + size_t(x)]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) continue;
        gl.inkx = int16_t(x0 - ox);
        gl.inky = int16_t(y0 - oy);
        gl.inkw = int16_t(x1 - x0 + 1);
        gl.inkh = int16_t(y1 - y0 + 1);
        gl.at = uint32_t(set->coverage.size());
        for (int y = y0; y <= y1; ++y) {
            const uint8_t* row = alone.alpha.data() + size_t(y) * size_t(alone.w);
            set->coverage.insert(set->coverage.end(), row + x0, row + x1 + 1);
        }
    }
    int top = 0, bottom = set->height;
    for (const GlyphSet::Glyph& gl : set->glyphs) {
        top = std::min<int>(top, gl.top);
        bottom = std::max<int>(bottom, gl.bottom);
    }
    set->tallest = bottom - top;
    // The pen's moves: each code alone, then each code between all others ("a b0 a b1 ... a"),
    // which gives the pairs both ways. Where the shaping joins letters into one glyph, the pairs
    // of that row are asked one by one.
    Shaper shaper(ft, f.bytes, quarters);
    std::vector<int32_t> at;
    for (int c = 0; c < 256; ++c) {
        shaper.place(utf8[size_t(c)], at);
        set->glyphs[size_t(c)].advance = at.empty() ? 0 : at.back();
    }
    set->kerning.assign(256 * 256, 0);
    auto store = [&](int a, int b, int32_t from, int32_t to) {
        const int32_t k = to - from - set->glyphs[size_t(a)].advance;
        set->kerning[size_t(a) * 256 + size_t(b)] = int16_t(std::clamp<int32_t>(k, INT16_MIN, INT16_MAX));
    };
    std::string run;
    for (int a = 0; a < 256; ++a) {
        run.clear();
        for (int b = 0; b < 256; ++b) run.append(utf8[size_t(a)]).append(utf8[size_t(b)]);
        run.append(utf8[size_t(a)]);
        shaper.place(run, at);
        if (at.size() == 2 * 256 + 2) {
            for (int b = 0; b < 256; ++b) {
                const size_t j = size_t(2 * b);
                store(a, b, at[j], at[j + 1]);
                store(b, a, at[j + 1], at[j + 2]);
            }
            continue;
        }
        for (int b = 0; b < 256; ++b) {
            shaper.place(utf8[size_t(a)] + utf8[size_t(b)], at);
            if (at.size() == 3) store(a, b, at[0], at[1]);
        }
    }
    return set;
}

const GlyphSet* FontRenderer::glyphs(std::string_view fontname, double size, bool bold) {
    if (!impl_->ttf) return nullptr;
    const int which = Impl::faceOf(fontname, bold);
    Impl::Sized& s = impl_->sized(which, quartersOf(size));
    if (!s.font) return nullptr;
    if (!s.glyphsTried) {
        s.glyphsTried = true;
        if (!impl_->ft && FT_Init_FreeType(&impl_->ft) != 0) impl_->ft = nullptr;
        s.glyphs = impl_->makeGlyphs(impl_->faces[size_t(which)], quartersOf(size), s.font);
    }
    return s.glyphs.get();
}

FontRenderer::FontRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->ttf = TTF_Init() == 0;
}

FontRenderer::~FontRenderer() = default;

bool FontRenderer::render(std::string_view fontname, double size, bool bold,
                          std::string_view text, TextBitmap& out) {
    out = TextBitmap{};
    if (!impl_->ttf) return false;
    TTF_Font* f = impl_->sized(Impl::faceOf(fontname, bold), quartersOf(size)).font;
    if (!f) return false;
    if (text.empty()) {
        out.h = TTF_FontHeight(f);
        return true;
    }
    return renderLine(f, textUtf8(text), out);
}

}  // namespace korvat
