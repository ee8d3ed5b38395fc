/*
 * Paints on images of floating-point colours and moves them to and from 24-bit BMP files. Shapes
 * are given as signed distances, negative inside, which callers compare with 0 or join with a
 * minimum. The noise is built in layers: a hash gives a value for each lattice point, these are
 * blended smoothly, and several octaves are averaged. Lettering turns text into a coverage mask,
 * blurs a copy for the glow and then paints the letters over it. Light is added without a limit
 * while drawing, so cleanKey should run once at the end, before a picture is written or keyed.
 */
#include "canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/platform.h"

namespace assetgen {

// Each target pixel is tested, so the source may hang over any border and x or y may be negative.
// Black is copied too and covers what was there.
void Img::blit(const Img& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (inside(x + i, y + j)) at(x + i, y + j) = src.at(i, j);
}

// Same clipping as blit, but a keyed source pixel leaves the target as it is. The source should
// have gone through cleanKey first, so that its ground is exactly black.
void Img::blitKeyed(const Img& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (inside(x + i, y + j) && !keyedAway(src.at(i, j))) at(x + i, y + j) = src.at(i, j);
}

namespace {
// BMP fields are little-endian, so the low byte goes first whatever the byte order of the machine.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
}  // namespace

void writeBmp(const Img& img, const std::filesystem::path& file) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
    const uint32_t row = (static_cast<uint32_t>(img.w) * 3 + 3) & ~3u;
    const uint32_t size = row * static_cast<uint32_t>(img.h);
    std::vector<uint8_t> b;
    b.reserve(54 + size);
    // 19778 is 0x4D42, which comes out low byte first as the letters B and M.
    put16(b, 19778);
    put32(b, 54 + size);
    put32(b, 0);
    // The pixels start right behind the two headers of 14 and 40 bytes.
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(img.w));
    put32(b, static_cast<uint32_t>(img.h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, size);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // A positive height means that the bottom row is stored first, and each pixel is stored as
    // blue, green, red.
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) {
            const Col& c = img.at(x, y);
            b.push_back(to8(c.b));
            b.push_back(to8(c.g));
            b.push_back(to8(c.r));
        }
        for (uint32_t k = static_cast<uint32_t>(img.w) * 3; k < row; ++k) b.push_back(0);
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // The stream reports nothing by itself; this one test catches both a failed open and a failed
    // write.
    if (!f) throw std::runtime_error("cannot write " + file.string());
}

bool readBmp(const std::filesystem::path& file, Img& img) {
    std::ifstream f(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The header fields are read by fixed offset below, so the 54 bytes must be there first. Every
    // refusal happens before img is assigned, so the caller's image is unchanged on false.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    auto rd32 = [&](size_t o) {
        return static_cast<int32_t>(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) |
                                    (static_cast<uint32_t>(b[o + 3]) << 24));
    };
    int w = rd32(18), h = rd32(22);
    uint32_t off = static_cast<uint32_t>(rd32(10));
    // Only 24-bit pictures stored bottom-up are accepted; a top-down file has a negative height
    // and is refused.
    if (w <= 0 || h <= 0 || b[28] != 24) return false;
    size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    // Checks that all rows lie within the data before the first pixel is read.
    if (off + row * h > b.size()) return false;
    img = Img(w, h);
    for (int y = 0; y < h; ++y) {
        // Turns the picture the right way up: row 0 comes from the last stored row.
        const uint8_t* r = &b[off + row * (h - 1 - y)];
        for (int x = 0; x < w; ++x)
            img.at(x, y) = rgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
    }
    return true;
}

void cleanKey(Img& img, float cut, float floor) {
    for (auto& c : img.p) {
        c.r = clamp01(c.r);
        c.g = clamp01(c.g);
        c.b = clamp01(c.b);
        // The strongest channel decides. With a cut of 10 and a floor of 20 (of 255), a peak of 8
        // becomes black, while a peak of 12 is scaled by 20/12 in all three channels and keeps its
        // hue.
        float m = maxc(c);
        if (m <= cut) {
            c = {};
        } else if (m < floor) {
            c = c * (floor / m);
        }
    }
}

// ---- shapes ----
float sdPolygon(const std::vector<V2>& v, V2 p) {
    // Keeps the smallest squared distance to any edge and takes a single root at the end. The
    // polygon needs at least one point, and neighbouring points must differ because each edge's
    // squared length is a divisor.
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    const size_t n = v.size();
    // j trails i by one and starts at the last point, so the closing edge is included.
    for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
        V2 e = v[j] - v[i];
        V2 w = p - v[i];
        float t = std::clamp(dot(w, e) / dot(e, e), 0.f, 1.f);
        V2 b = w - e * t;
        d = std::min(d, dot(b, b));
        // Each edge crossed by the horizontal line through p on one side flips the sign, so an odd
        // number of crossings means inside. One bound includes equality and the other does not, so
        // a corner exactly at the height of p is not counted twice.
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float sdSegment(V2 p, V2 a, V2 b) {
    V2 pa = p - a, ba = b - a;
    // The clamp holds the nearest point between the two ends. The ends must differ, since the
    // squared length is the divisor.
    float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.f, 1.f);
    return len(pa - ba * h);
}

float sdEllipse(V2 p, V2 c, V2 r) {
    V2 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
    float k = len(q);
    // At the centre the direction is undefined and k would be a divisor of 0; the nearest edge
    // lies one smaller radius away.
    if (k < 1e-6f) return -std::min(r.x, r.y);
    // Distance along the gradient, scaled back to the caller's units.
    V2 grad{q.x / (r.x * k), q.y / (r.y * k)};
    // An estimate that is exact on the axes: with radii 10 and 5, a point 20 to the right has k =
    // 2 and a gradient of 0.1, which gives 10.
    return (k - 1) / std::max(len(grad), 1e-6f);
}

float sdBox(V2 p, V2 c, V2 half, float round) {
    // The box is shrunk by the rounding here and grown again at the end, so half is the outer half
    // size including the round corners.
    V2 d{std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
    V2 m{std::max(d.x, 0.f), std::max(d.y, 0.f)};
    return len(m) + std::min(std::max(d.x, d.y), 0.f) - round;
}

// ---- noise ----
float hash01(uint32_t a, uint32_t b, uint32_t c) {
    // Unsigned arithmetic wraps by definition, so equal inputs give equal values on every run and
    // pictures can be repeated.
    uint32_t h = a * 0x27d4eb2dU ^ (b + 0x9e3779b9U + (a << 6) + (a >> 2));
    h ^= c * 0x85ebca6bU;
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    h *= 0x297a2d39U;
    h ^= h >> 15;
    // Only 24 bits are kept, which a float holds exactly; the result can therefore never round up
    // to 1.
    return static_cast<float>(h & 0xffffff) / 16777216.f;
}

namespace {
float lattice(int x, int y, uint32_t seed) {
    return hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
}
float vnoiseP(float x, float y, int px, int py, uint32_t seed) {
    // floor, not a cast, so that -0.5 belongs to cell -1 and the pattern has no double cell around
    // zero.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Flattens the blend at both ends of the cell, which hides the lattice lines.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto L = [&](int a, int b) {
        // A period of 0 means no wrapping. The second remainder handles negative indices: with
        // period 4, -1 becomes 3.
        if (px > 0) a = ((a % px) + px) % px;
        if (py > 0) b = ((b % py) + py) % py;
        return lattice(a, b, seed);
    };
    float a = L(ix, iy), b = L(ix + 1, iy), c = L(ix, iy + 1), d = L(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}
}  // namespace

float vnoise(float x, float y, uint32_t seed) { return vnoiseP(x, y, 0, 0, seed); }

float fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, so the layers do not repeat one pattern at different
        // scales.
        sum += amp * vnoise(x, y, seed + 101u * o);
        norm += amp;
        // A factor slightly off 2 keeps the lattice lines of the octaves from falling on each
        // other.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the sum of the weights keeps the result from 0 to 1 for any number of octaves;
    // at least one is needed.
    return sum / norm;
}

float fbmTile(float x, float y, float px, float py, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    int fx = static_cast<int>(px), fy = static_cast<int>(py);
    for (int o = 0; o < octaves; ++o) {
        sum += amp * vnoiseP(x, y, fx, fy, seed + 101u * o);
        norm += amp;
        // The scale must be exactly 2 here, with the periods doubled alongside. For a period of 4
        // the second octave repeats after 8 in doubled coordinates, which is again 4 in the
        // caller's.
        x *= 2;
        y *= 2;
        fx *= 2;
        fy *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

void glow(Img& img, float cx, float cy, float radius, Col c, float sharp) {
    // Limits the work to the square around the light, cut to the image, so the centre may lie
    // outside.
    int x0 = std::max(0, static_cast<int>(cx - radius - 1));
    int x1 = std::min(img.w - 1, static_cast<int>(cx + radius + 1));
    int y0 = std::max(0, static_cast<int>(cy - radius - 1));
    int y1 = std::min(img.h - 1, static_cast<int>(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d >= 1) continue;
            // Full strength in the centre and 0 at the radius; a higher exponent tightens the
            // light: halfway out, 2 gives 0.25.
            float f = std::pow(1 - d, sharp);
            img.at(x, y) = img.at(x, y) + c * f;
        }
}

// ---- lettering ----
namespace {
// The fonts opened so far; closed again (and the font engine shut down) when the program ends.
struct FontCache {
    std::map<std::pair<int, bool>, TTF_Font*> fonts;
    ~FontCache() {
        // The fonts must be closed while the engine is still running, so this comes before
        // TTF_Quit.
        for (auto& f : fonts) TTF_CloseFont(f.second);
        if (TTF_WasInit()) TTF_Quit();
    }
};

TTF_Font* font(int size, bool bold) {
    // Created on the first call and destroyed at program end. The cache owns the fonts; callers
    // must not close what they get.
    static FontCache fontcache;
    auto& cache = fontcache.fonts;
    auto key = std::make_pair(size, bold);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error("no font engine");
    const char* names[] = {
        bold ? "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
             : "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
             : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    };
    TTF_Font* f = nullptr;
    // The first folder that has the font wins; the two paths cover different install locations.
    for (const char* n : names)
        if ((f = TTF_OpenFont(n, size)) != nullptr) break;
    if (!f) throw std::runtime_error("Liberation Sans not found (fonts-liberation2)");
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    cache[key] = f;
    return f;
}
}  // namespace

Mask textMask(const std::string& text, int size, bool bold) {
    Mask m;
    SDL_Color white{255, 255, 255, 255};
    // The text arrives as Windows-1252 and is converted because this renderer expects UTF-8.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font(size, bold), korvat::cp1252ToUtf8(text).c_str(), white);
    // When nothing can be rendered, the mask stays empty with width 0, which letter takes as
    // nothing to draw.
    if (!s) return m;
    // Brings the surface into a known 32-bit layout, so the coverage is the top byte of each
    // pixel.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) return m;
    m.w = c->w;
    m.h = c->h;
    m.a.resize(static_cast<size_t>(m.w) * m.h);
    for (int y = 0; y < m.h; ++y) {
        // Rows are found by the pitch because a surface row may be longer than its pixels.
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
        for (int x = 0; x < m.w; ++x) m.a[static_cast<size_t>(y) * m.w + x] = (row[x] >> 24) / 255.f;
    }
    SDL_FreeSurface(c);
    return m;
}

Mask blurMask(const Mask& src, int radius, int passes) {
    Mask m = src;
    // Grow the mask so the blur has room.
    Mask g;
    // Each pass spreads by the radius, so the margin is radius times passes on every side: 8 and 3
    // give 24 pixels. Callers must shift the result back by that margin.
    g.w = m.w + 2 * radius * passes;
    g.h = m.h + 2 * radius * passes;
    g.a.assign(static_cast<size_t>(g.w) * g.h, 0.f);
    int o = radius * passes;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) g.a[static_cast<size_t>(y + o) * g.w + x + o] = m.at(x, y);
    std::vector<float> tmp(g.a.size());
    for (int p = 0; p < passes; ++p) {
        // Blurring along x and then along y equals a square average at far less cost; repeated
        // passes come close to a Gaussian.
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) s += g.at(x + k, y);
                tmp[static_cast<size_t>(y) * g.w + x] = s / (2 * radius + 1);
            }
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = y + k;
                    // Rows outside count as 0 while the divisor stays the same, so the blur fades
                    // out at the border.
                    if (yy >= 0 && yy < g.h) s += tmp[static_cast<size_t>(yy) * g.w + x];
                }
                g.a[static_cast<size_t>(y) * g.w + x] = s / (2 * radius + 1);
            }
    }
    return g;
}

void letter(Img& img, const std::string& text, int size, float cx, float cy, Col top, Col bottom,
            Col glowCol, float glowStrength) {
    Mask m = textMask(text, size);
    if (m.w == 0) return;
    // The blur grows with the letters: size 84 gives 8, size 30 gives 3, and small text gets at
    // least 2.
    int gr = std::max(2, size / 10);
    Mask bl = blurMask(m, gr, 3);
    int o = gr * 3;
    int x0 = static_cast<int>(std::lround(cx - m.w / 2.f)), y0 = static_cast<int>(std::lround(cy - m.h / 2.f));
    // Outer glow first (light on black).
    for (int y = 0; y < bl.h; ++y)
        for (int x = 0; x < bl.w; ++x) {
            // This has to come before the letters, since it adds light and would otherwise
            // brighten their faces.
            float a = bl.at(x, y);
            if (a > 0.003f) img.add(x0 - o + x, y0 - o + y, glowCol * (a * glowStrength));
        }
    // Letters: vertical gradient, bevel from the mask's slope (light from the upper left),
    // and a dark rim.
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            float a = m.at(x, y);
            if (a <= 0) continue;
            float t = static_cast<float>(y) / std::max(1, m.h - 1);
            Col base = mix(top, bottom, t);
            float gx = m.at(x + 1, y) - m.at(x - 1, y);
            float gy = m.at(x, y + 1) - m.at(x, y - 1);
            float gx2 = m.at(x + 2, y) - m.at(x - 2, y);
            float gy2 = m.at(x, y + 2) - m.at(x, y - 2);
            float light = -(gx + gx2 * 0.5f) * 0.7f - (gy + gy2 * 0.5f) * 0.7f;  // upper-left lit
            Col c = base * (0.85f + 0.5f * light);
            // Partly covered pixels lie on the outline and are darkened, which sets the letter off
            // from its glow.
            float rim = (a < 0.999f) ? 0.55f : 1.f;
            int X = x0 + x, Y = y0 + y;
            if (!img.inside(X, Y)) continue;
            Col under = img.at(X, Y);
            // Mixing by coverage lets the glow show through the soft edges, so the outline has no
            // steps.
            img.at(X, Y) = mix(under, c * rim, a);
        }
}

}  // namespace assetgen
