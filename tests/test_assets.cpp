// The generated program folder: ship sprites and their gun mounts, the asteroid, the class
// records, the data check, and loading every picture.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/shipfile.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "shell/shell.h"
#include "input/input.h"
#include "temp_folder.h"
#include "ui/ui.h"

using namespace korvat;
using korvat::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

const fs::path kData = korvat::testing::generatedData();

bool keyedAway(uint32_t px) {
    return ((px >> 16) & 0xFF) <= 10 && ((px >> 8) & 0xFF) <= 10 && (px & 0xFF) <= 10;
}

std::vector<char> bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class GeneratedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kData / "ships" / "own1" / "so.spo"))
            GTEST_SKIP() << "build the program folder first (target korvat-data)";
    }
};

// Every gun mount of every ship type and heading lies on a drawn (not keyed) pixel of that
// heading's frame, so shots leave the drawn barrels.
TEST_F(GeneratedFolder, MountPointsLieOnTheDrawnShip) {
    for (size_t t = 0; t <= 10; ++t) {
        const std::string dir = std::string("ships") + shipfolders[t];
        Surface s = loadBitmapSurface(kData / "ships" / std::string(shipfolders[t]).substr(1) / "sprite.bmp");
        ASSERT_EQ(s.w, 6000) << dir;
        ASSERT_EQ(s.h, 100) << dir;
        classrec c{};
        readShipfile(kData / "ships" / std::string(shipfolders[t]).substr(1) / "so.spo", c);
        for (int h = 1; h <= 60; ++h) {
            const mountentry* tables[2] = {&c.mounttable1[static_cast<size_t>(h)], &c.mounttable2[static_cast<size_t>(h)]};
            for (const mountentry* m : tables) {
                for (auto [x, y] : {std::pair<long, long>{m->ax, m->ay}, std::pair<long, long>{m->bx, m->by}}) {
                    ASSERT_TRUE(x >= 0 && x < 100 && y >= 0 && y < 100) << dir << " heading " << h;
                    uint32_t px = s.px[static_cast<size_t>(y) * s.w + static_cast<size_t>((h - 1) * 100 + x)];
                    EXPECT_FALSE(keyedAway(px)) << dir << " heading " << h << " mount at " << x << "," << y;
                }
            }
        }
    }
}

// The guns point the way the ship flies: heading 1 faces up, 16 right, 31 down, 46 left, so the
// mounts lie on that side of the sprite's centre.
TEST_F(GeneratedFolder, MountsTurnWithTheHeading) {
    classrec c{};
    readShipfile(kData / "ships" / "own1" / "so.spo", c);
    struct Case {
        int heading;
        int dx, dy;  // the side the guns lie on
    } cases[] = {{1, 0, -1}, {16, 1, 0}, {31, 0, 1}, {46, -1, 0}};
    for (const Case& k : cases) {
        const auto& m = c.mounttable1[static_cast<size_t>(k.heading)];
        double mx = (m.ax + m.bx) / 2.0 - 50, my = (m.ay + m.by) / 2.0 - 50;
        EXPECT_GT(mx * k.dx + my * k.dy, 10) << "heading " << k.heading;
    }
}

// The asteroid's non-black pixels are exactly the rock: a black border all round, and every
// pixel either exactly black or clearly above the key.
TEST_F(GeneratedFolder, AsteroidIsSolidExactlyWhereDrawn) {
    Surface s = loadBitmapSurface(kData / "ast.bmp");
    ASSERT_EQ(s.w, 200);
    ASSERT_EQ(s.h, 200);
    size_t rock = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t px = s.px[static_cast<size_t>(y) * 200 + x];
            if (x < 3 || y < 3 || x > 196 || y > 196) {
                EXPECT_EQ(px, 0u) << x << "," << y;
            }
            if (px != 0) {
                EXPECT_FALSE(keyedAway(px)) << x << "," << y;
                ++rock;
            }
        }
    EXPECT_GT(rock, 200u * 200u / 3);
}

// A class record read and written back gives the same 1983 bytes.
TEST_F(GeneratedFolder, ClassRecordsReadAndWriteBackUnchanged) {
    const TempFolder tmp;
    for (size_t t = 0; t <= 10; ++t) {
        const fs::path f = kData / "ships" / std::string(shipfolders[t]).substr(1) / "so.spo";
        ASSERT_EQ(fs::file_size(f), kClassrecSize);
        classrec c{};
        readShipfile(f, c);
        writeShipfile(tmp / "so.spo", c);
        EXPECT_EQ(bytes(f), bytes(tmp / "so.spo")) << shipfolders[t];
        EXPECT_GT(c.classshield, 0);
        EXPECT_GT(c.classhull, 0);
        EXPECT_GT(c.mass, 0);
    }
}

// The data check passes on the generated folder and finds a damaged copy's faults.
TEST_F(GeneratedFolder, DataCheckPassesAndFindsFaults) {
    auto g = std::make_unique<Game>();
    g->files.root = kData;
    EXPECT_EQ(checkData(*g), 0);

    const TempFolder tmp(TempFolder::GeneratedData);
    g->files.root = tmp;
    ASSERT_EQ(checkData(*g), 0);
    fs::resize_file(tmp / "ships" / "t20" / "so.spo", 1982);          // short class record
    fs::resize_file(tmp / "saves" / "movie" / "q.dat", 74 * 50);      // short record file
    fs::remove(tmp / "stargate.bmp");                                  // missing picture
    fs::resize_file(tmp / "sounds" / "peng4.wav", 44 + 800);          // too short to start at 1000
    std::ofstream(tmp / "objs" / "thetest" / "09kaputt.txt") << "z = eins\r\nfilename = \\objs\\nix.bmp\r\n";
    EXPECT_EQ(checkData(*g), 6);
}

// The same generator run writes the same bytes: a fresh run of the ship pictures equals the
// build's folder.
TEST_F(GeneratedFolder, GeneratorIsDeterministic) {
    const fs::path gen = fs::path(KORVAT_BUILD_DIR) / "tools" / "assetgen" / "korvat-assets";
    if (!fs::exists(gen)) GTEST_SKIP() << "no generator built";
    const TempFolder tmp;
    std::string cmd = "\"" + gen.string() + "\" --only sounds --out \"" + tmp.path().string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (auto& e : fs::recursive_directory_iterator(tmp))
        if (e.is_regular_file()) {
            EXPECT_EQ(bytes(e.path()), bytes(kData / fs::relative(e.path(), tmp))) << e.path();
        }
}

// Loading every picture at start-up fills the tables, the class records and the progress bar.
TEST_F(GeneratedFolder, LoadGraphicsFillsEveryTable) {
    auto g = std::make_unique<Game>();
    g->files.root = kData;
    g->world.SWidth = 800;
    g->world.SHeight = 600;
    g->world.viewwidth = 800;
    g->world.viewheight = 600;
    ASSERT_TRUE(DDinit(*g));
    loadgraphics(*g);
    const PictureTables& pt = g->render.pt;
    for (size_t i = 0; i < picnames.size(); ++i)
        if (picnames[i][0]) {
            EXPECT_GT(pt.picrects[i].Right, 1) << picnames[i];
        }
    EXPECT_EQ(pt.picrects[kPicStarGate].Right, 18 * 150);  // the star gate
    EXPECT_EQ(pt.firepics[3].w, 10 * 20);        // the light strip
    EXPECT_EQ(pt.weaponrects[4].Right, 44 * 60);
    for (int t = 0; t <= 10; ++t) {
        EXPECT_EQ(pt.spriterects[static_cast<size_t>(t)].Right, 6000) << t;
        EXPECT_EQ(pt.extrarects[static_cast<size_t>(t)].Bottom, 50) << t;
        EXPECT_GT(g->world.shipclasses[static_cast<size_t>(t)].classhull, 0) << t;
        EXPECT_EQ(g->world.shipclasses[static_cast<size_t>(t)].unused2, 0) << t;
    }
    EXPECT_EQ(pt.titlepic.w, 1024);
    EXPECT_EQ(pt.titleclean.h, 768);
    // 800 wide: the bar starts at 241; one dot per picture, weapon picture, ship (two each)
    // and the final step.
    int steps = 0;
    for (const char* n : picnames) steps += n[0] ? 1 : 0;
    for (const char* n : weaponpicnames) steps += n[0] ? 1 : 0;
    EXPECT_EQ(pt.loadbarx, 241 + 3 * (steps + 2 * 11 + 1));
    EXPECT_EQ(g->world.detail, 0);  // the blend test worked
}

}  // namespace

// A sector picture that is missing logs its lines, stays a blank picture, keeps its name, and
// the next picture still loads.
TEST(SectorPictures, MissingPictureLeavesABlankEntry) {
    const TempFolder tmp;
    fs::create_directories(tmp / "objs");
    {  // a 2 x 1 bitmap
        const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                     1,   0,   0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0b, 0, 0,
                                     0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
        std::ofstream(tmp / "objs" / "a.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    }
    auto g = std::make_unique<Game>();
    g->files.root = tmp;
    g->log.open(tmp / "log.log");
    EXPECT_EQ(loadobjsur(*g, "\\objs\\fehlt.bmp"), 0);
    EXPECT_EQ(loadobjsur(*g, "\\objs\\a.bmp"), 0);
    g->log.close();
    const PictureTables& pt = g->render.pt;
    ASSERT_EQ(pt.objpiccount, 2);
    ASSERT_EQ(pt.objpics.size(), 3u);
    EXPECT_EQ(pt.objpicnames[1], "\\objs\\fehlt.bmp");
    EXPECT_EQ(pt.objrects[1].Right, 1);
    EXPECT_EQ(pt.objrects[1].Bottom, 1);
    EXPECT_EQ(pt.objpicnames[2], "\\objs\\a.bmp");
    EXPECT_EQ(pt.objrects[2].Right, 2);
    std::ifstream f(tmp / "log.log");
    std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("lade : \\objs\\fehlt.bmp\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Datei existiert nicht :\\objs\\fehlt.bmp\n"), std::string::npos) << log;
}

// The controls page fits a 1024 x 768 screen: its picture and frame end inside it, and every
// key label, written in the page's caption font, ends inside the picture's frame.
TEST_F(GeneratedFolder, ControlsPageFitsTheScreen) {
    auto g = std::make_unique<Game>();
    g->files.root = kData;
    ASSERT_TRUE(DDinit(*g));
    loadgraphics(*g);
    initkeylayout(*g);
    buildWidgets(*g);
    showControllerPage(*g);
    const Surface& pic = g->render.pt.pics[kPicControls];
    const widget& a = g->ui.controlleranchor;
    ASSERT_GT(pic.w, 1);
    EXPECT_GE(a.tx, 0);
    EXPECT_LE(a.tx + pic.w, 1024);
    EXPECT_LE(a.ty + pic.h, 768);
    Surface& bb = g->render.backbuffer;
    setFont(bb, "Arial", captionSize(*g) * 0.8, true);
    for (const widget& k : g->ui.keylabels) {
        int tw = 0, th = 0;
        textSize(*g, bb, k.caption, tw, th);
        EXPECT_GT(tw, 0) << k.caption;
        EXPECT_LE(k.tx + tw, a.tx + pic.w - 6) << k.caption;
        EXPECT_LE(k.ty + th, a.ty + pic.h - 6) << k.caption;
    }
}
