// The pictures of the program folder: effects and lights, the head-up display, menu pictures,
// lettering, the asteroids and the weapon pictures.
#include <cmath>
#include <functional>

#include "assetgen.h"

namespace assetgen {
namespace {

// A strip of `frames` frames of fw x h, each drawn by `draw` (frame index from 0).
Img strip(int frames, int fw, int h, const std::function<void(Img&, int)>& draw) {
    // The sheet holds the frames side by side: frame f starts at column f * fw, so the third frame
    // of a 20-pixel strip begins at x = 40.
    Img s(frames * fw, h);
    for (int f = 0; f < frames; ++f) {
        // Each frame gets a fresh black image and its own coordinates from 0. Code that loops to
        // img.w or tests inside() therefore stops at the frame's edge and cannot spill into the
        // neighbouring frame.
        Img fr(fw, h);
        draw(fr, f);
        s.blit(fr, f * fw, 0);
    }
    return s;
}

// Radial light with a soft falloff (for OR-blended pictures).
void softLight(Img& img, float cx, float cy, float r, Col c, float core = 0.25f) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Distances are taken from the pixel centre and scaled so that 1 is the radius r. At d
            // = 0 the factor is 1 + core, so a core of 0.6 gives 1.6 times the colour; such values
            // stay in the float image and to8 clamps them. At d = 0.5 only about 0.22 is left.
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            // Skipping d >= 1 also keeps the base of the power positive; a negative base with the
            // exponent 2.2 would give NaN.
            if (d >= 1) continue;
            float f = std::pow(1 - d, 2.2f) + core * std::exp(-d * d * 40);
            img.at(x, y) = img.at(x, y) + c * f;
        }
}

// A lumpy rock: lit from the upper left, craters, rim light; `hard` keeps every pixel either
// rock (clearly above black) or exactly black.
void rock(Img& img, float cx, float cy, float R, uint32_t seed, float brightness, bool hard) {
    std::vector<float> crx, cry, crr;
    for (int i = 0; i < 7; ++i) {
        // The hash depends only on the seed and the crater number, so a seed always gives the same
        // craters. For R = 84 they lie up to 54.6 pixels from the centre, with radii from 6.7 to
        // 16.8.
        float a = hash01(seed, i, 1) * 2 * kPi, d = hash01(seed, i, 2) * 0.65f * R;
        crx.push_back(cx + std::cos(a) * d);
        cry.push_back(cy + std::sin(a) * d);
        crr.push_back(R * (0.08f + 0.12f * hash01(seed, i, 3)));
    }
    // Each pixel is sampled on a 3 x 3 grid; the number of samples that hit the rock gives its
    // coverage in ninths.
    const int SS = 3;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float cov = 0;
            Col acc{};
            for (int j = 0; j < SS; ++j)
                for (int i = 0; i < SS; ++i) {
                    float px = x + (i + 0.5f) / SS, py = y + (j + 0.5f) / SS;
                    float dx = px - cx, dy = py - cy;
                    float d = std::hypot(dx, dy);
                    float ang = std::atan2(dy, dx);
                    // The noise is read along a circle, not by the angle itself, so the outline
                    // closes without a jump where atan2 changes from pi to -pi.
                    float lump = fbm(std::cos(ang) * 1.6f + 5, std::sin(ang) * 1.6f + 5, seed, 4);
                    // With the noise in about 0..1 the outline lies between 0.72 R and 1.10 R.
                    // Callers must leave room for that: R = 84 reaches about 92 pixels, inside the
                    // 100 that a 200-pixel image has on each side of its centre.
                    float rr = R * (0.72f + 0.38f * lump);
                    if (d > rr) continue;
                    cov += 1;
                    float nx = dx / rr, ny = dy / rr;
                    // The rock is shaded as a ball, with nz completing the surface normal. The max
                    // catches rounding at the outline, where the root could otherwise be taken of
                    // a value just below zero.
                    float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
                    // bumps
                    float bx = fbm(px * 0.09f, py * 0.09f, seed + 3, 4) - fbm(px * 0.09f + 0.3f, py * 0.09f, seed + 3, 4);
                    // Both bump values are differences of the same noise field over a step of 0.3,
                    // which is its slope in x and in y. They must use the same seed and scale, or
                    // the bumps would not belong to one surface.
                    float by = fbm(px * 0.09f, py * 0.09f, seed + 3, 4) - fbm(px * 0.09f, py * 0.09f + 0.3f, seed + 3, 4);
                    nx += bx * 3;
                    ny += by * 3;
                    float crater = 0;
                    for (size_t k = 0; k < crx.size(); ++k) {
                        float cd = std::hypot(px - crx[k], py - cry[k]) / crr[k];
                        if (cd < 1) {
                            // bowl: the far (lower right) inside wall is lit, the near one shaded
                            float ox = (px - crx[k]) / crr[k], oy = (py - cry[k]) / crr[k];
                            // Inside a crater the normal is tilted towards the crater's centre. On
                            // the lower right wall ox and oy are positive, so the normal turns to
                            // the upper left, where the light comes from. Where craters overlap
                            // the tilts add up, while the darkening takes the deepest one.
                            nx -= ox * 0.9f;
                            ny -= oy * 0.9f;
                            crater = std::max(crater, 1 - cd);
                        } else if (cd < 1.25f) {
                            crater = std::max(crater, -0.3f * (1.25f - cd) * 4);
                        }
                    }
                    // The bumps and craters have changed the normal's length, so the light below
                    // is divided by it. The light direction (-0.55, -0.6, 0.58) is itself about
                    // one unit long, which keeps l within 0..1.
                    float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
                    float l = std::max(0.f, (-0.55f * nx - 0.6f * ny + 0.58f * nz) / nl);
                    float tone = fbm(px * 0.05f, py * 0.05f, seed + 11, 5);
                    Col base = mix(rgb(120, 105, 92), rgb(150, 138, 120), tone) * brightness;
                    // 0.28 is the light left on the side turned away, so the shadow side does not
                    // fall to black. A crater takes off up to a quarter at its centre.
                    Col c = base * (0.28f + 0.9f * l) * (1 - 0.25f * std::max(0.f, crater));
                    // rim light on the lit side
                    float rim = smoothstep(0.8f, 1.0f, d / rr) * std::max(0.f, -(dx * 0.6f + dy * 0.7f) / d);
                    c = c + rgb(255, 230, 190) * (rim * 0.35f * brightness);
                    acc = acc + c;
                }
            // A pixel without any hit stays as it was, and the division by cov below needs at
            // least one.
            if (cov <= 0) continue;
            float a = cov / (SS * SS);
            // The colour is averaged over the hits alone, so a pixel on the outline is not
            // darkened by the empty samples. Coverage is handled separately.
            Col c = acc * (1.f / cov);
            if (hard) {
                // A hard rock has no half-covered edge: 4 of 9 samples (0.44) leave the pixel
                // black, 5 of 9 (0.56) make it full rock.
                if (a < 0.5f) continue;
                float m = maxc(c);
                // Dark rock is scaled up until its strongest channel is 20, clear of the limit of
                // 10 at which the game keys a pixel away, so no holes appear in the shadows.
                // Scaling all channels alike keeps the hue: a strongest channel of 10 doubles the
                // colour. Pure black has nothing to scale and gets a fixed tone.
                if (m < 20.f / 255) c = m > 0 ? c * ((20.f / 255) / m) : rgb(20, 18, 16);
                img.at(x, y) = c;
            } else {
                img.at(x, y) = c * a;
            }
        }
}

// Button-like rounded frame in the UI green.
void uiFrame(Img& img, float x0, float y0, float x1, float y1, float rad, Col c, float width) {
    V2 ctr{(x0 + x1) / 2, (y0 + y1) / 2}, half{(x1 - x0) / 2, (y1 - y0) / 2};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // The absolute value turns the filled box into its outline, and taking off half the
            // width makes that a stroke centred on the edge. d is negative within the stroke and
            // grows on both sides of it.
            float d = std::fabs(sdBox({x + 0.5f, y + 0.5f}, ctr, half, rad)) - width / 2;
            float cov = clamp01(0.5f - d);
            // The halo starts at 0.35 beside the stroke and fades both inwards and outwards; 10
            // pixels away about 0.01 is left. The larger of stroke and halo is used below, so the
            // stroke is not brightened by its own halo.
            float halo = std::exp(-std::max(0.f, d) * 0.35f) * 0.35f;
            img.at(x, y) = img.at(x, y) + c * std::max(cov, halo);
        }
}

// A filled arrow pointing up, turned by `ang`, for the controller picture.
void arrow(Img& img, float cx, float cy, float size, float ang, Col c) {
    // The points run round an arrow about the origin with its tip at -size, which is up because y
    // grows downwards. For size 24 the tip is 24 above the origin, the foot 21.6 below and the
    // barbs 19.2 to each side.
    std::vector<V2> poly = {{0, -size}, {size * 0.8f, 0}, {size * 0.32f, 0}, {size * 0.32f, size * 0.9f},
                            {-size * 0.32f, size * 0.9f}, {-size * 0.32f, 0}, {-size * 0.8f, 0}};
    // Turning comes before moving, so the arrow turns about its own origin and that origin lands
    // on (cx, cy). Positive angles turn clockwise: pi / 2 points right, -pi / 2 left.
    for (auto& p : poly) p = rot(p, ang) + V2{cx, cy};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float d = sdPolygon(poly, {x + 0.5f, y + 0.5f});
            // At 12 pixels the halo is down to exp(-4.8) * 0.4, about 0.003, so the cut leaves no
            // visible border.
            if (d > 12) continue;
            float inside = clamp01(0.5f - d);
            // A bright line just inside the outline: full from 1 to 2 pixels deep, gone at the
            // outline itself and at 3 pixels.
            float edge = clamp01(1.5f - std::fabs(d + 1.5f));
            float halo = d > 0 ? std::exp(-d * 0.4f) * 0.4f : 0;
            // The body brightens from 0.35 at the outline to 0.6 at a depth of a third of the
            // size, 8 pixels for size 24.
            float shade = 0.35f + 0.25f * clamp01(-d / size * 3);
            img.at(x, y) = img.at(x, y) + c * (inside * shade + edge * 0.8f + halo);
        }
}

void titlePicture(const fs::path& file, const std::string& text) {
    Img img(500, 90);
    letter(img, text, 54, 250, 45, rgb(170, 255, 200), rgb(20, 150, 110), rgb(0, 120, 70), 0.9f);
    // cleanKey changes the image in place, so it has to come after all drawing and before the file
    // is written. Otherwise the last traces of the glow would stay as specks just above the key.
    cleanKey(img);
    writeBmp(img, file);
}

// A status bar strip: frame f (1..20) filled to f / 20.
void statusBar(const fs::path& file, Col c) {
    writeBmp(strip(20, 100, 8, [&](Img& fr, int f) {
                 // f counts from 0 here, so the first frame already has one cell. Frame 10 has f =
                 // 9 and fill = 30, half of the 60 pixels.
                 int fill = (f + 1) * 3;  // 20 frames of 3-pixel cells, 60 pixels long
                 // The bar takes 62 columns, a border on each side of 60 inner pixels, and is
                 // drawn 2 to the right. It covers columns 2 to 63 of the 100-pixel frame; the
                 // rest stays black.
                 for (int x = 0; x < 62; ++x)
                     for (int y = 0; y < 8; ++y) {
                         bool border = (y == 0 || y == 7 || x == 0 || x == 61);
                         if (border) {
                             fr.at(x + 2, y) = c * 0.35f;
                         } else if (x - 1 < fill && y >= 2 && y <= 5) {
                             // The third pixel of every cell is dimmer, which separates the cells.
                             // The row factors below make the top row brighter and the bottom row
                             // darker, so the bar looks rounded.
                             float cell = ((x - 1) % 3 == 2) ? 0.55f : 1.f;
                             float shade = y == 2 ? 1.25f : (y == 5 ? 0.7f : 1.f);
                             fr.at(x + 2, y) = c * (cell * shade);
                         }
                     }
                 cleanKey(fr);
             }),
             file);
}

void lightPicture(const fs::path& file, Col c, bool lens) {
    Img img(100, 100);
    softLight(img, 50, 50, 50, c, 0.6f);
    if (lens) {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                float d = std::hypot(x + 0.5f - 50, y + 0.5f - 50);
                // The lens ring lies 34 pixels from the centre and is about 2.5 wide. The two
                // streaks that follow are about a pixel thick and fade evenly to nothing at the
                // picture's edges.
                float ring = std::exp(-std::pow((d - 34) / 2.5f, 2)) * 0.35f;
                float sx = std::exp(-std::pow((y + 0.5f - 50) / 1.2f, 2)) * std::max(0.f, 1 - std::fabs(x - 50.f) / 50);
                float sy = std::exp(-std::pow((x + 0.5f - 50) / 1.2f, 2)) * std::max(0.f, 1 - std::fabs(y - 50.f) / 50);

                img.at(x, y) = img.at(x, y) + rgb(120, 160, 255) * ring + rgb(255, 255, 255) * ((sx + sy) * 0.5f);
            }
    }
    // A floor of 0 lifts nothing: only pixels with all channels at 3 or less are cleared. The
    // default floor of 13 would turn the soft end of the light into a visible flat rim.
    cleanKey(img, 3.f / 255, 0);
    writeBmp(img, file);
}

// A glow dot strip: `frames` frames of 20, brightness per frame from `level`.
void dotStrip(const fs::path& file, int frames, Col c, const std::function<float(int)>& level,
              const std::function<float(int)>& size) {
    writeBmp(strip(frames, 20, 20, [&](Img& fr, int f) {
                 // level and size are given the frame number from 1, as the pictures' comments
                 // count, not the index from 0. The size is a radius that softLight divides by, so
                 // it must stay above zero; 10 just fills the 20-pixel frame.
                 float l = level(f + 1), s = size(f + 1);
                 softLight(fr, 10, 10, s, c * l, 0.8f);
                 cleanKey(fr, 3.f / 255, 0);
             }),
             file);
}

void spark(Img& fr, float cx, float cy, float ang, float len, Col c) {
    V2 a{cx, cy}, b{cx + std::cos(ang) * len, cy + std::sin(ang) * len};
    // Only a box around the line is visited, 3 pixels wider on each side. There the light is
    // exp(-9 * 1.2), about 0.00002, so the cut cannot be seen.
    int x0 = static_cast<int>(std::min(a.x, b.x)) - 3, x1 = static_cast<int>(std::max(a.x, b.x)) + 3;
    int y0 = static_cast<int>(std::min(a.y, b.y)) - 3, y1 = static_cast<int>(std::max(a.y, b.y)) + 3;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The box is not clipped to the frame and at() does not check its arguments, so this
            // test has to come before any access.
            if (!fr.inside(x, y)) continue;
            V2 p{x + 0.5f, y + 0.5f};
            float d = sdSegment(p, a, b);
            // t runs from 0 at the inner end a to 1 at the tip b, making the spark 0.3 bright at
            // its tail and full at its head. The lower bound keeps a spark of no length from
            // dividing by zero. The parameter len hides the function of that name here, so the
            // squared length comes from dot.
            float t = clamp01(dot(p - a, b - a) / std::max(1e-3f, dot(b - a, b - a)));
            float f = std::exp(-d * d * 1.2f) * (0.3f + 0.7f * t);
            fr.at(x, y) = fr.at(x, y) + c * f;
        }
}

// A sharp fragment of hull plate turned by `ang`; `heat` 0..1 glows its edges.
void shard(Img& fr, float cx, float cy, float size, float ang, uint32_t seed, float heat) {
    std::vector<V2> poly;
    for (int i = 0; i < 6; ++i) {
        // The six corners are 60 degrees apart and each is pushed on by at most 0.8 radians, about
        // 46 degrees. They therefore keep their order and the outline does not cross itself.
        float a = i * 2 * kPi / 6 + hash01(seed, i) * 0.8f;
        float r = size * (0.45f + 0.55f * hash01(seed, i, 7));
        // Heights are pressed to 0.55 before the turn, so the long axis of the plate turns with
        // it. The corner radii run from 0.45 to 1 times the size: 5.4 to 12 for size 12.
        poly.push_back(rot({std::cos(a) * r, std::sin(a) * r * 0.55f}, ang) + V2{cx, cy});
    }
    for (int y = 0; y < fr.h; ++y)
        for (int x = 0; x < fr.w; ++x) {
            float d = sdPolygon(poly, {x + 0.5f, y + 0.5f});
            if (d > 0.5f) continue;
            float lit = 0.5f + 0.5f * std::cos(ang * 2 + x * 0.2f);
            Col c = rgb(110, 105, 100) * (0.4f + 0.6f * lit);
            // The heat is full at the outline and gone 2 pixels further in.
            float edge = clamp01(1 + d / 2.0f);
            c = c + rgb(255, 140, 40) * (edge * heat);
            // The fragment replaces what is under it instead of adding to it, so glows meant to
            // lie over it have to be drawn afterwards.
            fr.at(x, y) = c;
        }
}

}  // namespace

// No picture reads another one, so the blocks can be moved or changed singly. Noise and hash seeds
// are constants; changing one redraws the shapes that depend on it.
void makePictures(const fs::path& root) {
    const Col uiGreen = rgb(40, 255, 120);

    // ---- menu widgets ----
    // crtl.bmp: the controller page picture. The ship and its four arrows fill the upper left;
    // the page writes the flight keys right of them and the other actions in a column below, so
    // the picture keeps those places clear. Its heading in German, and in English for the
    // player who reads English.
    auto controlsPicture = [&](const char* heading, const fs::path& file) {
        Img img(670, 510);
        uiFrame(img, 6, 6, 664, 504, 25, rgb(0, 110, 40), 3);
        ShipArt own = buildShip(1);
        drawShip(own, img, 90, 105, 120, 0.f);
        // The four arrows stand around (150, 165), 103 pixels above and below and 88 to each side.
        // Moving the ship means moving them with it.
        arrow(img, 150, 62, 24, 0, uiGreen);
        arrow(img, 150, 268, 24, kPi, uiGreen);
        arrow(img, 238, 165, 24, kPi / 2, uiGreen);
        arrow(img, 62, 165, 24, -kPi / 2, uiGreen);
        // a thin rule between the flight keys and the other actions
        for (int x = 30; x < 640; ++x) img.at(x, 296) = rgb(0, 90, 40);
        letter(img, heading, 30, 560, 42, rgb(170, 255, 200), rgb(30, 160, 110), rgb(0, 90, 50), 0.6f);
        cleanKey(img);
        writeBmp(img, file);
    };
    controlsPicture("Steuerung", root / "crtl.bmp");
    fs::create_directories(root / "locale" / "en");
    controlsPicture("Controls", root / "locale" / "en" / "crtl.bmp");
    // item.bmp: the button picture, frame 1 dim ... frame 3 bright
    writeBmp(strip(3, 160, 70, [&](Img& fr, int f) {
                 // The three frames get 0.35, 0.7 and 1.05.
                 float l = 0.35f + 0.35f * f;
                 uiFrame(fr, 10, 10, 150, 60, 14, rgb(0, 200, 90) * l, 2.5f);
                 // The fill is strongest under the upper edge and sinks to a quarter of that at y
                 // = 57.
                 for (int y = 12; y < 58; ++y)
                     for (int x = 12; x < 148; ++x) fr.at(x, y) = fr.at(x, y) + rgb(0, 40, 25) * (l * (1 - (y - 12) / 60.f));
                 cleanKey(fr);
             }),
             root / "item.bmp");
    // firepro3.bmp: the green light strip, frame 1 brightest, frame 10 a faint dot
    dotStrip(root / "firepro3.bmp", 10, rgb(60, 255, 110),
             [](int k) { return k == 10 ? 0.25f : k == 9 ? 0.55f : k == 8 ? 0.8f : 1.f - (k - 1) * 0.025f; },
             [](int k) { return k >= 9 ? 6.f : 10.f - k * 0.3f; });
    // firepro.bmp: orange shot light, dim small frames up to a bright tenth frame
    dotStrip(root / "firepro.bmp", 60, rgb(255, 140, 50), [](int k) { return k <= 10 ? 0.25f + 0.075f * k : 1.f - (k - 10) * 0.008f; },
             [](int k) { return k <= 10 ? 4.f + 0.6f * k : 10.f; });
    // firepro2.bmp: blue-white bolt light; frame 1 the muzzle glow, then bolt segments
    dotStrip(root / "firepro2.bmp", 20, rgb(110, 140, 255),
             [](int k) { return k == 1 ? 1.3f : 0.45f + 0.06f * std::min(k, 10); },
             [](int k) { return k == 1 ? 10.f : 5.f + 0.4f * std::min(k, 10); });
    // firepro4.bmp: explosion, five frames of 30
    writeBmp(strip(5, 30, 30, [&](Img& fr, int f) {
                 float t = f / 4.f;
                 // The radius grows from 6 to 15, half of the 30-pixel frame, so the last frame
                 // just fits.
                 float r = 6 + 9 * t;
                 softLight(fr, 15, 15, r, mix(rgb(255, 240, 180), rgb(230, 70, 10), t) * (1.2f - 0.55f * t), 0.7f * (1 - t));
                 for (int y = 0; y < 30; ++y)
                     for (int x = 0; x < 30; ++x) {
                         float d = std::hypot(x + 0.5f - 15, y + 0.5f - 15);
                         // The seed changes with the frame, so the flames tear differently in each
                         // one. The factor t in the ring keeps it out of the first frame; in the
                         // last it is strongest, at radius 12.
                         float n = fbm(x * 0.3f, y * 0.3f, 40 + f, 3);
                         float ring = std::exp(-std::pow((d - r * 0.8f) / 2.2f, 2)) * n * t;
                         fr.at(x, y) = fr.at(x, y) + rgb(255, 110, 20) * ring;
                     }
                 cleanKey(fr, 3.f / 255, 0);
             }),
             root / "firepro4.bmp");

    // ---- lights ----
    lightPicture(root / "li1.bmp", rgb(255, 120, 30), false);
    lightPicture(root / "li2.bmp", rgb(60, 90, 255), false);
    lightPicture(root / "li3.bmp", rgb(60, 255, 40), false);
    lightPicture(root / "lens.bmp", rgb(200, 210, 255), true);
    {  // f1.bmp: a white-hot flare
        Img img(100, 100);
        softLight(img, 50, 50, 48, rgb(255, 200, 120), 1.f);
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "f1.bmp");
    }
    {  // shildb.bmp: shield flash, a bubble with a bright rim
        Img img(120, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                // 1 stands for 56 pixels. The bubble is cut at 1.05, which is 58.8 pixels and
                // still inside the 60 to the picture's edge.
                float d = std::hypot(x + 0.5f - 60, y + 0.5f - 60) / 56;
                if (d > 1.05f) continue;
                float rim = std::exp(-std::pow((d - 0.95f) / 0.05f, 2));
                // The fourth power keeps the middle almost clear: halfway out it gives 0.03, at
                // the rim 0.5.
                float inner = d < 1 ? std::pow(d, 4) * 0.5f : 0;
                float cells = 0.6f + 0.4f * fbm(x * 0.15f, y * 0.15f, 5, 3);
                img.at(x, y) = rgb(80, 150, 255) * ((rim + inner) * cells);
            }
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "shildb.bmp");
    }
    {  // shild2d.bmp: hit flare, a four-pointed star
        Img img(50, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                float dx = std::fabs(x + 0.5f - 25), dy = std::fabs(y + 0.5f - 25);
                float d = std::hypot(dx, dy);
                // The product dx * dy is small along both axes and large between them, which makes
                // the four points. At (10, 0.5) the factor is 0.47, at (10, 10) practically
                // nothing.
                float star = std::exp(-dx * dy * 0.15f) * std::max(0.f, 1 - d / 25);
                float core = std::exp(-d * d / 30);
                img.at(x, y) = rgb(120, 180, 255) * star + rgb(220, 240, 255) * core;
            }
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "shild2d.bmp");
    }
    {  // w1re.bmp: extra shot glow
        Img img(80, 80);
        softLight(img, 40, 40, 40, rgb(170, 80, 255), 0.6f);
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "w1re.bmp");
    }
    {  // upq.bmp: missile engine glow
        Img img(50, 50);
        softLight(img, 25, 25, 25, rgb(255, 150, 60), 1.f);
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "upq.bmp");
    }
    {  // sel.bmp: selection mark, yellow corner brackets
        Img img(100, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // Distances to the nearer edge fold the four corners onto one, so a single bracket
                // formula draws them all. Its lines run 4 pixels from the edge and end after 22.
                float dx = std::min(x, 99 - x), dy = std::min(y, 99 - y);
                bool arm = (dx < 22 && dy < 22);
                float line = std::min(std::fabs(dx - 4), std::fabs(dy - 4));
                if (!arm) continue;
                float f = std::exp(-line * line * 0.6f);
                img.at(x, y) = rgb(255, 220, 40) * f;
            }
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "sel.bmp");
    }
    {  // cur.bmp: the mouse cursor, a green sight
        Img img(50, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                float dx = x + 0.5f - 25, dy = y + 0.5f - 25, d = std::hypot(dx, dy);
                float ring = std::exp(-std::pow((d - 14) / 1.2f, 2));
                // The ring is opened where the cross passes through it. The cross itself runs from
                // 5 to 23 pixels out, which leaves a clear space around the centre dot.
                float gap = (std::fabs(dx) < 3 || std::fabs(dy) < 3) ? 0 : 1;
                float cross = ((std::fabs(dx) < 1.1f || std::fabs(dy) < 1.1f) && d > 5 && d < 23) ? 1 : 0;
                float dotc = std::exp(-d * d / 2);
                img.at(x, y) = uiGreen * (ring * gap + cross * 0.9f + dotc);
            }
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "cur.bmp");
    }
    {  // rad.bmp: the radar frame
        Img img(200, 140);
        uiFrame(img, 4, 4, 196, 136, 16, rgb(0, 150, 60), 2);
        for (int y = 8; y < 132; ++y)
            for (int x = 8; x < 192; ++x) {
                bool grid = (x % 25 == 0) || (y % 25 == 0);
                if (grid) img.at(x, y) = img.at(x, y) + rgb(0, 60, 25);
            }
        // The radii are 10, 35, 60 and 85 around the middle of the frame. The lights add up, so
        // the shine grows in steps towards the centre.
        for (int k = 0; k < 4; ++k) glow(img, 100, 70, 10.f + k * 25, rgb(0, 8, 4), 1.f);
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "rad.bmp");
    }
    // status bars
    statusBar(root / "stateo.bmp", rgb(60, 200, 255));
    statusBar(root / "stateu.bmp", rgb(70, 235, 100));
    statusBar(root / "stateof.bmp", rgb(255, 160, 40));
    statusBar(root / "stateuf.bmp", rgb(235, 55, 40));
    // warp.bmp: 2 frames of 60; off dim, on bright chevrons
    writeBmp(strip(2, 60, 40, [&](Img& fr, int f) {
                 Col c = f == 0 ? rgb(0, 90, 60) : rgb(90, 200, 255);
                 for (int k = 0; k < 3; ++k) {
                     float x0 = 12.f + k * 13;
                     for (int y = 0; y < 40; ++y)
                         for (int x = 0; x < 60; ++x) {
                             float dy = std::fabs(y + 0.5f - 20);
                             // The distance is measured along the row to a slanted line that is
                             // furthest right at mid-height, so the chevron points right. With x0
                             // = 12, 25 and 38 the tips lie at 24, 37 and 50.
                             float d = std::fabs((x + 0.5f - x0) - (12 - dy * 0.8f));
                             if (dy > 13) continue;
                             float v = clamp01(2.2f - d);
                             fr.at(x, y) = fr.at(x, y) + c * (v * (f == 0 ? 0.8f : 1.f + k * 0.15f));
                         }
                 }
                 if (f == 1) softLight(fr, 30, 20, 30, rgb(20, 60, 120), 0);
                 cleanKey(fr, 3.f / 255, 0);
             }),
             root / "warp.bmp");
    {  // velocity.bmp: a speed scale
        Img img(200, 30);
        // The colour runs from green at the left to yellow at the right. Of every 10 columns 7 are
        // bright and 3 dim, which gives the marks of the scale.
        for (int x = 0; x < 200; ++x)
            for (int y = 8; y < 22; ++y) img.at(x, y) = mix(rgb(0, 120, 60), rgb(255, 200, 40), x / 199.f) * (x % 10 < 7 ? 1.f : 0.3f);
        cleanKey(img);
        writeBmp(img, root / "velocity.bmp");
    }
    {  // ext.bmp: an emblem (a small gate ring)
        Img img(100, 100);
        uiFrame(img, 20, 20, 80, 80, 30, rgb(60, 160, 255), 3);
        cleanKey(img);
        writeBmp(img, root / "ext.bmp");
    }
    {  // wave.bmp: a shock wave ring
        Img img(200, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                float d = std::hypot(x + 0.5f - 100, y + 0.5f - 100);
                // The ring's middle is 80 pixels out with a width of 6, so it has faded completely
                // before the edge at 100. The noise varies its strength between about 0.6 and 1.
                float ring = std::exp(-std::pow((d - 80) / 6, 2)) * (0.6f + 0.4f * fbm(x * 0.1f, y * 0.1f, 8, 3));
                img.at(x, y) = rgb(150, 200, 255) * ring;
            }
        cleanKey(img, 3.f / 255, 0);
        writeBmp(img, root / "wave.bmp");
    }
    {  // star.bmp: the star field columns (drawn unkeyed, one column wide)
        Img img(4, 1024);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 1024; ++y) {
                float h = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 9);
                // About 1.5 percent of the pixels become stars, some 15 in each column of 1024.
                // The last hash argument differs for place, brightness and tint, so the three do
                // not depend on each other.
                if (h > 0.985f) {
                    float b = 0.35f + 0.65f * hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 10);
                    float tint = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 11);
                    img.at(x, y) = mix(rgb(170, 190, 255), rgb(255, 230, 200), tint) * b;
                }
            }
        writeBmp(img, root / "star.bmp");
    }

    // ---- animations ----
    // astex2.bmp: smoke, 16 frames of 50, puffs that grow and fade
    writeBmp(strip(16, 50, 50, [&](Img& fr, int f) {
                 float t = f / 15.f;
                 float r = 7 + 16 * t;
                 for (int y = 0; y < 50; ++y)
                     for (int x = 0; x < 50; ++x) {
                         float d = std::hypot(x + 0.5f - 25, y + 0.5f - 25) / r;
                         // The seed stays the same and the place in the noise moves with the
                         // frame, so the smoke drifts on from one frame to the next.
                         float n = fbm(x * 0.12f + f * 0.3f, y * 0.12f - f * 0.2f, 21, 4);
                         float v = clamp01(1.2f - d - 0.45f * (1 - n));
                         Col c = mix(rgb(150, 120, 95), rgb(80, 80, 90), t) * (v * (1 - 0.85f * t));
                         fr.at(x, y) = c;
                     }
                 cleanKey(fr, 3.f / 255, 0);
             }),
             root / "astex2.bmp");
    // exn5.bmp: sparks, 10 frames of 150
    writeBmp(strip(10, 150, 150, [&](Img& fr, int f) {
                 float t = (f + 1) / 10.f;
                 for (int k = 0; k < 26; ++k) {
                     // Angle and speed hang on the spark's number and not on the frame, so each
                     // spark keeps its path through all ten frames.
                     float a = hash01(k, 1, 55) * 2 * kPi;
                     float sp = 30 + 45 * hash01(k, 2, 55);
                     // The root makes the sparks start fast and slow down: at t = 0.25 they are
                     // already halfway. The furthest ends 75 * 0.7 = 52.5 pixels out, and its 6
                     // pixels of length still fit in the 75 available.
                     float d = sp * std::sqrt(t);
                     float fade = 1 - t * 0.85f;
                     Col c = mix(rgb(255, 240, 160), rgb(255, 90, 20), t) * fade;
                     spark(fr, 75 + std::cos(a) * d * 0.7f, 75 + std::sin(a) * d * 0.7f, a, 6 + 10 * (1 - t), c);
                 }
                 // The added 4 keeps the radius above zero in the last frame, where the colour has
                 // faded to nothing.
                 softLight(fr, 75, 75, 30 * (1 - t) + 4, rgb(255, 160, 60) * (1 - t), 0.4f);
                 cleanKey(fr, 3.f / 255, 0);
             }),
             root / "exn5.bmp");
    // st.bmp: fragments, 44 frames of 30, a tumbling hot shard
    writeBmp(strip(44, 30, 30, [&](Img& fr, int f) {
                 // The 44 steps make exactly one turn, so the last frame leads back into the
                 // first. The same rule holds for the turning strips below: change a frame count
                 // and its divisor together.
                 shard(fr, 15, 15, 12, f * 2 * kPi / 44, 5, 0.9f);
                 cleanKey(fr);
             }),
             root / "st.bmp");
    // st2.bmp: cinders, 44 frames of 50, glowing embers that flicker and turn
    writeBmp(strip(44, 50, 50, [&](Img& fr, int f) {
                 float a = f * 2 * kPi / 44;
                 shard(fr, 25, 25, 10, a, 9, 0.5f);
                 float flick = 0.6f + 0.4f * std::sin(f * 1.7f);
                 // The glows come after the shard, which would overwrite them. The first ember
                 // circles twice while the plate turns once.
                 glow(fr, 25 + 5 * std::cos(a * 2), 25 + 5 * std::sin(a * 2), 9, rgb(255, 120, 30) * flick, 2);
                 glow(fr, 25, 25, 5, rgb(255, 220, 120) * flick, 2);
                 cleanKey(fr);
             }),
             root / "st2.bmp");
    // stargate.bmp: 18 frames of 150, a ring of plates around a turning vortex
    writeBmp(strip(18, 150, 150, [&](Img& fr, int f) {
                 float ph = f * 2 * kPi / 18;
                 for (int y = 0; y < 150; ++y)
                     for (int x = 0; x < 150; ++x) {
                         float dx = x + 0.5f - 75, dy = y + 0.5f - 75, d = std::hypot(dx, dy);
                         float ang = std::atan2(dy, dx);
                         Col c{};
                         if (d < 56) {  // vortex
                             // The factor 3 gives three arms. Over the 18 frames ph grows by a
                             // whole turn, which moves the arms by a third of a circle, onto each
                             // other's places.
                             float sw = std::sin(ang * 3 - d * 0.18f + ph) * 0.5f + 0.5f;
                             float n = fbm(std::cos(ang - ph / 3) * d * 0.05f + 4, std::sin(ang - ph / 3) * d * 0.05f + 4, 31, 3);
                             // The limits are given in falling order on purpose: the result is 1
                             // up to 30 pixels from the centre, 0.5 at 43 and 0 at 56, where the
                             // ring begins.
                             float fade = smoothstep(56, 30, d);
                             c = mix(rgb(40, 20, 120), rgb(120, 190, 255), sw * n) * (fade * (0.5f + 0.7f * n));
                             c = c + rgb(200, 230, 255) * std::exp(-d * d / 60);
                         }
                         if (d >= 56 && d < 72) {  // ring of plates
                             // Adding pi keeps the argument of fmod from going negative, so the
                             // plates are equal all round. ph / 6 moves the ring by two of its
                             // twelve plates over the strip, so it closes on itself.
                             float seg = std::fmod(ang + kPi + ph / 6, 2 * kPi / 12);
                             bool gap = seg < 0.06f;
                             float lit = 0.55f + 0.45f * (-(dx / d) * 0.6f - (dy / d) * 0.7f);
                             // The bevel is 0 at both edges of the ring and 1 in its middle, 64
                             // pixels out, where the lamps sit too.
                             float bevel = std::min(d - 56, 72 - d) / 8;
                             c = gap ? rgb(25, 25, 35) : rgb(120, 130, 150) * (lit * (0.6f + 0.4f * bevel));
                             // This is the nearest lamp, from 0 to 12. Numbers 0 and 12 are the
                             // same place at the seam of atan2; as both divide by 3, the blinking
                             // test below treats them alike. Each lamp is lit in every third
                             // frame, and 18 frames hold whole rounds of that.
                             int lamp = static_cast<int>((ang + kPi) / (2 * kPi) * 12 + 0.5f);
                             float la = lamp * 2 * kPi / 12 - kPi;
                             float ld = std::hypot(dx - std::cos(la) * 64, dy - std::sin(la) * 64);
                             if ((lamp + f) % 3 == 0 && ld < 3.5f) c = rgb(120, 220, 255);
                         }
                         fr.at(x, y) = c;
                     }
                 cleanKey(fr);
             }),
             root / "stargate.bmp");
    // crcard.bmp: credits icon, 44 frames of 40, a gold coin turning
    {
        // The letter is drawn once, outside the frame function, and shared by all 44 frames.
        Mask k = textMask("K", 24);
        writeBmp(strip(44, 40, 40, [&](Img& fr, int f) {
                     float c = std::cos(f * 2 * kPi / 44);
                     // A quarter turn on, at f = 11, the cosine is practically zero. The lower
                     // bound keeps the division by w sound and leaves the coin an edge about 3
                     // pixels wide.
                     float w = std::max(0.1f, std::fabs(c));
                     for (int y = 0; y < 40; ++y)
                         for (int x = 0; x < 40; ++x) {
                             // Dividing by w takes the screen column back to the coin's face, so
                             // circle, rim and letter are all worked out as if seen from the front
                             // and come out narrowed.
                             float dx = (x + 0.5f - 20) / w, dy = y + 0.5f - 20;
                             float d = std::hypot(dx, dy);
                             if (d > 17) continue;
                             float lit = 0.6f + 0.4f * (-(dx / 17) * 0.6f - (dy / 17) * 0.8f);
                             Col col = d > 14 ? rgb(255, 200, 60) * lit : rgb(200, 150, 30) * (0.7f + 0.3f * lit);
                             float kx = dx + k.w / 2.f, ky = dy + k.h / 2.f;
                             // With a negative cosine the back is showing, and the letter is
                             // mirrored there. Places outside the mask read as 0, so no bounds
                             // test is needed for the lookup below.
                             if (c < 0) kx = -dx + k.w / 2.f;
                             float ka = k.at(static_cast<int>(kx), static_cast<int>(ky));
                             col = mix(col, rgb(255, 240, 150), ka * w);
                             fr.at(x, y) = col * clamp01(17 - d);
                         }
                     glow(fr, 20 + 10 * std::sin(f * 4 * kPi / 44), 12, 5, rgb(90, 80, 50), 2);
                     cleanKey(fr);
                 }),
                 root / "crcard.bmp");
    }
    // r1.bmp: the missile, 60 frames of 30 by direction
    writeBmp(strip(60, 30, 30, [&](Img& fr, int f) {
                 // Frame f stands for a heading of f * 6 degrees, so 60 frames make the circle:
                 // frame index 0 points up, 15 right.
                 float ang = f * 6 * kPi / 180;
                 for (int y = 0; y < 30; ++y)
                     for (int x = 0; x < 30; ++x) {
                         Col acc{};
                         int n = 0;
                         for (int j = 0; j < 3; ++j)
                             for (int i = 0; i < 3; ++i) {
                                 // The sample is turned back by the angle instead of turning the
                                 // missile, so body and fins can be described once, pointing up.
                                 // Nine samples per pixel are taken.
                                 V2 p = rot({x + (i + 0.5f) / 3 - 15, y + (j + 0.5f) / 3 - 15}, -ang);
                                 float body = sdSegment(p, {0, -9}, {0, 7}) - 2.2f;
                                 float fin = sdPolygon({{0, 3}, {5, 9}, {0, 7}, {-5, 9}}, p);
                                 if (body < 0) {
                                     float lit = 0.6f + 0.4f * (-p.x / 2.2f);
                                     acc = acc + (p.y < -6 ? rgb(230, 60, 40) : rgb(210, 215, 225)) * lit;
                                     ++n;
                                 } else if (fin < 0) {
                                     acc = acc + rgb(150, 60, 40);
                                     ++n;
                                 }
                             }
                         // At least 5 of the 9 samples must hit, and the colour is averaged over
                         // the hits alone. That gives a firm outline without a dark fringe.
                         if (n >= 5) fr.at(x, y) = acc * (1.f / n);
                     }
                 // The tail is turned forwards by the same angle, so the engine glow stays behind
                 // the missile in every heading.
                 V2 tail = rot({0, 10}, ang);
                 glow(fr, 15 + tail.x, 15 + tail.y, 4, rgb(255, 200, 90), 1.5f);
                 cleanKey(fr);
             }),
             root / "r1.bmp");
    // weapons\plasm.bmp: detonation packs, 60 frames of 25, a spiked mine with a pulsing lamp
    writeBmp(strip(60, 25, 25, [&](Img& fr, int f) {
                 float ang = f * 2 * kPi / 60;
                 // The lamp pulses once in 15 frames, four times in the strip's 60, so the loop
                 // closes.
                 float pulse = 0.5f + 0.5f * std::sin(f * 2 * kPi / 15);
                 for (int y = 0; y < 25; ++y)
                     for (int x = 0; x < 25; ++x) {
                         float dx = x + 0.5f - 12.5f, dy = y + 0.5f - 12.5f, d = std::hypot(dx, dy);
                         float a = std::atan2(dy, dx) - ang;
                         // The absolute value of cos(3a) peaks six times round the circle and the
                         // eighth power makes the peaks narrow. The radius runs from 7 between the
                         // spikes to 10.5 at their tips, inside the 12.5 of the frame.
                         float spikes = 7 + 3.5f * std::pow(std::fabs(std::cos(a * 3)), 8.f);
                         if (d > spikes) continue;
                         // The middle pixel of a 25-pixel frame lies exactly on the centre, so d
                         // is 0 there and the lower bound is needed for the division.
                         float lit = 0.55f + 0.45f * (-(dx * 0.6f + dy * 0.7f) / std::max(d, 1.f));
                         Col c = rgb(120, 115, 110) * lit;
                         if (d < 3) c = mix(rgb(120, 20, 10), rgb(255, 80, 40), pulse);
                         fr.at(x, y) = c;
                     }
                 glow(fr, 12.5f, 12.5f, 6, rgb(255, 60, 30) * (pulse * 0.6f), 2);
                 cleanKey(fr);
             }),
             root / "weapons" / "plasm.bmp");

    // ---- weapon bar pictures: 44 frames of 60, the icon in the upper left ----
    auto weaponPic = [&](const fs::path& file, int kind) {
        writeBmp(strip(44, 60, 60, [&](Img& fr, int f) {
                     float ph = f * 2 * kPi / 44;
                     // a turning ring of light around the icon
                     for (int k = 0; k < 3; ++k) {
                         // Three lights a third of a circle apart go round the icon's centre (20,
                         // 20). The icon is drawn after them and replaces the light where they
                         // meet.
                         float a = ph + k * 2 * kPi / 3;
                         glow(fr, 20 + 17 * std::cos(a), 20 + 17 * std::sin(a), 5, rgb(40, 200, 90) * 0.8f, 2);
                     }
                     if (kind == 0) {  // gun: two bolts
                         for (int s = -1; s <= 1; s += 2)
                             for (int y = 6; y < 34; ++y)
                                 for (int x = 0; x < 40; ++x) {
                                     // The bolts stand 6 pixels to the left and right of the
                                     // centre, at x = 14 and 26.
                                     float d = std::fabs(x + 0.5f - (20 + s * 6));
                                     if (d < 2.5f) fr.at(x, y) = mix(rgb(255, 230, 140), rgb(255, 120, 30), (y - 6) / 28.f) * (1 - d / 3.5f);
                                 }
                     } else if (kind == 1) {  // missile
                         for (int y = 0; y < 40; ++y)
                             for (int x = 0; x < 40; ++x) {
                                 V2 p{x + 0.5f - 20, y + 0.5f - 20};
                                 float body = sdSegment(p, {0, -13}, {0, 10}) - 3.5f;
                                 float fin = sdPolygon({{0, 4}, {9, 14}, {0, 11}, {-9, 14}}, p);
                                 if (body < 0) fr.at(x, y) = (p.y < -9 ? rgb(230, 70, 40) : rgb(210, 215, 225)) * (0.65f + 0.35f * (-p.x / 3.5f));
                                 else if (fin < 0) fr.at(x, y) = rgb(160, 70, 40);
                             }
                         glow(fr, 20, 33, 6, rgb(255, 180, 80), 2);
                     } else {  // detonation packs: three mines
                         for (int m = 0; m < 3; ++m) {
                             // Together with the next line this puts the mines at (12, 13), (28,
                             // 13) and (20, 28): two above and one centred below.
                             float cx = 12.f + (m % 2) * 16, cy = 13.f + (m / 2) * 15 + (m == 2 ? 0 : 0);
                             if (m == 2) cx = 20;
                             for (int y = 0; y < 40; ++y)
                                 for (int x = 0; x < 40; ++x) {
                                     float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                                     if (d < 6) fr.at(x, y) = d < 2.2f ? rgb(255, 70, 40) : rgb(130, 125, 118) * (0.7f + 0.3f * (cy - y) / 6);
                                 }
                         }
                     }
                     cleanKey(fr);
                 }),
                 file);
    };
    weaponPic(root / "weapons" / "ip.bmp", 0);
    weaponPic(root / "weapons" / "q.bmp", 1);
    weaponPic(root / "weapons" / "pl2g.bmp", 2);

    // ---- rocks ----
    {  // ast.bmp: the big asteroid; its non-black pixels are exactly the rock
        Img img(200, 200);
        // cleanKey is not called for the rocks: the hard mode has already made each pixel either
        // exactly black or bright enough to stay clear of the key.
        rock(img, 100, 100, 84, 4242, 1.f, true);
        writeBmp(img, root / "ast.bmp");
    }
    // miniast.bmp: distant rocks, frame = depth (1 near ... 5 far)
    writeBmp(strip(5, 100, 100, [&](Img& fr, int f) {
                 // The radii are 34, 28, 22, 16 and 10, and the brightness falls from 0.85 to
                 // 0.45. Each frame has its own seed, so the frames show five different rocks and
                 // not one that shrinks.
                 float R = 34.f - f * 6;
                 rock(fr, 50, 50, R, 900 + f, 0.85f - f * 0.1f, true);
             }),
             root / "miniast.bmp");

    // ---- the root bonus item: a repair token ----
    writeBmp(strip(30, 50, 50, [&](Img& fr, int f) {
                 float c = std::cos(f * 2 * kPi / 30);
                 // As with the coin, the bound keeps the token from vanishing when seen edge-on.
                 // The cross looks the same from both sides, so the back needs no mirroring.
                 float w = std::max(0.12f, std::fabs(c));
                 for (int y = 0; y < 50; ++y)
                     for (int x = 0; x < 50; ++x) {
                         float dx = (x + 0.5f - 25) / w, dy = y + 0.5f - 25, d = std::hypot(dx, dy);
                         if (d > 20) continue;
                         float lit = 0.6f + 0.4f * (-(dx / 20) * 0.6f - (dy / 20) * 0.8f);
                         Col col = d > 16 ? rgb(200, 210, 220) * lit : rgb(20, 60, 40);
                         bool cross = (std::fabs(dx) < 4 && std::fabs(dy) < 11) || (std::fabs(dy) < 4 && std::fabs(dx) < 11);
                         if (cross && d <= 16) col = rgb(80, 255, 120) * (0.75f + 0.25f * lit);
                         fr.at(x, y) = col * clamp01(20 - d);
                     }
                 glow(fr, 25, 25, 24, rgb(30, 120, 60) * 0.4f, 2.5f);
                 cleanKey(fr);
             }),
             root / "extra.bmp");

    // ---- lettering ----
    titlePicture(root / "hm.bmp", "Hauptmen\xfc");
    titlePicture(root / "op.bmp", "Optionen");
    titlePicture(root / "ng.bmp", "Spiel laden");
    titlePicture(root / "hg.bmp", "Highscores");
    // The same titles in English, which the game shows when the player reads English.
    fs::create_directories(root / "locale" / "en");
    titlePicture(root / "locale" / "en" / "hm.bmp", "Main Menu");
    titlePicture(root / "locale" / "en" / "op.bmp", "Options");
    titlePicture(root / "locale" / "en" / "ng.bmp", "Load Game");
    titlePicture(root / "locale" / "en" / "hg.bmp", "High Scores");
    {  // Logo.bmp: the save game preview's logo
        Img img(320, 120);
        letter(img, "KORVAT", 64, 160, 60, rgb(190, 255, 220), rgb(20, 150, 120), rgb(0, 110, 80), 1.f);
        cleanKey(img);
        writeBmp(img, root / "Logo.bmp");
    }
    {  // lsg.bmp: the picture every save folder carries
        Img img(200, 150);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                if (hash01(x, y, 77) > 0.992f) img.at(x, y) = rgb(200, 210, 255) * hash01(x, y, 78);
                // The planet's centre lies on the lower edge, so only its upper half shows. The
                // disc replaces the stars under it, while the haze from 70 to 78 pixels is added
                // to them.
                float d = std::hypot(x - 160.f, y - 150.f);
                if (d < 70) {
                    // The light is stronger towards the left and towards the centre; the clamp
                    // keeps the sum within 0..1.
                    float lit = clamp01((70 - d) / 70 + (160 - x) / 140.f);
                    img.at(x, y) = rgb(60, 110, 160) * (0.2f + 0.6f * lit);
                } else if (d < 78) {
                    img.at(x, y) = img.at(x, y) + rgb(40, 120, 255) * ((78 - d) / 8 * 0.6f);
                }
            }
        drawShip(buildShip(1), img, 20, 30, 60, 0.6f);
        drawShip(buildShip(7), img, 100, 10, 60, 3.8f);
        uiFrame(img, 2, 2, 198, 148, 10, rgb(0, 140, 60), 2);
        letter(img, "Spielstand", 20, 100, 130, rgb(170, 255, 200), rgb(30, 160, 110), rgb(0, 90, 50), 0.6f);
        cleanKey(img);
        writeBmp(img, root / "lsg.bmp");
    }
    // The title pictures: lettered, black wherever the world shows through.
    for (int variant = 0; variant < 2; ++variant) {
        Img img(1024, 768);
        // a planet's lit rim low on the screen; its night side stays black so the world
        // shows through
        for (int y = 380; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                // The centre is far below the picture, so the rim is a flat arc: its top is at y =
                // 1500 - 960 = 540 in the middle, and it sinks to about 688 at the left edge.
                float d = std::hypot(x - 512.f, y - 1500.f);
                float rim = std::exp(-std::pow((d - 960) / 7, 2)) * (0.55f + 0.45f * std::cos((x - 512) / 600.f));
                // The haze reaches out into space with a length of 14 pixels but only 5 into the
                // planet. 25 pixels inside the rim about 0.003 is left, which cleanKey turns to
                // black.
                float atm = d > 960 ? std::exp(-(d - 960) / 14) * 0.45f : std::exp(-(960 - d) / 5) * 0.5f;
                img.at(x, y) = rgb(40, 140, 255) * (rim + atm) * (0.4f + 0.6f * clamp01(1 - std::fabs(x - 512.f) / 900));
            }
        letter(img, "KORVAT", 170, 512, 300, rgb(200, 255, 230), rgb(20, 150, 120), rgb(0, 140, 100), 1.1f);
        letter(img, "- Velmora -", 40, 512, 420, rgb(150, 230, 255), rgb(40, 120, 170), rgb(0, 60, 110), 0.7f);
        // This line is the only difference between the two pictures: logo2b.bmp carries it,
        // logo2.bmp does not. Everything else has to stay the same in both, or the title would
        // change when one replaces the other.
        if (variant == 0) letter(img, "Lade ...", 24, 512, 700, rgb(150, 255, 190), rgb(40, 160, 100), rgb(0, 70, 40), 0.5f);
        cleanKey(img);
        writeBmp(img, root / (variant == 0 ? "logo2b.bmp" : "logo2.bmp"));
    }
}

}  // namespace assetgen
