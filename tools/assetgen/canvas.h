// The generator's drawing kit: float colour images, signed distance shapes, noise, lettering
// and the bitmap writer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

constexpr float kPi = 3.14159265358979f;

struct Col {
    float r = 0, g = 0, b = 0;
};
inline Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Col operator-(Col a, Col b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Col operator*(Col a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Col operator*(Col a, Col b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Col mix(Col a, Col b, float t) { return a * (1 - t) + b * t; }
inline float maxc(Col c) { return std::max(c.r, std::max(c.g, c.b)); }
// A colour from 0..255 channels.
inline Col rgb(float r, float g, float b) { return {r / 255.f, g / 255.f, b / 255.f}; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float a, float b, float x) {
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// An image of linear 0..1 colours, row by row.
struct Img {
    int w = 0, h = 0;
    std::vector<Col> p;
    Img() = default;
    Img(int w_, int h_) : w(w_), h(h_), p(static_cast<size_t>(w_) * h_) {}
    Col& at(int x, int y) { return p[static_cast<size_t>(y) * w + x]; }
    const Col& at(int x, int y) const { return p[static_cast<size_t>(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Adds light (used for glows on black).
    void add(int x, int y, Col c) {
        if (inside(x, y)) at(x, y) = at(x, y) + c;
    }
    // Copies src into this image with its top-left at (x, y).
    void blit(const Img& src, int x, int y);
    // Copies src with black as transparent (keyed, as the game draws sprites).
    void blitKeyed(const Img& src, int x, int y);
};

// 8-bit value of a channel, rounded and clamped.
inline uint8_t to8(float v) {
    float s = v * 255.f + 0.5f;
    return static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
}
// True when the game would key this pixel away (every channel at most 10).
inline bool keyedAway(Col c) { return to8(c.r) <= 10 && to8(c.g) <= 10 && to8(c.b) <= 10; }

// Writes a 24-bit bottom-up bitmap file. Same image, same bytes.
void writeBmp(const Img& img, const std::filesystem::path& file);
// Reads a 24-bit bitmap written by writeBmp (for the contact sheet).
bool readBmp(const std::filesystem::path& file, Img& img);

// Pixels that would fall just above the key but read as dirt are lifted or cleared:
// channels that all lie at or below `cut` become black, the rest keep at least `floor`.
void cleanKey(Img& img, float cut = 6.f / 255, float floor = 13.f / 255);

// ---- shapes as signed distances (negative inside), in the caller's units ----
struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(dot(a, a)); }
inline V2 rot(V2 p, float ang) {  // clockwise on screen (y down) by ang radians
    float c = std::cos(ang), s = std::sin(ang);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

float sdPolygon(const std::vector<V2>& poly, V2 p);
float sdSegment(V2 p, V2 a, V2 b);
float sdEllipse(V2 p, V2 c, V2 r);  // approximate, good near the outline
float sdBox(V2 p, V2 c, V2 half, float round = 0);

// ---- noise ----
// Smooth value noise in 0..1, seeded.
float vnoise(float x, float y, uint32_t seed);
// Fractal sum of octaves in about 0..1.
float fbm(float x, float y, uint32_t seed, int octaves = 5);
// Tileable fractal noise with period (px, py).
float fbmTile(float x, float y, float px, float py, uint32_t seed, int octaves = 5);
// A hash in 0..1.
float hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// ---- glows ----
// Adds a radial light: colour * falloff(distance / radius).
void glow(Img& img, float cx, float cy, float radius, Col c, float sharp = 2.f);

// ---- lettering ----
// A coverage mask of text in a bold sans face; width and height of the mask are returned.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> a;
    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.f : a[static_cast<size_t>(y) * w + x];
    }
};
// Text given in Windows-1252 (the game's own letters); size in pixels.
Mask textMask(const std::string& text1252, int pixelSize, bool bold = true);
// Blurs a mask (box blur, a few passes) for glows.
Mask blurMask(const Mask& m, int radius, int passes = 3);

// Lettering: bevelled letters of colours top..bottom with an outer glow, drawn centred at
// (cx, cy) into img.
void letter(Img& img, const std::string& text1252, int size, float cx, float cy, Col top,
            Col bottom, Col glowCol, float glowStrength = 1.f);

}  // namespace assetgen
