// The world frame: scenery, stars, asteroids, ships with their beams, effects and shots, then
// the head-up display and the overlays. Every statement that fails is skipped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/texts.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "frame/frame.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

double cur2d(const Currency& c) { return c.toDouble(); }

// Scenery object i of the sector with its picture; W and H are the picture's size.
struct Scenery {
    // A reference into the sector's own list, not a copy: drawTiles and drawGround wrap x and y
    // through it, and the shifted position stays for the frames that follow.
    sectorobj& o;
    Surface& pic;
    RECT& rect;
    int64_t W;
    int64_t H;
};

// The picture and its rectangle are looked up by the same picindex, so the two tables must stay in
// step. Right and Bottom serve as width and height, which holds only for rectangles that begin at
// 0, 0.
Scenery scenery(Game& g, size_t i) {
    sectorobj& o = at(g.missions.sectorobjs, static_cast<long long>(i));
    PictureTables& pt = g.render.pt;
    Surface& pic = at(pt.objpics, o.picindex);
    RECT& rect = at(pt.objrects, o.picindex);
    return {o, pic, rect, rect.Right, rect.Bottom};
}

// Screen position of a scenery object: it moves with the camera divided by its depth z.
double parallaxX(const World& w, const sectorobj& o) {
    // A floating-point division by zero would yield an infinity instead of stopping, so the error
    // is raised by hand. The drawing loops in this file test z first and pass over such objects
    // quietly.
    if (o.z == 0) raiseError(kErrDivisionByZero);
    // With x 400, depth 10 and the camera at 1000 the object stands at -100 + 400 = 300. At depth
    // 100 it would stand at 390, so a larger z moves less.
    return -double(w.shakex) / double(o.z) + double(o.x);
}
double parallaxY(const World& w, const sectorobj& o) {
    if (o.z == 0) raiseError(kErrDivisionByZero);
    return -double(w.shakey) / double(o.z) + double(o.y);
}

// The scenery objects of one kind as plain sprites at their parallax position.
void drawScenery(Game& g, int objtype, bool zoomed) {
    World& w = g.world;
    for (size_t i = 0; i < g.missions.sectorobjs.size(); ++i) {
        // The guard sits inside the loop, so an object that fails, for instance through a bad
        // picture index, costs only itself and the rest of the list is still drawn.
        guard([&] {
            if (g.missions.sectorobjs[i].objtype != objtype) return;
            Scenery s = scenery(g, i);
            if (s.o.z == 0) return;
            drawSprite(g, s.pic, s.rect, roundeven(parallaxX(w, s.o)), roundeven(parallaxY(w, s.o)),
                       1, s.W, zoomed);
        });
    }
}

// Pictures and horizon bands behind the stars.
void drawBackScenery(Game& g) {
    World& w = g.world;
    Surface& bb = g.render.backbuffer;
    for (size_t i = 0; i < g.missions.sectorobjs.size(); ++i) {
        guard([&] {
            const int64_t type = g.missions.sectorobjs[i].objtype;
            // Both kinds share one loop, so they cover each other in list order. Splitting it by
            // kind would change which picture lies on top.
            if (type != 1 && type != 5) return;
            Scenery s = scenery(g, i);
            if (s.o.z == 0) return;
            if (type == 1) {
                drawSprite(g, s.pic, s.rect, roundeven(parallaxX(w, s.o)),
                           roundeven(parallaxY(w, s.o)), 1, s.W, false);
                return;
            }
            // The horizon band ignores its own depth: it hangs at x 0 and moves up and down by a
            // tenth of the camera's way. With y 300 and the camera at 2000 its top is at 100. Its
            // z still has to be non-zero to get this far.
            const double top = -double(w.shakey) / 10 + double(s.o.y);
            drawSprite(g, s.pic, s.rect, 0, roundeven(top), 1, s.W, false);
            // The ground below the horizon band is filled with its colour.
            setFillColor(bb, rgb(20, 5, 66));
            setTextColor(bb, rgb(20, 5, 66));
            // The fill mode belongs to the surface and outlives this call, so it is put back after
            // the box. The fill and text colours are not put back; later drawing has to set its
            // own.
            const bool solid = bb.text.fillsolid;
            setFillMode(bb, true);
            drawBox(bb, 0, roundeven(top + double(s.H)), w.SWidth, w.SHeight);
            setFillMode(bb, solid);
        });
    }
}

// Tiled backgrounds: the anchor wraps by two tiles, then tiles cover the screen and a tile more.
void drawTiles(Game& g) {
    World& w = g.world;
    for (size_t i = 0; i < g.missions.sectorobjs.size(); ++i) {
        guard([&] {
            if (g.missions.sectorobjs[i].objtype != 7) return;
            Scenery s = scenery(g, i);
            // The size test keeps the tile loops finite: they step by W and H, and a step of zero
            // would never reach the end.
            if (s.o.z == 0 || s.W <= 0 || s.H <= 0) return;
            // The screen position is x plus a camera term, so adding two widths to x moves the
            // picture by exactly two widths. With W 256 a position of -300 becomes 212. Each call
            // shifts by one such step per direction at most, so a larger camera jump takes several
            // frames to settle.
            if (parallaxX(w, s.o) < -s.W) s.o.x += 2 * s.W;
            if (parallaxX(w, s.o) > s.W) s.o.x -= 2 * s.W;
            if (parallaxY(w, s.o) < -s.H) s.o.y += 2 * s.H;
            if (parallaxY(w, s.o) > s.H) s.o.y -= 2 * s.H;
            const double ox = parallaxX(w, s.o);
            const double oy = parallaxY(w, s.o);
            // After the wrap ox lies between -W and W. The start at -W closes the left edge when
            // ox is W, and the run to SWidth + W closes the right edge when ox is -W. Shortening
            // either end would open a gap, before any zoom is counted.
            for (int64_t ti = -s.W; ti <= w.SWidth + s.W; ti += s.W)
                for (int64_t tj = -s.H; tj <= w.SHeight + s.H; tj += s.H)
                    guard([&] {
                        drawSprite(g, s.pic, s.rect, roundeven(ox + double(ti)),
                                   roundeven(oy + double(tj)), 1, s.W, true);
                    });
        });
    }
}

// The ground plane: stretched lower the higher the camera stands.
void drawGround(Game& g) {
    World& w = g.world;
    for (size_t i = 0; i < g.missions.sectorobjs.size(); ++i) {
        guard([&] {
            if (g.missions.sectorobjs[i].objtype != 6) return;
            Scenery s = scenery(g, i);
            if (s.o.z == 0) return;
            // With the camera at 20000 and depth 10 the factor is 30 / 10 = 3. At 49000 it would
            // be 0.1 and is raised to 0.3, which also keeps the division by sf below away from
            // zero and from negative factors.
            double f = (-double(w.shakey) + 50000) / 1000 / double(s.o.z);
            if (f < 0.3) f = 0.3;
            // The shift is a fixed 2048, not twice the picture's width as in drawTiles. With a
            // picture 1024 wide, a position of -1030 becomes 1018.
            if (parallaxX(w, s.o) < -s.W) s.o.x += 2048;
            if (parallaxX(w, s.o) > 1024) s.o.x -= 2048;
            // The factor passes through Currency and back, so that the position is worked out with
            // the very value handed to the drawing call, rounding included.
            Currency yf = f;
            const double sf = yf.toDouble();
            DDdrawframexy(g, s.pic, s.rect, roundeven(parallaxX(w, s.o)),
                          roundeven((double(w.SHeight) - double(s.H) * sf) / sf + 300 * sf), 1,
                          s.W, true, true, true, false, false, yf);
        });
    }
}

// One ship with its marks, its phaser and its E-gun.
void drawShip(Game& g, int i) {
    // Drawing also changes the ship: it stores drawx2 and drawy2, clears the hit flash and mends
    // the target. Each step has its own guard, so a missing sprite does not keep the later ones
    // from running.
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    objrec& s = w.ships[i];
    const double sx = double(s.x - w.shakex);
    const double sy = double(s.y - w.shakey);
    guard([&] { s.drawx2 = s.x + 100; });
    guard([&] { s.drawy2 = s.y + 100; });
    guard([&] {
        if (s.shiptype <= 10)
            drawSprite(g, at(pt.shipsprites, s.shiptype), pt.spriterects[1], sx, sy, s.heading, 100,
                       true);
    });
    guard([&] {
        // The flag is cleared once the glow is drawn, so a hit flashes for a single drawn frame,
        // tween frames included. The glow is 120 wide against the ship's 100, hence the shift by
        // 10 to centre it.
        if (s.hitflash) {
            drawGlow(g, pt.pics[kPicShieldFlash], pt.picrects[kPicShieldFlash], sx - 10, sy - 10, 1, 120, true);
            s.hitflash = kFalse;
        }
    });
    guard([&] {
        if (i == w.sel) drawGlow(g, pt.pics[kPicSelection], pt.picrects[kPicSelection], sx, sy, 1, 100, true);
    });
    guard([&] {
        // A ship aiming at itself or past shipmax falls back to target 0. This must come before
        // the beam weapons below, which are given the same ship.
        if (s.target == i || s.target > w.shipmax) s.target = 0;
    });
    // The beam weapons fire where the ship is drawn, in the tick's own frame; the frames before
    // the next tick show what they drew there, moved with the ship.
    if (!g.render.tween) frameweapons(g, i);
    else drawbeamsagain(g, i, sx, sy);
}

// A shot as a streak of lines (low detail) or a trail of lights (full detail).
void drawShot(Game& g, partrec& p) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    // Shots outside the screen leave here, so the corrections to power further down reach only
    // shots that are visible.
    if (!aufbildschirm(g, p.x, p.y)) return;
    const double sx = double(p.x - w.shakex);
    const double sy = double(p.y - w.shakey);
    if (p.power == 8) {
        guard([&] { drawSprite(g, pt.pics[kPicPlasma], pt.picrects[kPicPlasma], sx, sy, p.frame, 25, true); });
        return;
    }
    if (p.power > 8) return;
    // The corrected class is stored in the shot itself. The colour lookup uses power - 1, which
    // would be negative for a class of 0.
    guard([&] { if (p.power <= 0) p.power = 1; });
    const dirstep& d = at(dirtab, p.dir);
    const double dx = double(d.dx);
    const double dy = double(d.dy);
    const double r = double(p.range);
    const int64_t detail = w.detail;
    // A higher detail number means plainer drawing. From 6 to 8 a shot gets the streak and the
    // halo at the end of this function, from 9 the streak alone, and up to 5 the lights and the
    // halo.
    if (detail > 5) {
        // Each piece takes the bolt colour of the shot's class; past the table the last stays.
        auto piece = [&](double div, int width, double ax, double ay, double bx, double by) {
            // Colour and line have separate guards: when the colour lookup fails, the line is
            // still drawn in the colour set before.
            guard([&] { setTextColor(bb, dimmed(at(w.boltcolors, p.power - 1), div)); });
            guard([&] {
                setLineWidth(bb, width);
                drawLine(bb, roundeven(ax), roundeven(ay), roundeven(bx), roundeven(by));
            });
        };
        // The pieces are laid from the strongest dimming, 4, to none, 1, so the brightest line
        // ends on top. Lengths grow with the range: at range 20 and a step of 10 this piece
        // reaches 0.1 * 20 * 10 = 20 pixels back.
        piece(4, 5, sx, sy, sx - 0.1 * r * dx, sy - 0.1 * r * dy);
        piece(3.5, 4, sx - 0.02 * r * dx, sy - 0.02 * r * dy, sx - 0.1 * r * dx, sy - 0.1 * r * dy);
        piece(3, 8, sx - 0.05 * r * dx, sy - 0.05 * r * dy, sx - 0.1 * r * dx, sy - 0.1 * r * dy);
        piece(2, 4, sx - 0.07 * r * dx, sy - 0.06 * r * dy, sx - 0.11 * r * dx,
              sy - 0.11 * r * dy);
        piece(1, 2, sx - 0.07 * r * dx, sy - 0.07 * r * dy, sx - 0.12 * r * dx,
              sy - 0.12 * r * dy);
    } else {
        // Classes 4 to 7 are lowered to 3 in the shot record itself, so the halo below also uses
        // the picture for 3.
        guard([&] { if (p.power >= 4) p.power = 3; });
        guard([&] {
            Surface& pic = at(pt.firepics, p.power);
            // A range of r gives r + 1 lights, each a tenth of a direction step behind the last.
            // The frame falls by one every three lights: k 0 to 2 use frame 10, k 3 to 5 frame 9.
            for (int64_t k = 0; k <= p.range; ++k)
                guard([&] {
                    drawGlow(g, pic, pt.firerects[1], roundeven(sx - 10 - 0.1 * k * dx),
                             roundeven(sy - 10 - 0.1 * k * dy), 10 - k / 3, 20, true);
                });
        });
    }
    if (detail < 9) {
        guard([&] {
            // One step beyond the last light of the trail, so the halo sits at the tail's end. The
            // 50 taken off centres its 100-pixel picture.
            const double K = r + 1;
            drawGlow(g, at(pt.pics, p.power + 24), at(pt.picrects, p.power + 24),
                     sx - 0.1 * K * dx - 50, sy - 10 - 0.1 * K * dy - 50, 1, 100, true);
        });
    }
}

// Small deterministic scatter for the star field.
uint32_t starHash(uint32_t v) {
    // No state is kept, so the same number gives the same star every time. Shifts and odd
    // multipliers can each be undone in 32 bits, so two different inputs never give the same
    // result.
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// The stars of the three layers for a field of W x H, at a layer's place 0, 0: they depend on
// the size alone and are worked out once for it.
struct Star {
    int32_t x, y;  // 0 <= x < W, 0 <= y < H
    uint32_t c;
    bool cross;    // the brightest of the near layer get a small cross
};

struct StarTable {
    int64_t W = 0, H = 0;
    std::vector<Star> layers[3];
};

const StarTable& starTable(int64_t W, int64_t H) {
    // One table per thread, holding the last size only. The returned reference stays good, but its
    // stars are replaced when the same thread asks for another size.
    thread_local StarTable t;
    if (t.W == W && t.H == H) return t;
    t.W = W;
    t.H = H;
    // About one star per 4000 pixels and layer; the far layer dim, the near one bright.
    const int64_t count = W * H / 4000;
    static constexpr uint32_t tint[4] = {0xFFFFFF, 0xDDE6FF, 0xFFF2DD, 0xE6FFFF};
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<Star>& stars = t.layers[layer];
        stars.clear();
        stars.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
        // The layers get 90, 160 and 230, less 0 to 63 below, so their levels run 27 to 90, 97 to
        // 160 and 167 to 230. They never overlap, go negative or pass 255, which the channel
        // arithmetic relies on.
        const int brightness = 90 + 70 * layer;
        for (int64_t k = 0; k < count; ++k) {
            // k * 3 + layer is a different number for every star of the three layers, so no layer
            // repeats the pattern of another.
            const uint32_t h = starHash(static_cast<uint32_t>(k * 3 + layer) * 2654435761U + 17);
            const int level = brightness - int((h >> 8) & 0x3F);
            const uint32_t c0 = tint[(h >> 4) & 3];
            const uint32_t c = ((((c0 >> 16) & 0xFF) * level / 255) << 16) |
                               ((((c0 >> 8) & 0xFF) * level / 255) << 8) | ((c0 & 0xFF) * level / 255);
            // Each half of the hash is taken as a fraction of 65536: 0x8000 at W 1024 gives 512,
            // and 0xFFFF gives 1023, so a star never reaches W or H. About one near star in 32
            // gets the cross.
            stars.push_back(Star{static_cast<int32_t>(int64_t(h & 0xFFFF) * W >> 16),
                                 static_cast<int32_t>(int64_t(h >> 16) * H >> 16), c,
                                 layer == 2 && (h & 0x1F) == 0});
        }
    }
    return t;
}

// a mod m in 0 .. m-1.
int64_t wrapped(int64_t a, int64_t m) {
    // The remainder in C++ takes the sign of a: -5 % 1024 is -5, which becomes 1019. m must be
    // positive.
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

void drawStarfield(Game& g) {
    World& w = g.world;
    Surface& bb = g.render.backbuffer;
    // The field is cut to the back buffer, since the loop below writes pixels without any further
    // bounds check.
    const int64_t W = std::min<int64_t>(w.SWidth, bb.w);
    const int64_t H = std::min<int64_t>(w.SHeight, bb.h);
    if (W <= 0 || H <= 0 || bb.ghost) return;
    // The pixels are written directly below, so the runs kept for the surface would no longer
    // match them and are dropped first.
    bb.runs.reset();
    const double gd = cur2d(w.grdivi) > 0 ? cur2d(w.grdivi) : 1;
    const StarTable& table = starTable(W, H);
    uint32_t* px = bb.px.data();
    const int64_t stride = bb.w;
    for (int layer = 0; layer < 3; ++layer) {
        const starlayer& s = w.starlayers[static_cast<size_t>(layer)];
        if (!s.layerflag) continue;
        // The layer's place, and its drift against the camera: the nearer, the faster.
        const double drift = 0.04 * (layer + 1);
        // The drift is 0.04, 0.08 and 0.12, so a camera move of 1000 shifts the layers by 40, 80
        // and 120 pixels. Wrapping brings the offset into 0 to W - 1, whatever its sign.
        const int64_t ax = wrapped(roundeven(double(s.sx) / 10 / gd - double(w.shakex) * drift), W);
        const int64_t ay = wrapped(roundeven(double(s.sy) / 10 / gd - double(w.shakey) * drift), H);
        for (const Star& st : table.layers[layer]) {
            int64_t x = st.x + ax, y = st.y + ay;
            // Star and offset are both below W, so their sum is below 2 * W and one subtraction is
            // enough. The same holds for y and H.
            if (x >= W) x -= W;
            if (y >= H) y -= H;
            // The star's bits are added to what is there, so it can brighten the scenery behind it
            // but never darken it.
            px[y * stride + x] |= st.c;
            if (st.cross) {
                // The mask removes the bit that the shift carries into the next channel: 0xE6C7D0
                // shifts to 0x7363E8 and is masked to 0x736368.
                const uint32_t half = (st.c >> 1) & 0x7F7F7F;
                // The arms are cut at the edges, not wrapped. Without these tests an arm could
                // land in the neighbouring row or outside the buffer.
                if (x + 1 < W) px[y * stride + x + 1] |= half;
                if (x > 0) px[y * stride + x - 1] |= half;
                if (y + 1 < H) px[(y + 1) * stride + x] |= half;
                if (y > 0) px[(y - 1) * stride + x] |= half;
            }
        }
    }
}

// The order of the calls is the stacking order, each layer covering those before it. Outside the
// game and the demo only the back scenery, the overlays and the notice are drawn.
void Draw(Game& g) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    ScreenState& ss = g.render.screen;
    const double shx = double(w.shakex);
    const double shy = double(w.shakey);

    w.boltcolors[0] = {255, 125, 50};
    w.boltcolors[1] = {80, 80, 255};
    w.boltcolors[2] = {80, 255, 0};
    // Must run before the ships: a tick's frame starts with no beams and fires them anew, while a
    // tween frame keeps the earlier ones because drawShip shows them again.
    if (!g.render.tween) forgetbeams(g);

    guard([&] { drawBackScenery(g); });
    if (w.mo == kModeGame || w.demomode) {
        guard([&] { drawStarfield(g); });
        // Background decorations, in screen coordinates.
        for (objrec& o : w.bgobjects)
            guard([&] {
                drawSprite(g, pt.pics[kPicDecor], pt.picrects[kPicDecor],
                           roundeven(double(o.x) / cur2d(w.grdivi)),
                           roundeven(double(o.y) / cur2d(w.grdivi)), o.rigtype, 100, true);
            });
        guard([&] { drawTiles(g); });
        guard([&] { drawScenery(g, 2, true); });
        guard([&] { drawGround(g); });
        guard([&] {
            const objrec& gt = w.gate[0];
            if (gt.active)
                drawSprite(g, pt.pics[kPicStarGate], pt.picrects[kPicStarGate], double(gt.x) - shx,
                           double(gt.y) - shy, gt.heading, 150, true);
        });
        for (objrec& a : w.asteroids)
            if (a.active)
                guard([&] {
                    drawSprite(g, pt.pics[kPicAsteroid], pt.picrects[kPicAsteroid], double(a.x) - shx,
                               double(a.y) - shy, 1, 200, true);
                });
        guard([&] { drawScenery(g, 3, true); });
        for (int i = 0; i <= lastShip(w); ++i)
            if (w.ships[i].active) drawShip(g, i);
        guard([&] { drawScenery(g, 4, true); });

        if (w.detail < 10) {
            for (partrec& f : w.flashes)
                if (f.active && f.power >= 1 && f.power <= 4)
                    guard([&] {
                        const double sx = double(f.x) - shx, sy = double(f.y) - shy;
                        drawGlow(g, pt.pics[kPicLight1 - 1 + f.power], pt.picrects[kPicLight1 - 1 + f.power], sx - 50,
                                 sy - 50, 1, 100, true);
                        drawGlow(g, pt.firepics[f.power], pt.firerects[f.power], sx - 25, sy - 25,
                                 1, 20, true, 30, 30);
                    });
            for (partrec& e : w.explosions)
                if (e.active)
                    guard([&] {
                        const double sx = double(e.x) - shx, sy = double(e.y) - shy;
                        drawGlow(g, pt.pics[kPicLight1], pt.picrects[kPicLight1], sx - 50, sy - 50, 1, 100, true);
                        drawGlow(g, pt.firepics[4], pt.firerects[4], sx, sy, e.age, 30, true);
                    });
            for (partrec& h : w.hitflares)
                if (h.active)
                    guard([&] {
                        drawGlow(g, pt.pics[kPicShieldFlare], pt.picrects[kPicShieldFlare], double(h.x) - shx - 25,
                                 double(h.y) - shy - 25, 1, pt.picrects[kPicShieldFlare].Right, true);
                    });
        }
        for (partrec& b : w.bolts)
            if (b.active)
                guard([&] {
                    drawGlow(g, pt.firepics[1], pt.firerects[1], double(b.x) - shx - 10,
                             double(b.y) - shy - 10, b.dir, 20, true);
                });
        for (partrec& p : w.shots)
            if (p.active) guard([&] { drawShot(g, p); });
        // Every 23rd slot of the shot table, 0, 23, 46 and so on, gets an extra glow if its shot
        // is active and visible. The choice goes by slot, so a shot keeps its glow while it stays
        // there.
        for (size_t i = 0; i < w.shots.size(); i += 23)
            guard([&] {
                partrec& p = w.shots[i];
                if (p.active && w.detail <= 5 && aufbildschirm(g, p.x, p.y))
                    drawGlow(g, pt.pics[kPicShotGlow], pt.picrects[kPicShotGlow], double(p.x) - shx - 40,
                             double(p.y) - shy - 40, 1, 80, true);
            });
        for (partrec& q : w.rockets)
            if (q.active) {
                const double sx = double(q.x) - shx, sy = double(q.y) - shy;
                guard([&] { drawSprite(g, pt.pics[kPicMissile], pt.picrects[kPicMissile], sx, sy, q.dir, 30, true); });
                guard([&] {
                    const dirstep& d = at(dirtab, q.dir);
                    drawGlow(g, pt.pics[kPicMissileGlow], pt.picrects[kPicMissileGlow], sx + double(d.dx) - 15,
                             sy + double(d.dy) - 15, 1, 50, true, 40, 40);
                });
                guard([&] { if (aufbildschirm(g, q.x, q.y)) lightmake(g, 0, 0, 10); });
            }
        if (w.detail <= 5)
            for (partrec& m : w.smoke)
                if (m.x > 0 && m.active)
                    guard([&] {
                        drawGlow(g, pt.pics[kPicSmoke], pt.picrects[kPicSmoke], double(m.x) - shx,
                                 double(m.y) - shy, m.frame, 50, true);
                    });
        // Fragments and cinders are left out only when the zoom differs from kScale and fullscreen
        // is 1; either condition alone still shows them.
        if (!(w.zoom.raw != Currency::kScale && w.fullscreen == 1)) {
            for (partrec& f : w.fragments)
                if (f.active && f.onscreen)
                    guard([&] {
                        drawSprite(g, pt.pics[kPicFragment], pt.picrects[kPicFragment], double(f.x) - shx,
                                   double(f.y) - shy, f.frame, 30, true);
                    });
            for (partrec& f : w.cinders)
                if (f.active && f.onscreen)
                    guard([&] {
                        drawSprite(g, pt.pics[kPicCinder], pt.picrects[kPicCinder], double(f.x) - shx,
                                   double(f.y) - shy, f.frame, 50, true);
                    });
        }
        for (pickuprec& k : w.pickups)
            if (k.active && k.refill < 11)
                guard([&] {
                    drawSprite(g, at(pt.shipextras, k.refill), pt.extrarects[1],
                               double(k.x) - shx, double(k.y) - shy, k.frame, 50, true);
                });
        for (partrec& s : w.sparks)
            if (s.active)
                guard([&] {
                    const double sx = double(s.x) - shx, sy = double(s.y) - shy;
                    if (w.detail > 7)
                        drawSprite(g, pt.pics[kPicExplosion], pt.picrects[kPicExplosion], sx, sy, s.frame, 150, true);
                    else
                        drawGlow(g, pt.pics[kPicExplosion], pt.picrects[kPicExplosion], sx, sy, s.frame, 150, true);
                });

        // Head-up display.
        if (!g.missions.moviemode && w.mo == kModeGame) {
            // The backings come first because the radar, the readings and the objective are drawn
            // on top of them.
            guard([&] { hudBackings(g); });
            guard([&] {
                const double rx = double(w.SWidth) - 210, ry = double(w.SHeight) - 140;
                if (w.detail > 9)
                    drawSprite(g, pt.pics[kPicRadar], pt.picrects[kPicRadar], rx, ry, 1, 200, true);
                else
                    drawGlow(g, pt.pics[kPicRadar], pt.picrects[kPicRadar], rx, ry, 1, 200, false);
            });
            guard([&] { radardraw(g); });
            guard([&] { easeShownScore(g); });
            guard([&] { infdraw(g); });
            guard([&] { drawObjective(g); });
            // The frames shown a second, measured by the main loop.
            guard([&] {
                if (g.shell.framerate.empty()) return;
                setTextColor(bb, rgb(130, 130, 10));
                ss.textbuf.assign(tr("Bilder/s ")).append(g.shell.framerate);
                drawText(g, bb, long(w.viewwidth) - 200, 65, ss.textbuf);
            });
        }
        // Stands outside the display's condition, so it also runs in film mode and in the demo,
        // when the radar itself is not drawn.
        guard([&] { radarscan(g); });
        guard([&] { drawshipstate(g, w.owni); });
        guard([&] { drawshipstate(g, w.sel); });
        // drawshipstate leaves its own green or red as the text colour, so the colour is set again
        // before the messages.
        setTextColor(bb, rgb(50, 250, 50));
        guard([&] { infmsgverw(g); });
        guard([&] { infmsgverw2(g); });
        // Over the in-game menu the lines are drawn after its pages, at the top.
        if (!(w.mo == kModeGame && w.menuopen)) guard([&] { drawMessageLines(g); });
    }
    guard([&] { drawOverlays(g); });
    // The exact opposite of the condition further up, so the message lines are drawn once a frame:
    // before the overlays normally, after them when the in-game menu is open.
    if (w.mo == kModeGame && w.menuopen) guard([&] { drawMessageLines(g); });
    // A notice stands over the pages of the menus, their titles included.
    guard([&] { drawNotice(g); });
}

void drawshipstate(Game& g, int i) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    objrec& s = at(w.ships, i);
    if (!s.active) return;
    // Friend or foe is judged against the team of ship owni, so that ship itself always shows the
    // friendly colours.
    const bool friend_ = s.team == at(w.ships, w.owni).team;
    setTextColor(bb, friend_ ? rgb(0, 110, 0) : rgb(110, 0, 0));
    const double sx = double(s.x - w.shakex);
    const double sy = double(s.y - w.shakey);
    // A label of the world, at its ship: not part of the screen's layout.
    ++g.render.shown.world;
    // The guard keeps a failing text from skipping the decrement after it; otherwise the counter
    // would stay raised for everything drawn later.
    guard([&] {
        drawText(g, bb, roundeven(sx + 7), roundeven(sy + 14), std::to_string(int64_t(s.shieldlevel)));
    });
    --g.render.shown.world;
    // A shield of 1000 gives frame 20 and 430 gives 8.6, rounded to 9. The limits keep the frame
    // in the strip: 0 still shows frame 1, and values above 1000 stay at 20.
    const int64_t f = std::clamp<int64_t>(roundeven(double(s.shield) / 1000 * 20), 1, 20);
    const int64_t h = std::clamp<int64_t>(roundeven(double(s.hull) / 1000 * 20), 1, 20);
    const int shieldpic = friend_ ? kPicShieldBar : kPicShieldBarFoe;
    const int hullpic = friend_ ? kPicHullBar : kPicHullBarFoe;
    auto bar = [&](int pic, double x, double y, int64_t frame) {
        guard([&] {
            if (w.detail > 5)
                drawSprite(g, pt.pics[pic], pt.picrects[pic], x, y, frame, 100, true);
            else
                drawGlow(g, pt.pics[pic], pt.picrects[pic], x, y, frame, 100, true);
        });
    };
    bar(shieldpic, sx - 20, sy + 10, f);
    bar(hullpic, sx + 10, sy + 70, h);
}

}  // namespace korvat
