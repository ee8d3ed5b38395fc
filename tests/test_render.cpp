// The drawing layer: frames with zoom and clipping, pictures loaded at half scale or missing,
// the keyed, ranged and blended copies, bitmap files written and read, the flip through the
// gamma ramp, and text.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "context/game.h"
#include "platform/text.h"
#include "render/draw.h"
#include "render/render.h"
#include "temp_folder.h"

using namespace korvat;
namespace fs = std::filesystem;
using korvat::testing::TempFolder;

namespace {

// A fresh game whose display is w x h.
std::unique_ptr<Game> display(int w = 200, int h = 200) {
    auto g = std::make_unique<Game>();
    g->world.SWidth = w;
    g->world.SHeight = h;
    g->world.viewwidth = w;
    g->world.viewheight = h;
    EXPECT_TRUE(DDinit(*g));
    return g;
}

// A picture whose pixel in column x is the distinct, never keyed colour columnColour(x).
uint32_t columnColour(int x) { return 0x400000u + static_cast<uint32_t>(x) * 0x000101u; }
Surface columns(int w, int h) {
    Surface s = makeSurface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.px[static_cast<size_t>(y) * w + x] = columnColour(x);
    return s;
}

int countNonBlack(const Surface& s) {
    int n = 0;
    for (uint32_t p : s.px) n += p != 0;
    return n;
}

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(Frames, ZoomIsClampedAndStoredBack) {
    struct Case { double in, out; };
    for (auto c : {Case{0.05, 0.1}, Case{0.1, 0.1}, Case{7, 5}, Case{5, 5}, Case{2, 2}}) {
        auto g = display();
        Surface pic = columns(10, 10);
        RECT r{0, 0, 10, 10};
        g->world.zoom = c.in;
        DDdrawframe(*g, pic, r, 50, 50, 1, 10, true, true, true, false, false);
        EXPECT_EQ(g->world.zoom.raw, Currency(c.out).raw) << c.in;
    }
}

TEST(Frames, HalfOffTheLeftEdgeAtZoomTwoCutsHalfTheOverhang) {
    auto g = display();
    Surface pic = columns(100, 10);
    RECT r{0, 0, 100, 10};
    g->world.zoom = 2;
    DDdrawframe(*g, pic, r, -25, 10, 1, 100, true, true, true, false, false);
    // Destination (-50, 20)-(150, 40) cut to (0, 20)-(150, 40); source columns from 25 on.
    const Surface& b = g->render.backbuffer;
    EXPECT_EQ(readPixel(b, 0, 20), columnColour(25));
    EXPECT_EQ(readPixel(b, 1, 20), columnColour(25));
    EXPECT_EQ(readPixel(b, 2, 39), columnColour(26));
    EXPECT_EQ(readPixel(b, 149, 39), columnColour(99));
    EXPECT_EQ(readPixel(b, 150, 20), 0u);
    EXPECT_EQ(readPixel(b, 0, 19), 0u);
    EXPECT_EQ(readPixel(b, 0, 40), 0u);
    EXPECT_EQ(countNonBlack(b), 150 * 20);
    EXPECT_EQ(r.Left, 0);  // the rectangle describes the frame, not the cut
    EXPECT_EQ(r.Right, 100);
}

TEST(Frames, FramesWhollyOffScreenOrWithoutAreaDrawNothing) {
    struct Case { double x, y, zoom; long fw; bool usezoom; };
    for (auto c : {Case{-250, 10, 1, 200, false}, Case{200, 10, 1, 200, false},
                   Case{10, 250, 1, 200, false}, Case{-150, 10, 1, 100, false},
                   Case{10, 10, 0.1, 4, true}}) {
        auto g = display();
        Surface pic = columns(200, 10);
        RECT r{0, 0, 200, 10};
        g->world.zoom = c.zoom;
        DDdrawframe(*g, pic, r, c.x, c.y, 1, c.fw, false, true, c.usezoom, false, false);
        EXPECT_EQ(countNonBlack(g->render.backbuffer), 0) << c.x << "," << c.y;
    }
}

TEST(Frames, FramexyWithoutFactorTakesTheHorizontalOneAndSkipsThePreTest) {
    // At zoom 0.5 a sprite at x = 300 of a 200-wide view lies at 150: on screen, but outside
    // the cheap position test that only the plain frame procedure makes.
    auto g = display();
    Surface pic = columns(20, 20);
    RECT r{0, 0, 20, 20};
    g->world.zoom = 0.5;
    DDdrawframe(*g, pic, r, 300, 10, 1, 20, true, true, true, false, false);
    EXPECT_EQ(countNonBlack(g->render.backbuffer), 0);

    Currency yf = 0;
    DDdrawframexy(*g, pic, r, 300, 10, 1, 20, true, true, true, false, false, yf);
    EXPECT_EQ(yf.raw, Currency(0.5).raw);
    EXPECT_EQ(countNonBlack(g->render.backbuffer), 10 * 10);
    EXPECT_EQ(readPixel(g->render.backbuffer, 150, 5), columnColour(1));

    Currency unzoomed = 0;
    DDdrawframexy(*g, pic, r, 0, 100, 1, 20, true, true, false, false, false, unzoomed);
    EXPECT_EQ(unzoomed.raw, Currency(1).raw);

    // Its own vertical factor stretches only the rows.
    Currency tall = 2;
    DDdrawframexy(*g, pic, r, 100, 50, 1, 20, true, true, false, false, false, tall);
    EXPECT_EQ(readPixel(g->render.backbuffer, 119, 139), columnColour(19));
    EXPECT_EQ(readPixel(g->render.backbuffer, 100, 100), columnColour(0));
    EXPECT_EQ(readPixel(g->render.backbuffer, 120, 139), 0u);
    EXPECT_EQ(readPixel(g->render.backbuffer, 100, 140), 0u);
}

TEST(Pictures, HalfScaleLoadsSmallerAndDrawsAtHalfThePosition) {
    TempFolder dir;
    Surface file = columns(640, 480);
    ASSERT_TRUE(writeScreenshotBmp(file, dir.path() / "big.bmp"));
    auto g = display(1024, 768);
    g->files.root = dir.path();
    g->world.grdivi = 0.5;
    Surface pic;
    RECT r;
    DDcreatesurface(*g, pic, "\\big.bmp", r, 0, false);
    EXPECT_EQ(pic.w, 320);
    EXPECT_EQ(pic.h, 240);
    EXPECT_EQ(r.Right, 320);
    EXPECT_EQ(r.Bottom, 240);
    EXPECT_EQ(readPixel(pic, 1, 0), columnColour(3));  // nearest pixel

    DDdrawframe(*g, pic, r, 100, 50, 1, 640, true, true, false, false, false);
    const Surface& b = g->render.backbuffer;
    EXPECT_EQ(readPixel(b, 50, 25), readPixel(pic, 0, 0));
    EXPECT_EQ(readPixel(b, 369, 264), readPixel(pic, 319, 239));
    EXPECT_EQ(readPixel(b, 49, 25), 0u);
    EXPECT_EQ(readPixel(b, 50, 24), 0u);
    EXPECT_EQ(countNonBlack(b), 320 * 240);
}

TEST(Pictures, MissingFileIsLoggedAndLeavesABlankPicture) {
    TempFolder dir;
    auto g = display();
    g->files.root = dir.path();
    g->log.open(dir.path() / "log.log");
    Surface pic = columns(5, 5);
    RECT r{0, 0, 5, 5};
    DDcreatesurface(*g, pic, "\\gone.bmp", r, 0, false);
    g->log.close();
    EXPECT_EQ(pic.w, 1);
    EXPECT_EQ(pic.h, 1);
    EXPECT_EQ(r.Right, 1);
    EXPECT_EQ(r.Bottom, 1);
    auto bytes = readAll(dir.path() / "log.log");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "lade : \\gone.bmp\n"
              "Datei existiert nicht :\\gone.bmp\n"
              "Fehler in Procedure DDcreatesurface : 53 File not found \\gone.bmp\n");
    // Nothing is ever copied from it.
    for (long fw : {1L, 20L}) {
        DDdrawframe(*g, pic, r, 10, 10, 1, fw, false, false, false, false, false);
        DDblendframe(*g, pic, r, 10, 10, 1, fw, false, true, false, 0, 0);
    }
    EXPECT_EQ(countNonBlack(g->render.backbuffer), 0);
}

TEST(Primitives, KeyRangeAndOrBlend) {
    Surface src = makeSurface(6, 1);
    src.px = {0x000000, 0x0A0A0A, 0x0B0B0B, 0x0A0A0B, 0xFF0000, 0x800505};
    setColorKey(src, 0, 657930);
    Surface dst = makeSurface(6, 1);
    fillRect(dst, RECT{0, 0, 6, 1}, 0x123456);
    ASSERT_TRUE(copyFast(dst, 0, 0, src, RECT{0, 0, 6, 1}, true));
    EXPECT_EQ(dst.px, (std::vector<uint32_t>{0x123456, 0x123456, 0x0B0B0B, 0x0A0A0B, 0xFF0000,
                                             0x800505}));
    // The same through the stretch path, doubled.
    Surface wide = makeSurface(12, 1);
    fillRect(wide, RECT{0, 0, 12, 1}, 0x123456);
    ASSERT_TRUE(copyStretch(wide, RECT{0, 0, 12, 1}, src, RECT{0, 0, 6, 1}, true));
    EXPECT_EQ(wide.px[3], 0x123456u);
    EXPECT_EQ(wide.px[4], 0x0B0B0Bu);
    // Rectangles reaching outside a surface are dropped whole.
    EXPECT_FALSE(copyFast(dst, 1, 0, src, RECT{0, 0, 6, 1}, false));

    Surface light = makeSurface(2, 1);
    light.px = {0x00F00F, 0x000001};
    Surface back = makeSurface(4, 1);
    back.px = {0x0F0000, 0x0F0000, 0x0F0000, 0x0F0000};
    ASSERT_TRUE(blendOr(back, RECT{0, 0, 4, 1}, light, RECT{0, 0, 2, 1}));
    EXPECT_EQ(back.px, (std::vector<uint32_t>{0x0FF00F, 0x0FF00F, 0x0F0001, 0x0F0001}));
}

// A keyed picture with its runs is drawn run by run, or four pixels at a time when its runs are
// short (dust): pixel for pixel what the key test of every pixel draws, at its size and at every
// zoom, for parts of the picture, both kinds of key, long runs and short ones.
TEST(Primitives, KeyedRunsDrawWhatTheKeyDraws) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (const uint32_t keyedQuarters : {1u, 3u})
        for (const auto& [lo, hi] : {std::pair<uint32_t, uint32_t>{0, 0}, {0, 0x0A0A0A}, {0x050505, 0x202020}}) {
            Surface pic = makeSurface(37, 23);
            for (uint32_t& p : pic.px) {
                const uint32_t r = next() >> 8;
                p = (r & 3) < keyedQuarters ? lo + ((hi - lo) & 0x010101u) : r & 0xFFFFFFu;
            }
            setColorKey(pic, lo, hi);
            Surface bare = pic;
            bare.runs.reset();
            buildKeyRuns(pic);
            ASSERT_TRUE(pic.runs);
            for (const RECT d : {RECT{3, 2, 77, 48}, RECT{0, 0, 19, 12}, RECT{5, 7, 116, 76}, RECT{1, 1, 54, 60},
                                 RECT{9, 4, 46, 27}})
                for (const RECT sr : {RECT{0, 0, 37, 23}, RECT{4, 3, 30, 20}, RECT{11, 0, 12, 23}}) {
                    const RECT to = d.Right - d.Left == 37 ? RECT{d.Left, d.Top, d.Left + sr.Right - sr.Left,
                                                                  d.Top + sr.Bottom - sr.Top}
                                                           : d;
                    Surface a = makeSurface(120, 80), b = makeSurface(120, 80);
                    fillRect(a, RECT{0, 0, 120, 80}, 0x123456);
                    fillRect(b, RECT{0, 0, 120, 80}, 0x123456);
                    ASSERT_TRUE(copyStretch(a, to, pic, sr, true));
                    ASSERT_TRUE(copyStretch(b, to, bare, sr, true));
                    EXPECT_EQ(a.px, b.px) << keyedQuarters << "/4 keyed, key " << lo << ".." << hi << ", to "
                                          << to.Right - to.Left << "x" << to.Bottom - to.Top << ", from "
                                          << sr.Left << "," << sr.Top;
                }
        }
}

// Backings that overlap in one frame darken each pixel once; a picture drawn dimmed and
// enlarged keeps its key and is cut to the surface.
TEST(Primitives, BackingsShadeOnceAndScaledPicturesKeepTheirKey) {
    Surface s = makeSurface(20, 2);
    fillRect(s, RECT{0, 0, 20, 2}, 0xFFFFFF);
    const RECT a{-5, 0, 10, 2}, b{5, 0, 15, 2};
    shadeRectOnce(s, a, nullptr, 0);
    shadeRectOnce(s, b, &a, 1);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(s.px[size_t(20 + x)], x < 15 ? 0x2A3633u : 0xFFFFFFu) << x;
    // Every channel value, in rows of every length the four-at-a-time loop and its tail take:
    // a sixth of the light is left, green gains 12 and blue 9.
    for (int32_t len : {1, 3, 4, 7, 8, 13, 256}) {
        Surface all = makeSurface(len, 256);
        for (uint32_t i = 0; i < all.px.size(); ++i)
            all.px[i] = (i & 0xFF) << 16 | ((i * 7 + 3) & 0xFF) << 8 | ((i * 13 + 5) & 0xFF) | 0xFF000000u;
        const std::vector<uint32_t> before = all.px;
        shadeRect(all, RECT{0, 0, len, 256});
        for (size_t i = 0; i < before.size(); ++i) {
            const uint32_t v = before[i], r = (v >> 16) & 0xFF, gr = (v >> 8) & 0xFF, b = v & 0xFF;
            ASSERT_EQ(all.px[i], (r / 6) << 16 | (gr / 6 + 12) << 8 | (b / 6 + 9)) << len << " " << i;
        }
    }
    // Off the surface, or while frames are only decided, nothing is shaded.
    shadeRect(s, RECT{30, 0, 40, 2});
    s.ghost = true;
    shadeRect(s, RECT{15, 0, 20, 2});
    EXPECT_EQ(s.px[19], 0xFFFFFFu);

    Surface pic = makeSurface(2, 1);
    pic.px = {0x050505, 0x804020};
    pic.set = true;
    Surface d = makeSurface(8, 1);
    fillRect(d, RECT{0, 0, 8, 1}, 0x111111);
    // Doubled from x -2: the keyed black half covers x -2..1, the coloured one x 2..5 at half
    // its light.
    drawPictureScaled(d, RECT{-2, 0, 6, 1}, pic, RECT{0, 0, 2, 1}, 1);
    EXPECT_EQ(d.px, (std::vector<uint32_t>{0x111111, 0x111111, 0x402010, 0x402010, 0x402010,
                                           0x402010, 0x111111, 0x111111}));
}

TEST(Primitives, BlendFrameEnlargesTheLightAndTheProbeResetsDetail) {
    auto g = display();
    Surface light = makeSurface(20, 10);
    fillRect(light, RECT{0, 0, 20, 10}, 0x000040);
    RECT r{0, 0, 20, 10};
    g->world.detail = 7;
    DDblendframe(*g, light, r, 10, 10, 1, 20, false, true, false, 20, 10);
    EXPECT_EQ(g->world.detail, 7);
    EXPECT_EQ(countNonBlack(g->render.backbuffer), 40 * 20);
    EXPECT_EQ(readPixel(g->render.backbuffer, 49, 29), 0x000040u);
    DDblendprobe(*g, light, r, 10, 10, 1, 20, false, true, false, 0, 0);
    EXPECT_EQ(g->world.detail, 0);
}

TEST(Bitmaps, ScreenshotHeaderAndReadBack) {
    TempFolder dir;
    Surface s = makeSurface(1366, 2);
    for (size_t i = 0; i < s.px.size(); ++i) s.px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const fs::path file = dir.path() / "1.bmp";
    { std::ofstream(file) << "an older, longer file that must be replaced entirely"; }
    ASSERT_TRUE(writeScreenshotBmp(s, file));
    auto b = readAll(file);
    ASSERT_EQ(b.size(), 54u + 4100u * 2u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    struct Field { size_t at; uint32_t value; };
    for (auto f : {Field{2, 54 + 8200}, Field{6, 0}, Field{10, 54}, Field{14, 40}, Field{18, 1366},
                   Field{22, 2}, Field{26, 1 + (24u << 16)}, Field{30, 0}, Field{34, 8200},
                   Field{38, 2835}, Field{42, 2835}, Field{46, 0}, Field{50, 0}})
        EXPECT_EQ(le32(b, f.at), f.value) << "offset " << f.at;
    // Bottom row first, blue green red, padding zero.
    const uint32_t first = s.px[1366];
    EXPECT_EQ(b[54], first & 0xFF);
    EXPECT_EQ(b[56], (first >> 16) & 0xFF);
    EXPECT_EQ(b[54 + 4098], 0);
    EXPECT_EQ(b[54 + 4099], 0);
    Surface back = loadBitmapSurface(file);
    EXPECT_EQ(back.w, 1366);
    EXPECT_EQ(back.h, 2);
    EXPECT_EQ(back.px, s.px);
}

TEST(Bitmaps, ReaderTakesPaletteAndTopDownPicturesAndRejectsBrokenFiles) {
    TempFolder dir;
    // 2 x 2, 8 bits with a palette of two colours, bottom row first.
    std::vector<uint8_t> pal(54 + 8 + 8, 0);
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto header = [&](std::vector<uint8_t>& b, int32_t w, int32_t h, int bpp, uint32_t offset) {
        b[0] = 'B';
        b[1] = 'M';
        put(b, 2, static_cast<uint32_t>(b.size()), 4);
        put(b, 10, offset, 4);
        put(b, 14, 40, 4);
        put(b, 18, static_cast<uint32_t>(w), 4);
        put(b, 22, static_cast<uint32_t>(h), 4);
        put(b, 26, 1, 2);
        put(b, 28, static_cast<uint32_t>(bpp), 2);
    };
    header(pal, 2, 2, 8, 62);
    put(pal, 46, 2, 4);
    put(pal, 54, 0x112233, 4);
    put(pal, 58, 0xAABBCC, 4);
    pal[62] = 1;  // bottom row: colour 1, colour 0
    pal[66] = 0;
    pal[67] = 1;  // top row: colour 0, colour 1
    std::ofstream(dir.path() / "pal.bmp", std::ios::binary).write(reinterpret_cast<char*>(pal.data()), pal.size());
    Surface p = loadBitmapSurface(dir.path() / "pal.bmp");
    EXPECT_EQ(p.px, (std::vector<uint32_t>{0x112233, 0xAABBCC, 0xAABBCC, 0x112233}));

    // 1 x 2, 32 bits, top row first.
    std::vector<uint8_t> td(54 + 8, 0);
    header(td, 1, -2, 32, 54);
    put(td, 54, 0xFF010203, 4);
    put(td, 58, 0x00040506, 4);
    std::ofstream(dir.path() / "td.bmp", std::ios::binary).write(reinterpret_cast<char*>(td.data()), td.size());
    Surface t = loadBitmapSurface(dir.path() / "td.bmp");
    EXPECT_EQ(t.px, (std::vector<uint32_t>{0x010203, 0x040506}));

    // Truncated pixel data, a file that is no bitmap, a missing file.
    td.resize(58);
    std::ofstream(dir.path() / "short.bmp", std::ios::binary).write(reinterpret_cast<char*>(td.data()), td.size());
    std::ofstream(dir.path() / "text.bmp") << "hello";
    struct Case { const char* name; int error; };
    for (auto c : {Case{"short.bmp", kErrInvalidCall}, Case{"text.bmp", kErrInvalidCall},
                   Case{"none.bmp", kErrFileNotFound}}) {
        try {
            loadBitmapSurface(dir.path() / c.name);
            ADD_FAILURE() << c.name;
        } catch (const GameError& e) {
            EXPECT_EQ(e.number(), c.error) << c.name;
        }
    }
}

TEST(Display, FlipShowsTheBackBufferThroughTheGammaRamp) {
    auto g = display(4, 2);
    fillRect(g->render.backbuffer, RECT{0, 0, 4, 2}, 0x808080);
    g->render.gammaramp[0].fill(65535);  // red full
    g->render.gammaramp[2].fill(0);      // blue off
    DDflip(*g);
    ASSERT_EQ(g->render.presentbuf.size(), 8u);
    EXPECT_EQ(g->render.presentbuf[0], 0xFF8000u);
    EXPECT_EQ(g->render.frontsurface.px[7], 0x808080u);  // the page itself keeps its pixels
}

TEST(Text, DrawsInTheTextColour) {
    if (fontFile("Arial", false).empty()) GTEST_SKIP() << "no font installed";
    auto g = display(200, 60);
    DDsetfont(*g, "Arial", 0x00FF00);  // green
    drawText(*g, g->render.backbuffer, 5, 5, "H\xFClle");
    int ink = 0, other = 0;
    for (uint32_t p : g->render.backbuffer.px) {
        ink += p == 0x00FF00u;
        other += p != 0 && (p & 0xFF00FFu) != 0;
    }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(readPixel(g->render.backbuffer, 199, 59), 0u);
}

// Lines put together from a size's letters are the lines the font library renders: the same
// box and the same coverage in every pixel, for German and English texts, every code, pairs the
// font moves closer, letters reaching over the ascent and left of the pen, in the game's faces
// and in sizes from the smallest HUD text to a 4K title.
TEST(Text, LinesFromTheLettersAreTheFontLibrarysLines) {
    if (fontFile("Arial", false).empty()) GTEST_SKIP() << "no font installed";
    std::vector<std::string> lines = {
        "Energie: 100 %", "Bilder/s: 60", "Neues Ziel: Fang die Sp\xe4her der Kharon ab",
        "\xc4rger \xd6l \xdc" "ber Stra\xdf" "e \xe4\xf6\xfc", "Fl\xfcssige Bewegung: an",
        "New objective: catch the scouts", "AVATAR Tora Yes LT T. P, Y. r. Wave Av 'A'",
        "fi fl ffi office", "Tick 000000", "1/2 11 111 71 74", "a a", "aa", "  x  ", " ", "",
        "\x80 \x84\x93quoted\x94 \x96 \x85 \x81\x8d", "jjj _j_ \xc5\xc9\xd1 \xfe\xe6\xff",
        std::string("zero\0byte", 9)};
    for (int from = 0x20; from < 0x100; from += 0x20) {  // every code, in lines of 32
        std::string all;
        for (int c = from; c < from + 0x20; ++c) all += char(c);
        lines.push_back(all);
    }
    struct Face {
        const char* name;
        bool bold;
    };
    FontRenderer library;
    for (const Face face : {Face{"Arial", false}, Face{"Arial", true}, Face{"Courier New", false}})
        for (const double size : {8.0, 12.0, 14.0, 22.4, 36.0, 54.25}) {
            auto g = display(1400, 120);
            Surface& bb = g->render.backbuffer;
            setFont(bb, face.name, size, face.bold);
            setTextColor(bb, 0xFFFFFF);
            setTextTransparent(bb, true);
            for (const std::string& line : lines) {
                SCOPED_TRACE(::testing::Message() << face.name << (face.bold ? " bold " : " ") << size << " \"" << line << "\"");
                TextBitmap ref;
                ASSERT_TRUE(library.render(face.name, size, face.bold, line, ref));
                int w = -1, h = -1;
                textSize(*g, bb, line, w, h);
                EXPECT_EQ(w, ref.w);
                EXPECT_EQ(h, ref.h);
                fillRect(bb, RECT{0, 0, 1400, 120}, 0);
                drawText(*g, bb, 3, 2, line);
                long differ = 0;
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 1400; ++x) {
                        const int rx = x - 3, ry = y - 2;
                        const bool in = rx >= 0 && ry >= 0 && rx < ref.w && ry < ref.h;
                        const uint32_t want = in ? ref.alpha[size_t(ry) * size_t(ref.w) + size_t(rx)] * 0x010101u : 0;
                        differ += readPixel(bb, x, y) != want;
                    }
                EXPECT_EQ(differ, 0) << "pixels differ";
            }
        }
}

namespace {

// Pixels whose channels each take every value 0..255, and a scatter of others.
std::vector<uint32_t> everyChannelValue() {
    std::vector<uint32_t> px;
    for (uint32_t i = 0; i < 256; ++i)
        px.push_back(i << 16 | (255 - i) << 8 | ((i * 7) & 0xFF));
    uint32_t r = 12345;
    for (int i = 0; i < 5000; ++i) {
        r = r * 1103515245u + 12345u;
        px.push_back(r >> 8 & 0xFFFFFF);
    }
    return px;
}

}  // namespace

TEST(Display, GammaAtCopySpeedGivesWhatTheTablesGive) {
    auto g = display(4, 2);
    const std::vector<uint32_t> px = everyChannelValue();
    std::vector<uint32_t> fast(px.size()), tables(px.size());
#if defined(__x86_64__)
    const bool byteLookup = __builtin_cpu_supports("avx512vbmi");
#else
    const bool byteLookup = false;
#endif
    // Every light and fade level the game sets, alike and mixed across the channels.
    for (int level = -95; level <= 255; ++level) {
        for (int mix = 0; mix < 2; ++mix) {
            SetGamma(*g, level, mix ? -level / 3 : level, mix ? 255 - level : level);
            const bool quick = applyGamma(g->render.gammaramp, px.data(), fast.data(), px.size());
            EXPECT_TRUE(quick || !byteLookup) << "level " << level << " went pixel by pixel";
            applyGammaTables(g->render.gammaramp, px.data(), tables.data(), px.size());
            ASSERT_TRUE(fast == tables) << "level " << level << " mix " << mix;
            // The pass of an in-between frame also leaves its source black.
            std::vector<uint32_t> src = px;
            std::fill(fast.begin(), fast.end(), 0x5A5A5Au);
            applyGammaClearing(g->render.gammaramp, src.data(), fast.data(), src.size());
            ASSERT_TRUE(fast == tables) << "clearing, level " << level << " mix " << mix;
            ASSERT_TRUE(std::all_of(src.begin(), src.end(), [](uint32_t v) { return v == 0; }));
        }
    }
    // A whole frame (written past the caches), from a start off the cache lines.
    {
        SetGamma(*g, 30, 30, 40);
        std::vector<uint32_t> big(size_t{1} << 19), bigFast(big.size() + 3), bigTables(big.size());
        for (size_t i = 0; i < big.size(); ++i) big[i] = px[i % px.size()];
        applyGamma(g->render.gammaramp, big.data(), bigFast.data() + 3, big.size());
        applyGammaTables(g->render.gammaramp, big.data(), bigTables.data(), big.size());
        EXPECT_TRUE(std::equal(bigTables.begin(), bigTables.end(), bigFast.begin() + 3));
        std::fill(bigFast.begin(), bigFast.end(), 0u);
        applyGammaClearing(g->render.gammaramp, big.data(), bigFast.data() + 3, big.size());
        EXPECT_TRUE(std::equal(bigTables.begin(), bigTables.end(), bigFast.begin() + 3));
        EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](uint32_t v) { return v == 0; }));
    }
    // Any ramp at all, also one that jumps about, and the pixels written over in place.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            g->render.gammaramp[size_t(c)][size_t(i)] = uint16_t((i * i * 37 + c * 999) % 65536);
    applyGammaTables(g->render.gammaramp, px.data(), tables.data(), px.size());
    fast = px;
    applyGamma(g->render.gammaramp, fast.data(), fast.data(), fast.size());
    EXPECT_TRUE(fast == tables);
}

TEST(Primitives, KeyedCopiesThroughOpaqueRunsMatchThePixelByPixelCopy) {
    struct Key { uint32_t lo, hi; };
    const Key keys[] = {{0, 0x0A0A0A}, {0x404040, 0x4A4A4A}, {0, 0x8A0A0A}};
    uint32_t r = 99;
    auto rnd = [&r](uint32_t n) {
        r = r * 1103515245u + 12345u;
        return (r >> 8) % n;
    };
    for (const Key& k : keys) {
        // A picture of blobs on a keyed ground, keyed pixels also inside the blobs.
        Surface pic = makeSurface(230, 90);
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                const bool ground = ((x / 9 + y / 7) % 3 == 0) || rnd(10) == 0;
                pic.px[size_t(y) * pic.w + x] = ground ? k.lo + rnd(2) * 0x010101 : 0x200000 + rnd(0xDFFFFF);
            }
        setColorKey(pic, k.lo, k.hi);
        Surface plain = pic;
        buildKeyRuns(pic);
        ASSERT_TRUE(pic.runs);
        for (int n = 0; n < 60; ++n) {
            // Every fourth rectangle takes the picture's whole width.
            const bool whole = n % 4 == 0;
            const int32_t l = whole ? 0 : int32_t(rnd(200)), t = int32_t(rnd(80));
            const RECT s{l, t, whole ? pic.w : l + 1 + int32_t(rnd(uint32_t(pic.w - l))),
                         t + 1 + int32_t(rnd(uint32_t(pic.h - t)))};
            Surface a = makeSurface(300, 120), b = makeSurface(300, 120);
            std::fill(a.px.begin(), a.px.end(), 0x123456u);
            b.px = a.px;
            const long x = long(rnd(300 - uint32_t(s.Right - s.Left) + 1));
            const long y = long(rnd(120 - uint32_t(s.Bottom - s.Top) + 1));
            ASSERT_TRUE(copyFast(a, x, y, pic, s, true));
            ASSERT_TRUE(copyFast(b, x, y, plain, s, true));
            ASSERT_TRUE(a.px == b.px) << "key " << k.lo << " rect " << s.Left << "," << s.Top;
        }
    }
    // The title dissolve blackens rows and brings them back from the clean picture: the runs
    // follow, and copies through them stay those of the pixels.
    {
        Surface clean = makeSurface(64, 8);
        for (size_t i = 0; i < clean.px.size(); ++i) clean.px[i] = (i % 5 < 3) ? 0x808080u : 0;
        buildKeyRuns(clean);
        Surface title = clean;
        std::fill_n(title.px.begin() + 3 * 64, 40, 0u);
        blankRunsRow(title, 3, 40);
        ASSERT_TRUE(title.runs);
        EXPECT_NE(title.runs.get(), clean.runs.get()) << "the clean picture keeps its runs";
        Surface plainTitle = title;
        plainTitle.runs.reset();
        for (int pass = 0; pass < 2; ++pass) {
            Surface a = makeSurface(64, 8), b = makeSurface(64, 8);
            std::fill(a.px.begin(), a.px.end(), 0x010203u);
            b.px = a.px;
            copyFast(a, 0, 0, title, RECT{0, 0, 64, 8}, true);
            copyFast(b, 0, 0, plainTitle, RECT{0, 0, 64, 8}, true);
            EXPECT_TRUE(a.px == b.px) << "pass " << pass;
            std::copy_n(clean.px.begin() + 3 * 64, 64, title.px.begin() + 3 * 64);
            copyRunsRow(title, clean, 3);
            ASSERT_TRUE(title.runs);
            plainTitle.px = title.px;
        }
    }
    // A picture drawn on loses its runs; a new key range makes them afresh.
    Surface pic = columns(20, 20);
    buildKeyRuns(pic);
    setColorKey(pic, 0x400000, 0x400505);
    ASSERT_TRUE(pic.runs);
    EXPECT_EQ(pic.runs->keylo, 0x400000u);
    fillRect(pic, RECT{0, 0, 3, 3}, 0);
    EXPECT_FALSE(pic.runs);
}

TEST(Primitives, FillsEveryPixelOfTheRectangleAndNoOther) {
    const RECT rects[] = {{0, 0, 37, 11}, {3, 2, 4, 3}, {-5, -5, 50, 50}, {5, 1, 31, 10}, {0, 4, 37, 5}};
    for (uint32_t pixel : {0u, 0xABCDEFu}) {
        for (const RECT& r : rects) {
            Surface s = makeSurface(37, 11);
            std::fill(s.px.begin(), s.px.end(), 0x111111u);
            fillRect(s, r, pixel);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    const bool in = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                    ASSERT_EQ(s.px[size_t(y) * s.w + x], in ? pixel : 0x111111u)
                        << x << "," << y << " of " << r.Left << "," << r.Top;
                }
        }
    }
}

TEST(Display, TheFrameFlipHandsItsPixelsToTheFrontSurface) {
    auto g = display(40, 20);
    fillRect(g->render.backbuffer, RECT{0, 0, 40, 20}, 0x102030);
    fillRect(g->render.backbuffer, RECT{5, 5, 9, 9}, 0xFFFFFF);
    const std::vector<uint32_t> frame = g->render.backbuffer.px;
    flipFrame(*g);
    EXPECT_TRUE(g->render.frontsurface.px == frame);
    EXPECT_EQ(g->render.backbuffer.px.size(), frame.size());
    // A view smaller than the back buffer: the part outside it stays, so the frame is copied.
    g->world.viewwidth = 30;
    fillRect(g->render.backbuffer, RECT{0, 0, 40, 20}, 0x405060);
    flipFrame(*g);
    EXPECT_EQ(g->render.frontsurface.px[0], 0x405060u);
    EXPECT_EQ(g->render.backbuffer.px[0], 0x405060u);
}
