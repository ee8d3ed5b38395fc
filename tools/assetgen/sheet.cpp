// The contact sheet: every picture of the program folder on one bitmap, ships at twelve
// headings with their mount points marked, long strips wrapped into rows.
#include <algorithm>
#include <fstream>

#include "assetgen.h"

namespace assetgen {
namespace {

// Gathers the bitmaps under a folder and paints them, labelled, onto one sheet. contactSheet works
// in three passes whose order matters: it loads the pictures into tiles, gives each tile a place,
// then paints, because the sheet's height is known only once the last tile is placed. Ship strips
// are read together with the so.spo record beside them, so the stored mounts appear on top of the
// drawn barrels.
constexpr int kSheetW = 1240;
const Col kBack = rgb(28, 34, 48);

struct Tile {
    std::string label;
    Img img;
};

void label(Img& sheet, int x, int y, const std::string& text) {
    Mask m = textMask(text, 12, false);
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i) {
            float a = m.at(i, j);
            if (a > 0 && sheet.inside(x + i, y + j)) sheet.at(x + i, y + j) = mix(sheet.at(x + i, y + j), rgb(230, 230, 160), a);
        }
}

// Black shows as the sheet's background, as the game keys it (ship frames).
Img keyedOnBack(const Img& src) {
    Img o(src.w, src.h);
    // keyedAway is also the test of the mount search in shipStrip, so what turns to background
    // here is what that search passes over.
    for (size_t i = 0; i < src.p.size(); ++i) o.p[i] = keyedAway(src.p[i]) ? kBack : src.p[i];
    return o;
}

// A thin frame around a picture so its extent shows on the black sheet.
void outline(Img& sheet, int x, int y, int w, int h) {
    for (int i = -1; i <= w; ++i) {
        if (sheet.inside(x + i, y - 1)) sheet.at(x + i, y - 1) = rgb(50, 60, 80);
        if (sheet.inside(x + i, y + h)) sheet.at(x + i, y + h) = rgb(50, 60, 80);
    }
    for (int j = -1; j <= h; ++j) {
        if (sheet.inside(x - 1, y + j)) sheet.at(x - 1, y + j) = rgb(50, 60, 80);
        if (sheet.inside(x + w, y + j)) sheet.at(x + w, y + j) = rgb(50, 60, 80);
    }
}

Img halve(const Img& src) {
    // Integer division drops the last column or row of an odd size, which keeps 2 * x + 1 and 2 *
    // y + 1 inside the source.
    Img o(src.w / 2, src.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x)
            o.at(x, y) = (src.at(2 * x, 2 * y) + src.at(2 * x + 1, 2 * y) + src.at(2 * x, 2 * y + 1) +
                          src.at(2 * x + 1, 2 * y + 1)) *
                         0.25f;
    return o;
}

void mark(Img& img, int x, int y, Col c) {
    for (int d = -3; d <= 3; ++d) {
        // The centre pixel is left free (d != 0), so the picture still shows at the mount itself.
        if (img.inside(x + d, y) && d != 0) img.at(x + d, y) = c;
        if (img.inside(x, y + d) && d != 0) img.at(x, y + d) = c;
    }
}

}  // namespace

void contactSheet(const fs::path& root, const fs::path& out) {
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".bmp") files.push_back(e.path());
    // Directory order is unspecified; without the sort the tiles could change places between runs.
    std::sort(files.begin(), files.end());
    std::vector<Tile> tiles;
    for (const auto& f : files) {
        Img img;
        if (!readBmp(f, img)) continue;
        std::string rel = fs::relative(f, root).generic_string();
        if (f.filename() == "sprite.bmp") {
            // twelve headings with the mounts: A, B red; C, D blue
            std::ifstream sp(f.parent_path() / "so.spo", std::ios::binary);
            std::array<uint8_t, korvat::kClassrecSize> rec{};
            sp.read(reinterpret_cast<char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
            korvat::classrec cls{};
            korvat::unpackClassrec(rec.data(), cls);
            Img row(1200, 100);
            for (int k = 0; k < 12; ++k) {
                // Five headings of 6 degrees each make 30 degrees from frame to frame. Heading 56
                // reads columns 5500 to 5599, so the strip must be at least 5600 wide.
                int h = 1 + 5 * k;
                Img fr(100, 100);
                for (int y = 0; y < 100; ++y)
                    for (int x = 0; x < 100; ++x) fr.at(x, y) = img.at((h - 1) * 100 + x, y);
                fr = keyedOnBack(fr);
                const auto& m1 = cls.mounttable1[static_cast<size_t>(h)];
                const auto& m2 = cls.mounttable2[static_cast<size_t>(h)];
                // Blue goes first and red over it: the wreck's C and D equal its A and B, so there
                // only the red marks remain.
                mark(fr, m2.ax.v, m2.ay.v, rgb(80, 160, 255));
                mark(fr, m2.bx.v, m2.by.v, rgb(80, 160, 255));
                mark(fr, m1.ax.v, m1.ay.v, rgb(255, 40, 40));
                mark(fr, m1.bx.v, m1.by.v, rgb(255, 40, 40));
                row.blit(fr, k * 100, 0);
            }
            tiles.push_back({rel + "  (headings 1, 6, ... 56; mounts A B red, C D blue)", row});
            continue;
        }
        if (f.parent_path().filename() == "t4" && f.filename() != "Einzelbild 1.bmp") continue;
        while (img.w > kSheetW * 1.5 && img.h >= 500) img = halve(img);
        if (img.w > kSheetW - 20) {
            // wrap a long strip into rows of 1200 pixels
            int rows = (img.w + 1199) / 1200;
            Img wrapped(std::min(img.w, 1200), rows * (img.h + 4));
            for (auto& p : wrapped.p) p = Col{};
            for (int r = 0; r < rows; ++r)
                for (int y = 0; y < img.h; ++y)
                    for (int x = 0; x < 1200 && r * 1200 + x < img.w; ++x)
                        wrapped.at(x, r * (img.h + 4) + y) = img.at(r * 1200 + x, y);
            img = wrapped;
        }
        tiles.push_back({rel + "  " + std::to_string(img.w) + "x" + std::to_string(img.h), img});
    }
    // Shelf packing: tiles left to right, new row when full.
    int x = 10, y = 10, rowH = 0, H = 10;
    std::vector<std::array<int, 2>> pos;
    for (const auto& t : tiles) {
        // At least 160 wide to leave the label room. The 18 is the 16 pixels from the label's top
        // to the picture plus 2 below it.
        int w = std::max(t.img.w, 160), h = t.img.h + 18;
        // A tile is at most 1220 wide by now, and 10 + 1220 = 1230 just fits, so the first tile of
        // a row never overflows it.
        if (x + w > kSheetW - 10) {
            x = 10;
            y += rowH + 10;
            rowH = 0;
        }
        pos.push_back({x, y});
        x += w + 12;
        rowH = std::max(rowH, h);
        H = y + rowH + 10;
    }
    Img sheet(kSheetW, H);
    for (auto& p : sheet.p) p = Col{};
    for (size_t i = 0; i < tiles.size(); ++i) {
        label(sheet, pos[i][0], pos[i][1], tiles[i].label);
        sheet.blit(tiles[i].img, pos[i][0], pos[i][1] + 16);
        outline(sheet, pos[i][0], pos[i][1] + 16, tiles[i].img.w, tiles[i].img.h);
    }
    writeBmp(sheet, out);
    std::printf("contact sheet: %zu pictures, %dx%d, %s\n", tiles.size(), sheet.w, sheet.h, out.string().c_str());
}

}  // namespace assetgen
