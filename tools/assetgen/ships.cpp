// The ship types: a small 2D model per type (hull plates, glass, guns, engines, lights) baked
// into a lit texture, then turned into the 60 headings of the sprite strip. The gun muzzles
// of the model are the mount points of the class record, so shots leave the drawn barrels.
#include <cmath>
#include <fstream>
#include <functional>

#include "assetgen.h"

namespace assetgen {

// Builds the ship art and class records and writes them below the root folder. makeShips takes
// each type number from 0 to 10 through modelFor, which lists the parts, buildShip, which bakes
// them once into a texture, and drawShip, which turns and scales that texture into frames.
// shipStrip also fills the mount tables, so it has to run before the record is packed. The type
// number is the shared key: this list, modelFor, the accents and kClassValues must keep the same
// order.
const std::array<const char*, 11> kShipFolders = {"stdfire", "own1",  "omega",   "allbug1",
                                                  "sc4",     "smgreen2", "t20", "bgreen4",
                                                  "uhk5",    "qtrans", "scorpion"};

namespace {

// Decides how buildShip treats a part. Hull and Glass are lit and cover what lies beneath, Line
// only darkens colour already there, and Light adds glow to the emission layer plus a small solid
// lamp.
enum class Kind { Hull, Glass, Line, Light };

// One element of a model, in sprite pixels with the origin at the ship's centre and the nose
// towards negative y. Which geometry fields count depends on shape; the others keep their
// defaults.
struct Part {
    Kind kind = Kind::Hull;
    int shape = 0;            // 0 polygon, 1 ellipse, 2 capsule
    std::vector<V2> poly;
    V2 c, r;                  // ellipse
    V2 a, b;                  // capsule / line ends
    float w = 1;              // capsule radius, line width, light radius
    Col col;
    float bevel = 3;
    float gloss = 0.3f;
    float grime = 0.f;        // scorch and dirt
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounding box

    // Signed distance to the outline in sprite pixels, negative inside. buildShip takes the
    // coverage, the bevel depth and the surface slope from this one value.
    float sd(V2 p) const {
        switch (shape) {
            case 0: return sdPolygon(poly, p);
            case 1: return sdEllipse(p, c, r);
            default: return sdSegment(p, a, b) - w;
        }
    }
};

// An ordered list of parts: buildShip paints them from first to last, so a later part covers an
// earlier one and the order of calls in the model functions is the stacking order.
struct Model {
    std::vector<Part> parts;
    std::array<V2, 4> muzzles{};
    uint32_t seed = 1;

    // Sets the box buildShip uses to skip texels far from a part. The margin m keeps the soft
    // edge, which reaches half a texel past the outline, from being cut. A polygon needs at least
    // one point, since poly[0] is read unchecked.
    void bound(Part& p, float m) {
        if (p.shape == 0) {
            p.x0 = p.x1 = p.poly[0].x;
            p.y0 = p.y1 = p.poly[0].y;
            for (V2 v : p.poly) {
                p.x0 = std::min(p.x0, v.x);
                p.x1 = std::max(p.x1, v.x);
                p.y0 = std::min(p.y0, v.y);
                p.y1 = std::max(p.y1, v.y);
            }
        } else if (p.shape == 1) {
            p.x0 = p.c.x - p.r.x;
            p.x1 = p.c.x + p.r.x;
            p.y0 = p.c.y - p.r.y;
            p.y1 = p.c.y + p.r.y;
        } else {
            p.x0 = std::min(p.a.x, p.b.x) - p.w;
            p.x1 = std::max(p.a.x, p.b.x) + p.w;
            p.y0 = std::min(p.a.y, p.b.y) - p.w;
            p.y1 = std::max(p.a.y, p.b.y) + p.w;
        }
        p.x0 -= m;
        p.y0 -= m;
        p.x1 += m;
        p.y1 += m;
    }
    // A plate given by its right half (x >= 0) from front to back, mirrored to the left.
    void symHull(std::vector<V2> right, Col col, float bevel = 3, float gloss = 0.3f, float grime = 0) {
        Part p;
        p.poly = right;
        // Walking back from the rear to the front closes the ring on the left side. Points on the
        // centre line are not repeated: the six points of the fighter's body, two of them at x =
        // 0, become ten. As one polygon the plate has no bevel along its middle.
        for (auto it = right.rbegin(); it != right.rend(); ++it)
            if (it->x > 0.01f) p.poly.push_back({-it->x, it->y});
        p.col = col;
        p.bevel = bevel;
        p.gloss = gloss;
        p.grime = grime;
        bound(p, 1);
        parts.push_back(p);
    }
    void hull(std::vector<V2> poly, Col col, float bevel = 3, float gloss = 0.3f, float grime = 0) {
        Part p;
        p.poly = std::move(poly);
        p.col = col;
        p.bevel = bevel;
        p.gloss = gloss;
        p.grime = grime;
        bound(p, 1);
        parts.push_back(p);
    }
    // The same plate on both sides (given for the right side).
    void pairHull(const std::vector<V2>& right, Col col, float bevel = 3, float gloss = 0.3f, float grime = 0) {
        hull(right, col, bevel, gloss, grime);
        std::vector<V2> left;
        // Mirroring reverses the direction in which the outline runs; taking the points backwards
        // restores it, so both plates run the same way round.
        for (auto it = right.rbegin(); it != right.rend(); ++it) left.push_back({-it->x, it->y});
        hull(left, col, bevel, gloss, grime);
    }
    void ellipse(V2 c, V2 r, Col col, float bevel = 3, float gloss = 0.3f, Kind k = Kind::Hull) {
        Part p;
        p.kind = k;
        p.shape = 1;
        p.c = c;
        p.r = r;
        p.col = col;
        p.bevel = bevel;
        p.gloss = gloss;
        bound(p, 1);
        parts.push_back(p);
    }
    // With the smaller radius as bevel, the depth term climbs from the rim right to the middle of
    // the canopy, so the whole surface looks domed.
    void glass(V2 c, V2 r, Col col) { ellipse(c, r, col, std::min(r.x, r.y), 1.0f, Kind::Glass); }
    void capsule(V2 a, V2 b, float rad, Col col, float gloss = 0.5f) {
        Part p;
        p.shape = 2;
        p.a = a;
        p.b = b;
        p.w = rad;
        p.col = col;
        // A bevel equal to the radius lets the slope run up to the axis, which shades the flat
        // shape as a round tube.
        p.bevel = rad;
        p.gloss = gloss;
        bound(p, 1);
        parts.push_back(p);
    }
    void pairCapsule(V2 a, V2 b, float rad, Col col, float gloss = 0.5f) {
        capsule(a, b, rad, col, gloss);
        capsule({-a.x, a.y}, {-b.x, b.y}, rad, col, gloss);
    }
    // Takes no colour, because buildShip only darkens what is beneath. A line must therefore come
    // after the plate it scores.
    void line(V2 a, V2 b, float width = 0.6f) {
        Part p;
        p.kind = Kind::Line;
        p.shape = 2;
        p.a = a;
        p.b = b;
        p.w = width;
        bound(p, 1);
        parts.push_back(p);
    }
    void pairLine(V2 a, V2 b, float width = 0.6f) {
        line(a, b, width);
        line({-a.x, a.y}, {-b.x, b.y}, width);
    }
    // The radius is stored in w as well, and that is what buildShip works from: the glow reaches
    // 2.2 times w and the solid lamp 0.7 times w.
    void light(V2 c, float radius, Col col) {
        Part p;
        p.kind = Kind::Light;
        p.shape = 1;
        p.c = c;
        p.r = {radius, radius};
        p.w = radius;
        p.col = col;
        bound(p, 1);
        parts.push_back(p);
    }
    void pairLight(V2 c, float radius, Col col) {
        light(c, radius, col);
        light({-c.x, c.y}, radius, col);
    }
    // A gun: barrel from `back` to the muzzle, with a bright muzzle ring. `slot` 0..3 = A..D.
    void gun(V2 back, V2 muzzle, float rad, Col metal, int slot, Col tip) {
        capsule(back, muzzle, rad, metal, 0.8f);
        light(muzzle, rad * 1.3f, tip * 0.8f);
        // The mount sits 0.6 pixels behind the tip, inside the barrel: the fighter's right inner
        // gun ends at (11, -19) and its mount is (11, -18.4). A negative slot draws a gun without
        // a mount.
        if (slot >= 0) muzzles[static_cast<size_t>(slot)] = {muzzle.x, muzzle.y + 0.6f};
    }
    // A pair of guns, the left one in `slotLeft`, the right one in `slotLeft + 1`.
    void pairGun(V2 back, V2 muzzle, float rad, Col metal, int slotLeft, Col tip) {
        gun({-back.x, back.y}, {-muzzle.x, muzzle.y}, rad, metal, slotLeft, tip);
        gun(back, muzzle, rad, metal, slotLeft + 1, tip);
    }
    // An engine nozzle with its exhaust glow behind it.
    void engine(V2 c, float rad, Col glowCol) {
        ellipse(c, {rad, rad * 0.8f}, rgb(70, 72, 80), rad * 0.6f, 0.6f);
        ellipse(c, {rad * 0.6f, rad * 0.45f}, rgb(40, 40, 48), 1, 0.2f);
        // The radii multiply: for rad 3.2 this light gets w = 7.04, so its glow reaches about 15.5
        // pixels and its solid lamp 4.9. The smaller, whiter light after it makes the hot core.
        light({c.x, c.y + rad * 0.9f}, rad * 2.2f, glowCol);
        light({c.x, c.y + rad * 0.3f}, rad * 0.8f, glowCol * 1.4f + rgb(120, 120, 120));
    }
    void pairEngine(V2 c, float rad, Col glowCol) {
        engine(c, rad, glowCol);
        engine({-c.x, c.y}, rad, glowCol);
    }
};

// The steel, teal, blue and green tones go to the three friendly ships, the rust, yellow and fire
// tones to the others; kGunMetal serves both sides.
const Col kSteel = rgb(110, 135, 165), kSteelDark = rgb(70, 88, 112), kTeal = rgb(60, 150, 150);
const Col kGunMetal = rgb(95, 100, 110), kBlueGlow = rgb(90, 160, 255), kGreenLight = rgb(80, 255, 120);
const Col kRust = rgb(150, 62, 40), kRustDark = rgb(105, 45, 32), kOrange = rgb(215, 115, 40);
const Col kYellow = rgb(255, 215, 60), kFireGlow = rgb(255, 130, 40), kRedLight = rgb(255, 60, 40);

Model modelOwn1() {  // the player's fighter: arrow body, swept wings, four guns
    Model m;
    m.symHull({{0, -40}, {5, -32}, {8, -14}, {9, 22}, {7, 33}, {0, 34}}, kSteel, 4);
    m.pairHull({{8, -6}, {32, 14}, {33, 25}, {9, 22}}, kSteelDark, 3);
    m.pairHull({{12, 2}, {26, 13}, {26, 19}, {12, 17}}, kTeal, 2, 0.4f);
    m.pairHull({{6, 20}, {14, 30}, {14, 36}, {6, 33}}, kSteelDark, 2);
    // Guns follow the wing plates so that the barrels lie on top of them. This is one of the two
    // models with two gun pairs, which fill A to D from four different barrels.
    m.pairGun({11, 4}, {11, -19}, 1.7f, kGunMetal, 0, rgb(160, 220, 255));
    m.pairGun({29, 18}, {29, 1}, 1.6f, kGunMetal, 2, rgb(160, 220, 255));
    m.glass({0, -15}, {4.2f, 10}, rgb(60, 170, 130));
    m.line({0, -2}, {0, 26});
    m.pairLine({9, 0}, {30, 16});
    m.pairLine({4, -28}, {7, -14});
    m.pairEngine({5, 33}, 3.2f, kBlueGlow);
    m.pairLight({32, 24}, 1.6f, kGreenLight);
    m.light({0, -36}, 1.2f, kGreenLight);
    return m;
}

Model modelUhk5() {  // friendly escort: forward-swept wings, twin tail fins
    Model m;
    m.symHull({{0, -34}, {6, -26}, {9, -4}, {10, 26}, {6, 34}, {0, 32}}, rgb(70, 140, 150), 4);
    m.pairHull({{9, 14}, {31, -12}, {35, -8}, {12, 26}}, kSteel, 3);
    m.pairHull({{6, 22}, {15, 34}, {13, 40}, {5, 32}}, kSteelDark, 2);
    m.pairGun({33, -4}, {33, -22}, 1.7f, kGunMetal, 0, rgb(160, 255, 220));
    m.pairGun({4, -20}, {4, -32}, 1.2f, kGunMetal, 2, rgb(160, 255, 220));
    m.glass({0, -12}, {4.5f, 8}, rgb(60, 190, 140));
    m.pairLine({10, 10}, {30, -8});
    m.line({0, 0}, {0, 28});
    m.engine({0, 34}, 4.2f, kBlueGlow);
    m.pairLight({34, -6}, 1.5f, kGreenLight);
    m.pairLight({13, 39}, 1.3f, rgb(80, 200, 255));
    return m;
}

Model modelQtrans() {  // friendly heavy: boxy transport with gun pods
    Model m;
    m.hull({{-13, -32}, {-7, -38}, {7, -38}, {13, -32}, {14, 34}, {-14, 34}}, rgb(100, 120, 140), 4);
    m.pairHull({{15, -14}, {26, -24}, {31, -20}, {31, 22}, {26, 28}, {15, 24}}, kSteelDark, 4);
    m.pairHull({{24, -20}, {29, -17}, {29, 18}, {24, 20}}, kTeal, 2, 0.4f);
    for (int i = 0; i < 4; ++i) {
        // Panels start at y = -22, -9, 4 and 17 and are 10 deep, so 3 pixels of the hull show
        // between them as seams.
        float y = -22.f + i * 13;
        m.hull({{-10, y}, {10, y}, {10, y + 10}, {-10, y + 10}}, rgb(85, 105, 128), 2, 0.2f);
    }
    m.pairGun({27, -18}, {27, -35}, 2.0f, kGunMetal, 0, rgb(160, 230, 255));
    m.glass({0, -30}, {7, 3.5f}, rgb(60, 180, 150));
    m.pairEngine({22, 30}, 3.5f, kBlueGlow);
    m.pairEngine({7, 36}, 3.0f, kBlueGlow);
    m.pairLight({31, 0}, 1.5f, kGreenLight);
    m.line({-12, -14}, {12, -14});
    m.line({-12, 20}, {12, 20});
    return m;
}

Model modelOmega() {  // light interceptor: round body with two forward prongs
    Model m;
    m.pairHull({{5, -4}, {11, -20}, {15, -30}, {18, -26}, {17, -10}, {12, 4}}, kRust, 3);
    // Drawn after the prongs, whose inner ends lie within this ellipse and are hidden by it, so
    // they seem to grow out of the body.
    m.ellipse({0, 2}, {13, 14}, rgb(170, 72, 45), 5);
    m.pairGun({15, -20}, {16, -32}, 1.5f, kGunMetal, 0, rgb(255, 200, 120));
    m.glass({0, -1}, {4, 5.5f}, rgb(230, 170, 40));
    m.ellipse({0, 14}, {7, 4}, kRustDark, 2);
    m.pairLine({6, -4}, {12, -18});
    m.engine({0, 18}, 3.5f, kFireGlow);
    m.pairLight({12, 6}, 1.3f, kYellow);
    return m;
}

Model modelAllbug() {  // strafer: beetle body, side thrusters, mandible guns
    Model m;
    for (int i = 0; i < 3; ++i) {
        float y = -10.f + i * 12;
        // The three thruster arms fan out: their outer front corner lies 4 pixels ahead of the
        // root for i = 0, 1 ahead for i = 1 and 2 behind for i = 2. The body ellipse below covers
        // the roots, so it has to come after this loop.
        m.pairHull({{10, y}, {30, y - 4 + i * 3}, {32, y + 1 + i * 3}, {10, y + 5}}, kRustDark, 2);
        m.pairLight({32, y - 1 + i * 3}, 2.2f, kFireGlow);
    }
    m.ellipse({0, 4}, {15, 22}, rgb(200, 100, 35), 6, 0.5f);
    m.pairHull({{3, -16}, {10, -22}, {11, -34}, {7, -30}, {2, -20}}, kRust, 2);
    m.pairGun({9, -24}, {9, -36}, 1.4f, kGunMetal, 0, rgb(255, 220, 120));
    m.line({0, -16}, {0, 26}, 0.8f);
    m.pairLine({4, -8}, {12, 14});
    m.ellipse({0, -12}, {8, 6}, rgb(150, 70, 30), 3);
    m.pairLight({4, -14}, 1.6f, kYellow);
    m.engine({0, 27}, 3.5f, kFireGlow);
    return m;
}

Model modelSc4() {  // mine layer: narrow nose, wide mine bay with hazard stripes
    Model m;
    m.symHull({{0, -36}, {5, -30}, {7, -8}, {9, -2}, {0, -2}}, kRust, 3);
    m.hull({{-24, -4}, {24, -4}, {28, 4}, {28, 30}, {22, 36}, {-22, 36}, {-28, 30}, {-28, 4}},
           rgb(120, 90, 50), 4);
    for (int i = 0; i < 7; ++i) {
        // Seven stripes with a pitch of 7, from -24 to 18. Each is 3.5 wide with a gap of 3.5, and
        // its rear edge is shifted 3 to the right for the slant.
        float x = -24.f + i * 7;
        m.hull({{x, 30}, {x + 3.5f, 30}, {x + 6.5f, 35}, {x + 3, 35}}, kYellow * 0.9f, 1, 0.2f);
    }
    for (int i = 0; i < 3; ++i) {
        float x = -14.f + i * 14;
        m.ellipse({x, 14}, {5, 5}, rgb(90, 80, 70), 3, 0.6f);
        m.light({x, 14}, 1.8f, kRedLight);
    }
    m.pairGun({5, -18}, {5, -38}, 1.3f, kGunMetal, 0, rgb(255, 220, 120));
    m.glass({0, -20}, {3.5f, 6}, rgb(230, 170, 40));
    m.line({-26, 4}, {26, 4});
    m.line({-26, 24}, {26, 24});
    m.pairEngine({25, 35}, 2.8f, kFireGlow);
    m.pairLight({27, 8}, 1.4f, kYellow);
    return m;
}

Model modelSmgreen() {  // medium fighter: delta wing with a raised spine
    Model m;
    m.symHull({{0, -38}, {12, -10}, {34, 24}, {30, 30}, {8, 26}, {0, 30}}, rgb(185, 120, 45), 4);
    // The raised look comes from shading alone: this narrower plate has a bevel of its own, so its
    // rim is lit as a step above the wing.
    m.symHull({{0, -30}, {5, -20}, {6, 22}, {0, 26}}, rgb(150, 65, 40), 3, 0.5f);
    m.pairHull({{16, 4}, {30, 24}, {20, 24}}, rgb(130, 50, 35), 2);
    m.pairGun({16, -4}, {16, -22}, 1.6f, kGunMetal, 0, rgb(255, 220, 120));
    m.glass({0, -14}, {3.6f, 7}, rgb(240, 180, 50));
    m.pairLine({6, -20}, {30, 24});
    m.pairEngine({6, 28}, 3.0f, kFireGlow);
    m.pairLight({33, 26}, 1.5f, kYellow);
    return m;
}

Model modelT20() {  // heavy gunship: twin hulls joined by a bridge, big cannons
    Model m;
    m.pairHull({{12, -30}, {18, -36}, {24, -30}, {25, 30}, {19, 38}, {13, 30}}, rgb(140, 40, 35), 4, 0.3f);
    // Reaches x = 13 on both sides, just past the inner edges of the twin hulls, which run from 12
    // to 13, so no gap opens at the joint.
    m.hull({{-13, -8}, {13, -8}, {13, 12}, {-13, 12}}, kRustDark, 3);
    m.symHull({{0, -18}, {8, -12}, {8, 16}, {0, 20}}, rgb(120, 55, 40), 3);
    // About the longest reach a model can have: the tip is 47.5 pixels from the centre and the
    // barrel adds 2.4, which makes 49.9. Beyond 50 the barrel would be cut off at headings where
    // it points straight at a frame edge.
    m.pairGun({18, -26}, {18, -44}, 2.4f, kGunMetal, 0, rgb(255, 200, 100));
    m.glass({0, -5}, {5, 4}, rgb(230, 150, 40));
    for (int i = 0; i < 3; ++i) m.pairLine({13, -18.f + i * 14}, {24, -18.f + i * 14});
    m.pairEngine({18, 38}, 3.8f, kFireGlow);
    m.pairLight({25, 0}, 1.5f, kYellow);
    m.pairLight({8, 14}, 1.2f, kRedLight);
    return m;
}

Model modelBgreen() {  // heavy cruiser: long wedge with turrets and a bridge tower
    Model m;
    m.symHull({{0, -46}, {10, -30}, {22, 12}, {24, 36}, {0, 40}}, rgb(120, 45, 40), 5);
    m.symHull({{0, -40}, {6, -30}, {14, 12}, {14, 30}, {0, 32}}, rgb(160, 80, 45), 4, 0.4f);
    m.hull({{-8, 10}, {8, 10}, {9, 26}, {-9, 26}}, rgb(110, 60, 45), 3, 0.5f);
    m.glass({0, 14}, {5, 2.5f}, rgb(255, 190, 60));
    // forward turrets
    m.pairGun({8, -22}, {8, -40}, 1.8f, kGunMetal, 0, rgb(255, 200, 100));
    // Follows the guns so that the housing, from y = -26 to -18, hides the barrels' rear ends at y
    // = -22.
    m.pairHull({{4, -26}, {12, -26}, {12, -18}, {4, -18}}, rgb(100, 90, 85), 2, 0.6f);
    // side turrets
    m.pairCapsule({16, 0}, {16, -12}, 1.3f, kGunMetal);
    m.ellipse({16, 2}, {4, 4}, rgb(100, 90, 85), 2, 0.6f);
    m.ellipse({-16, 2}, {4, 4}, rgb(100, 90, 85), 2, 0.6f);
    for (int i = 0; i < 4; ++i) m.pairLight({20.f, -4.f + i * 9}, 1.1f, kYellow);
    m.pairLine({3, -36}, {13, 8});
    m.line({-14, 32}, {14, 32});
    m.pairEngine({15, 38}, 3.6f, kFireGlow);
    m.engine({0, 40}, 4.0f, kFireGlow);
    return m;
}

Model modelScorpion() {  // elite: segmented body, two claws, a tail that ends in a sting
    Model m;
    Col shell = rgb(70, 40, 40), plate = rgb(170, 40, 35);
    // Runs from the tail tip inwards, so where segments overlap the larger one nearer the body
    // lies on top. The radius grows from 3.5 at y = 42.5 to 5.9 at y = 16.5, and odd and even
    // segments alternate in colour.
    for (int i = 5; i >= 1; --i) {
        float y = 10.f + i * 6.5f, r = 6.5f - i * 0.6f;
        m.ellipse({0, y}, {r, r * 0.85f}, i % 2 ? plate : shell, r * 0.8f, 0.5f);
    }
    m.hull({{-3, 44}, {3, 44}, {0, 48}}, kYellow * 0.9f, 1);
    m.pairHull({{8, -10}, {20, -18}, {26, -30}, {22, -34}, {16, -24}, {6, -16}}, shell, 3, 0.5f);
    m.pairHull({{22, -34}, {27, -38}, {26, -30}}, plate, 1.5f);
    m.ellipse({0, -2}, {12, 16}, plate, 5, 0.6f);
    m.ellipse({0, -2}, {6, 12}, shell, 3, 0.6f);
    m.pairGun({23, -30}, {24, -40}, 1.5f, kGunMetal, 0, rgb(255, 230, 120));
    m.pairHull({{10, 0}, {22, 4}, {22, 8}, {10, 8}}, shell, 2);
    m.pairHull({{10, 8}, {20, 14}, {19, 18}, {10, 14}}, shell, 2);
    m.pairLight({5, -14}, 1.6f, kYellow);
    m.light({0, 47}, 2.0f, kYellow);
    m.pairEngine({6, 12}, 2.6f, kFireGlow);
    return m;
}

Model modelWreck() {  // a burnt-out hull: torn plates, scorch and embers
    Model m;
    Col grey = rgb(95, 92, 88);
    m.hull({{-6, -34}, {4, -30}, {10, -16}, {7, -10}, {12, -2}, {9, 12}, {13, 20}, {5, 30}, {-2, 24},
            {-9, 28}, {-11, 12}, {-7, 2}, {-12, -8}},
           grey, 4, 0.2f, 0.9f);
    m.hull({{10, -4}, {30, 6}, {27, 12}, {18, 10}, {12, 14}}, rgb(80, 78, 76), 3, 0.2f, 1.0f);
    m.hull({{-10, 6}, {-26, 18}, {-22, 22}, {-10, 16}}, rgb(85, 80, 78), 3, 0.2f, 1.0f);
    m.capsule({-4, -16}, {-3, -38}, 1.4f, kGunMetal, 0.3f);
    m.capsule({6, -14}, {14, -30}, 1.3f, kGunMetal, 0.3f);
    // The broken barrels are capsules, which set no mounts, so these are given by hand with the
    // same 0.6 setback that gun() uses. C and D repeat A and B, so all four slots lie on a barrel.
    m.muzzles[0] = {-3, -37.4f};
    m.muzzles[1] = {14, -29.4f};
    m.muzzles[2] = m.muzzles[0];
    m.muzzles[3] = m.muzzles[1];
    m.line({-4, -24}, {6, 16}, 0.9f);
    m.line({8, -8}, {24, 8}, 0.8f);
    m.light({2, 4}, 3.0f, kFireGlow);
    m.light({-8, 20}, 2.2f, kFireGlow);
    m.light({22, 9}, 1.8f, kFireGlow * 0.8f);
    m.light({4, 28}, 2.5f, rgb(255, 90, 20));
    m.seed = 77;
    return m;
}

// Type 10 and any unknown number give the elite ship, but buildShip also uses the type as an index
// into its accents, so callers must stay within 0 to 10.
Model modelFor(int type) {
    switch (type) {
        case 0: return modelWreck();
        case 1: return modelOwn1();
        case 2: return modelOmega();
        case 3: return modelAllbug();
        case 4: return modelSc4();
        case 5: return modelSmgreen();
        case 6: return modelT20();
        case 7: return modelBgreen();
        case 8: return modelUhk5();
        case 9: return modelQtrans();
        default: return modelScorpion();
    }
}

// The bake and the lookup in drawShip both depend on this value. At 4 the texture is 400 by 400
// texels; doubling it would make four times as many.
constexpr int kTexScale = 4;  // texels per sprite pixel

}  // namespace

// Paints the parts in order into three layers: colour already multiplied by alpha, alpha itself,
// and emission. The light is baked in with the nose up, so highlights turn with the ship instead
// of staying at the upper left of the frame.
ShipArt buildShip(int type) {
    Model m = modelFor(type);
    // Derived from the type alone, so the grain is the same in each run and differs between types;
    // type 3 gets 1051. It replaces the seed the model came with.
    m.seed = 1000u + static_cast<uint32_t>(type) * 17u;
    ShipArt art;
    art.type = type;
    art.muzzles = m.muzzles;
    art.friendly = (type == 1 || type == 8 || type == 9);
    const Col accents[11] = {rgb(200, 110, 40), kTeal, kRust, kOrange, kYellow, rgb(200, 140, 40),
                             rgb(200, 50, 40), rgb(220, 100, 50), rgb(70, 180, 170), rgb(90, 150, 200),
                             rgb(230, 60, 40)};
    art.accent = accents[type];
    const int N = 100 * kTexScale;
    art.texSize = N;
    art.col.assign(static_cast<size_t>(N) * N, Col{});
    art.alpha.assign(static_cast<size_t>(N) * N, 0.f);
    art.emit.assign(static_cast<size_t>(N) * N, Col{});
    // Light from the upper left and a little above.
    const float Lx = -0.55f, Ly = -0.65f, Lz = 0.55f;
    const float Ln = std::sqrt(Lx * Lx + Ly * Ly + Lz * Lz);
    const float lx = Lx / Ln, ly = Ly / Ln, lz = Lz / Ln;
    // The half vector between the light and a viewer straight above (0, 0, 1). The highlight is
    // strongest where a surface normal lines up with it.
    float hx = lx, hy = ly, hz = lz + 1;
    float hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hn;
    hy /= hn;
    hz /= hn;
    const float px = 1.f / kTexScale;  // one texel in sprite pixels
    for (int ty = 0; ty < N; ++ty)
        for (int tx = 0; tx < N; ++tx) {
            // Samples at texel centres: texel 0 lies at 0.125 - 50 = -49.875. drawShip undoes this
            // with (l + 50) * kTexScale, so the two must change together.
            V2 p{(tx + 0.5f) * px - 50, (ty + 0.5f) * px - 50};
            size_t idx = static_cast<size_t>(ty) * N + tx;
            Col C = art.col[idx];
            float A = art.alpha[idx];
            Col E = art.emit[idx];
            for (const Part& pt : m.parts) {
                if (pt.kind == Kind::Light) {
                    float r = pt.w * 2.2f;
                    // Lights are culled by their own reach, because the box from bound() ends near
                    // the lamp and would clip the glow.
                    if (p.x < pt.c.x - r || p.x > pt.c.x + r || p.y < pt.c.y - r || p.y > pt.c.y + r) continue;
                    float d = len(p - pt.c);
                    if (d < r) {
                        float f = 1 - d / r;
                        // Emission only ever adds up and is not covered by later parts, so a glow
                        // still shines through a plate painted over its lamp.
                        E = E + pt.col * (f * f * 0.9f);
                    }
                    if (d < pt.w * 0.7f) {  // the lamp itself is solid
                        float cov = clamp01((pt.w * 0.7f - d) / px + 0.5f);
                        C = C * (1 - cov) + (pt.col * 0.8f + rgb(60, 60, 60)) * cov;
                        A = A + cov * (1 - A);
                    }
                    continue;
                }
                if (p.x < pt.x0 || p.x > pt.x1 || p.y < pt.y0 || p.y > pt.y1) continue;
                float sd = pt.sd(p);
                if (pt.kind == Kind::Line) {
                    float cov = clamp01(0.5f - (sd - pt.w * 0.5f) / px);
                    // Darkens by at most half and leaves alpha alone, so a line draws nothing
                    // where there is no plate.
                    if (cov > 0) C = C * (1 - 0.5f * cov);
                    continue;
                }
                // Coverage is one half exactly on the outline and full from half a texel (0.125
                // pixels) inside, which smooths the edge.
                float cov = clamp01(0.5f - sd / px);
                if (cov <= 0) continue;
                const float e = 0.25f;
                // The slope of the distance points outwards across the nearest edge. It gives the
                // direction in which the bevel leans, whatever the shape.
                float gx = pt.sd({p.x + e, p.y}) - pt.sd({p.x - e, p.y});
                float gy = pt.sd({p.x, p.y + e}) - pt.sd({p.x, p.y - e});
                float gl = std::sqrt(gx * gx + gy * gy);
                // The slope can vanish, for example at the middle of a symmetric shape; dividing
                // by it there would spoil the texel.
                if (gl > 1e-6f) {
                    gx /= gl;
                    gy /= gl;
                }
                // 0 at the rim, 1 once the texel is a full bevel inside. With bevel 4 and 2 pixels
                // in, h is 0.5 and the tilt 0.25 * 1.8 = 0.45; further in the plate is flat. The
                // floor of 0.3 prevents a division by zero.
                float h = clamp01(-sd / std::max(pt.bevel, 0.3f));
                float tilt = (1 - h) * (1 - h) * 1.8f;
                float nx = gx * tilt, ny = gy * tilt, nz = 1;
                float nn = std::sqrt(nx * nx + ny * ny + nz * nz);
                nx /= nn;
                ny /= nn;
                nz /= nn;
                float diff = std::max(0.f, nx * lx + ny * ly + nz * lz);
                float specular = std::pow(std::max(0.f, nx * hx + ny * hy + nz * hz), pt.kind == Kind::Glass ? 40.f : 18.f);
                float grain = fbm(p.x * 0.35f, p.y * 0.35f, m.seed, 4);
                Col base = pt.col * (0.9f + 0.2f * grain);
                if (pt.grime > 0) {
                    float s = fbm(p.x * 0.18f + 3, p.y * 0.18f, m.seed + 9, 5);
                    // Scorch can take away at most 0.6 times grime of the colour, so the wreck's
                    // body at 0.9 never drops below 0.46 of it here. The shifted coordinates and
                    // seed keep the patches apart from the grain.
                    base = base * (1 - pt.grime * smoothstep(0.35f, 0.75f, s) * 0.6f);
                }
                // A flat area facing the viewer has diff of about 0.54 and keeps 0.32 + 0.8 *
                // 0.54, roughly 0.75 of its colour; bevels facing the light get brighter, those
                // turned away darker.
                Col shaded = base * (0.32f + 0.8f * diff) + rgb(255, 255, 255) * (specular * pt.gloss * 0.7f);
                if (pt.kind == Kind::Glass) {
                    // a glass canopy: dark at the rim, bright reflection on the lit side
                    float refl = clamp01(0.6f - (p.x - pt.c.x) / pt.r.x * 0.4f - (p.y - pt.c.y) / pt.r.y * 0.4f);
                    shaded = pt.col * (0.35f + 0.5f * h) + rgb(220, 255, 240) * (specular * 0.9f + refl * refl * 0.15f);
                }
                // The usual "over" step. C stays multiplied by alpha, so it must be divided by A
                // before it is used as a plain colour; drawShip does that.
                C = C * (1 - cov) + shaded * cov;
                A = A + cov * (1 - A);
            }
            art.col[idx] = C;
            art.alpha[idx] = A;
            art.emit[idx] = E;
        }
    return art;
}

namespace {
struct Sample {
    Col c;
    float a;
    Col e;
};
// Blends the four nearest texels. Those outside the texture add nothing, so colour and alpha fade
// out together at the border instead of repeating the last texel.
Sample sampleTex(const ShipArt& art, float u, float v) {  // u, v in texels
    const int N = art.texSize;
    // Texel centres lie at half positions: u = 10.5 becomes 10 with fx = 0 and returns texel 10
    // unmixed.
    u -= 0.5f;
    v -= 0.5f;
    // floor rather than a plain cast, which would round -0.3 up to 0 and give a negative weight.
    int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    float fx = u - x0, fy = v - y0;
    Sample s{{}, 0, {}};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int x = x0 + i, y = y0 + j;
            if (x < 0 || y < 0 || x >= N || y >= N) continue;
            float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            size_t k = static_cast<size_t>(y) * N + x;
            s.c = s.c + art.col[k] * w;
            s.a += art.alpha[k] * w;
            s.e = s.e + art.emit[k] * w;
        }
    return s;
}
}  // namespace

// Works backwards from each output pixel to the texture, so no holes appear at any angle. The
// first pass averages 3 by 3 samples per pixel; the second cuts the outline and writes to img.
// They stay separate because the edge test needs the finished alpha of all four neighbours. size
// and squeezeX must not be zero.
void drawShip(const ShipArt& art, Img& img, int x0, int y0, int size, float angle, float squeezeX) {
    const int SS = 3;
    const float scale = 100.f / size;  // sprite pixels per output pixel
    std::vector<float> A(static_cast<size_t>(size) * size);
    std::vector<Col> C(A.size()), E(A.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Sample acc{{}, 0, {}};
            for (int j = 0; j < SS; ++j)
                for (int i = 0; i < SS; ++i) {
                    V2 q{(x + (i + 0.5f) / SS) * scale - 50, (y + (j + 0.5f) / SS) * scale - 50};
                    // Done before the rotation, so the squeeze acts along the picture's x axis
                    // whatever the angle. A negative value mirrors the ship.
                    if (squeezeX != 1.f) q.x /= squeezeX;
                    V2 l = rot(q, -angle);
                    Sample s = sampleTex(art, (l.x + 50) * kTexScale, (l.y + 50) * kTexScale);
                    acc.c = acc.c + s.c;
                    acc.a += s.a;
                    acc.e = acc.e + s.e;
                }
            const float n = SS * SS;
            size_t k = static_cast<size_t>(y) * size + x;
            A[k] = acc.a / n;
            C[k] = acc.c * (1 / n);
            E[k] = acc.e * (1 / n);
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            size_t k = static_cast<size_t>(y) * size + x;
            Col out{};
            // The sprite has no partial transparency, only a colour key, so half coverage decides
            // between ship and background. It also keeps the division by A[k] well away from zero.
            if (A[k] >= 0.5f) {
                out = C[k] * (1 / A[k]);
                bool edge = false;
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int d = 0; d < 4; ++d) {
                    int xx = x + dx[d], yy = y + dy[d];
                    // The border of the picture counts as an edge too, so a ship that touches it
                    // still gets its dark outline.
                    if (xx < 0 || yy < 0 || xx >= size || yy >= size ||
                        A[static_cast<size_t>(yy) * size + xx] < 0.5f)
                        edge = true;
                }
                if (edge) out = out * 0.55f;
                float m = maxc(out);
                // Lifts dark ship pixels to a peak of 16/255 so they stay clear of the black key;
                // a peak of 8/255 is doubled and keeps its hue. The level lies above the 13/255
                // that shipStrip passes to cleanKey, so keep them in that order.
                if (m < 16.f / 255) out = m > 0 ? out * ((16.f / 255) / m) : rgb(16, 16, 18);
            }
            out = out + E[k];
            if (img.inside(x0 + x, y0 + y)) {
                // Outside the hull a pixel is written only when its glow survives the key.
                // Otherwise img keeps what it had, which lets extraStrip draw a ship over a
                // finished token.
                if (A[k] >= 0.5f || !keyedAway(out)) img.at(x0 + x, y0 + y) = out;
            }
        }
}

// Turns a model point forward by the angle shipStrip gives drawShip, 6 degrees per heading from
// heading 1. At heading 1 the point (11, -18.4) lands on pixel (61, 31).
void mountPixel(V2 muzzle, int heading, int& mx, int& my) {
    float ang = static_cast<float>(6 * (heading - 1)) * kPi / 180.f;
    V2 q = rot(muzzle, ang);
    mx = static_cast<int>(std::floor(q.x + 50));
    my = static_cast<int>(std::floor(q.y + 50));
}

// Draws the 60 headings and writes the mounts of each into cls as it goes. The other fields of cls
// are left for the caller.
Img shipStrip(const ShipArt& art, korvat::classrec& cls) {
    Img strip(6000, 100);
    for (int h = 1; h <= 60; ++h) {
        Img frame(100, 100);
        drawShip(art, frame, 0, 0, 100, static_cast<float>(6 * (h - 1)) * kPi / 180.f);
        // Has to come before the mount search, so that the search sees the frame as it will be
        // stored.
        cleanKey(frame, 6.f / 255, 13.f / 255);
        // Every mount lies on a drawn pixel of its frame: the muzzle, or its nearest solid pixel.
        std::array<std::array<int, 2>, 4> mp{};
        for (int k = 0; k < 4; ++k) {
            int mx, my;
            mountPixel(art.muzzles[static_cast<size_t>(k)], h, mx, my);
            // If the 7 by 7 window holds no solid pixel, the plain muzzle position stays. A solid
            // muzzle pixel wins with distance 0, and on a tie the first one found, from the top
            // row down, is kept. The largest distance is 18, far below the start value.
            int bx = mx, by = my, best = 1 << 30;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    int x = mx + dx, y = my + dy;
                    if (!frame.inside(x, y) || keyedAway(frame.at(x, y))) continue;
                    int d = dx * dx + dy * dy;
                    if (d < best) {
                        best = d;
                        bx = x;
                        by = y;
                    }
                }
            mp[static_cast<size_t>(k)] = {bx, by};
        }
        // Table 1 holds A and B, table 2 holds C and D; contactSheet reads them back the same way.
        // mp stores x first, so index 1 goes to the y fields.
        auto& t1 = cls.mounttable1[static_cast<size_t>(h)];
        t1.ay = mp[0][1];
        t1.ax = mp[0][0];
        t1.by = mp[1][1];
        t1.bx = mp[1][0];
        auto& t2 = cls.mounttable2[static_cast<size_t>(h)];
        t2.ay = mp[2][1];
        t2.ax = mp[2][0];
        t2.by = mp[3][1];
        t2.bx = mp[3][0];
        strip.blit(frame, (h - 1) * 100, 0);
    }
    // Headings count from 1, so entry 0 has no frame of its own; it repeats heading 1.
    cls.mounttable1[0] = cls.mounttable1[1];
    cls.mounttable2[0] = cls.mounttable2[1];
    return strip;
}

namespace {

// The class values of each type: top speed, shield factor, hull factor, mass.
struct ClassValues {
    int speed, shield, hull, mass;
};
constexpr ClassValues kClassValues[11] = {
    {10, 5, 10, 60},   // wreck
    {50, 12, 15, 20},  // the player's fighter
    {60, 6, 8, 12},    // light interceptor
    {45, 8, 10, 18},   // strafer
    {30, 10, 14, 35},  // mine layer
    {45, 9, 11, 22},   // medium fighter
    {25, 16, 25, 60},  // heavy gunship
    {20, 20, 30, 90},  // heavy cruiser
    {50, 10, 12, 20},  // escort
    {30, 14, 20, 50},  // transport
    {55, 18, 22, 30},  // elite
};

// A bonus item: a token spinning about its upright axis with the type's ship on its face.
Img extraStrip(const ShipArt& art) {
    Img strip(30 * 50, 50);
    for (int f = 0; f < 30; ++f) {
        Img fr(50, 50);
        float phase = 2 * kPi * f / 30.f;
        float sq = std::cos(phase);
        // The floor keeps the token visible when edge-on and prevents a division by zero below. It
        // applies to frames 7, 8, 22 and 23, where the cosine is about 0.10.
        float w = std::max(0.12f, std::fabs(sq));
        // rim and face
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                // Dividing by w squeezes the disc: at full width it reaches 21 pixels to each
                // side, at 0.12 only about 2.5.
                float dx = (x + 0.5f - 25) / w, dy = y + 0.5f - 25;
                float d = std::sqrt(dx * dx + dy * dy);
                if (d > 21) continue;
                float edge = clamp01(21 - d);
                Col c;
                if (d > 17) {
                    float lit = 0.6f + 0.4f * (-(dx / 21) * 0.6f - (dy / 21) * 0.8f);
                    c = art.accent * (0.55f + 0.6f * lit);
                } else {
                    c = mix(rgb(14, 20, 30), art.accent * 0.25f, 0.5f + 0.5f * dy / 17);
                    if (!art.friendly) c = mix(rgb(28, 14, 12), art.accent * 0.25f, 0.5f + 0.5f * dy / 17);
                }
                fr.at(x, y) = c * edge;
            }
        // Leaves the ship out on the four narrowest frames. On the back of the token the negative
        // width mirrors it, as if seen from behind.
        if (w > 0.3f) drawShip(art, fr, 5, 5, 40, 0.f, sq >= 0 ? w : -w);
        // a glint that runs over the face as it turns
        float gx = 25 + 14 * std::sin(phase * 2);
        glow(fr, gx, 16, 7, rgb(120, 120, 120) * (0.4f + 0.6f * w), 2.5f);
        glow(fr, 25, 25, 24, art.accent * 0.25f, 3.f);
        cleanKey(fr);
        strip.blit(fr, f * 50, 0);
    }
    return strip;
}

}  // namespace

// Writes the strip, the bonus token and the class record for each type, and gathers the icons of
// the friendly ships on the way.
void makeShips(const fs::path& root) {
    Img yours(150, 50);
    for (int t = 0; t <= 10; ++t) {
        ShipArt art = buildShip(t);
        korvat::classrec cls{};
        // Fills the mount tables of cls, so it must run before packClassrec below; otherwise the
        // record would hold empty mounts.
        Img strip = shipStrip(art, cls);
        const ClassValues& v = kClassValues[t];
        cls.classspeed = v.speed;
        cls.classshield = v.shield;
        cls.classhull = v.hull;
        cls.mass = v.mass;
        cls.upgrade = 1;
        fs::path dir = root / "ships" / kShipFolders[static_cast<size_t>(t)];
        writeBmp(strip, dir / "sprite.bmp");
        writeBmp(extraStrip(art), dir / "extra.bmp");
        std::array<uint8_t, korvat::kClassrecSize> rec{};
        korvat::packClassrec(cls, rec.data());
        // An ofstream creates no folders, so dir must exist by now. contactSheet reads the same
        // number of bytes back from this name.
        std::ofstream f(dir / "so.spo", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
        // Slot in yourships.bmp: the fighter, the escort and the transport at x = 0, 50 and 100.
        // Other types get -1 and no icon.
        int icon = t == 1 ? 0 : t == 8 ? 1 : t == 9 ? 2 : -1;
        if (icon >= 0) {
            Img fr(50, 50);
            drawShip(art, fr, 0, 0, 50, 0.f);
            cleanKey(fr);
            yours.blit(fr, icon * 50, 0);
        }
        if (t == 1) {
            // The ship editor's frame pictures of the player's fighter.
            for (int n = 1; n <= 30; ++n) {
                Img fr(100, 100);
                drawShip(art, fr, 0, 0, 100, static_cast<float>(6 * (n - 1)) * kPi / 180.f);
                cleanKey(fr);
                writeBmp(fr, root / "extras" / "t4" / ("Einzelbild " + std::to_string(n) + ".bmp"));
                writeBmp(fr, root / "extras" / "t4" / ("frame " + std::to_string(n) + ".bmp"));
            }
        }
    }
    writeBmp(yours, root / "ships" / "yourships.bmp");
}

}  // namespace assetgen
