// The data check (--check-data): loads and checks everything the game reads from the program
// folder and prints each fault with its file.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/shipfile.h"
#include "core/texts.h"
#include "core/readfile.h"
#include "missions/missions.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "shell/shell.h"

namespace korvat {
namespace {

namespace fs = std::filesystem;

struct Checker {
    Game& g;
    int faults = 0;

    void fault(const std::string& file, const std::string& what) {
        std::printf("%s: %s\n", file.c_str(), what.c_str());
        ++faults;
    }

    fs::path file(const std::string& gamePath) { return gameFile(g, gamePath); }

    // A picture exists, reads as a bitmap and holds the frames its users draw.
    void picture(const PictureNeed& need) {
        const std::string name = need.file;
        Surface s;
        try {
            s = loadBitmapSurface(file(name));
        } catch (const GameError& e) {
            fault(name, std::string("cannot be loaded (") + e.description() + ")");
            return;
        }
        int fw = need.framewidth > 0 ? need.framewidth : s.w;
        if (s.w < fw * need.frames)
            fault(name, std::to_string(s.w) + " pixels wide, needs " + std::to_string(need.frames) +
                            " frames of " + std::to_string(fw));
        if (s.h < need.minheight)
            fault(name, std::to_string(s.h) + " pixels high, needs at least " + std::to_string(need.minheight));
    }

    // A file of fixed-length records has exactly `records` records (or a whole number of them
    // between lo and hi when records is 0).
    void recordFile(const std::string& name, size_t reclen, size_t lo, size_t hi) {
        std::error_code ec;
        fs::path p = file(name);
        if (!fs::is_regular_file(p, ec)) {
            fault(name, "missing");
            return;
        }
        size_t n = static_cast<size_t>(fs::file_size(p, ec));
        if (n % reclen != 0 || n / reclen < lo || n / reclen > hi)
            fault(name, std::to_string(n) + " bytes, needs " +
                            (lo == hi ? std::to_string(lo * reclen) : "a whole number of " + std::to_string(reclen) + "-byte records, " + std::to_string(lo) + " to " + std::to_string(hi)));
    }

    // The factors of a ship class that divide the damage, the drag and the spin damping are
    // above 0 (a 0 makes every such step fail, the ship then takes no damage or keeps drifting).
    void shipClass(const std::string& name) {
        classrec c{};
        try {
            readShipfile(file(name), c);
        } catch (const GameError& e) {
            fault(name, std::string("cannot be read (") + e.description() + ")");
            return;
        }
        const std::pair<const char*, int64_t> factors[] = {
            {"Schilde", c.classshield}, {"Panzerung", c.classhull}, {"Masse", c.mass}};
        for (const auto& [what, v] : factors)
            if (v <= 0) fault(name, std::string(what) + " = " + std::to_string(v) + ", needs more than 0");
    }

    // A sound in the one format of the game's voices: PCM, 2 channels, 22050 Hz, 16 bit.
    void sound(const std::string& name, size_t minData) {
        std::string bytes;
        try {
            bytes = readWholeFile(file(name), kMaxSoundFile);
        } catch (const GameError& e) {
            fault(name, e.number() == kErrFileNotFound ? std::string("missing") : e.detail());
            return;
        }
        const std::vector<uint8_t> b(bytes.begin(), bytes.end());
        auto u16 = [&](size_t o) { return static_cast<unsigned>(b[o] | (b[o + 1] << 8)); };
        auto u32 = [&](size_t o) { return static_cast<size_t>(u16(o) | (u16(o + 2) << 16)); };
        if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
            std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
            fault(name, "not a WAV file");
            return;
        }
        bool fmtOk = false;
        size_t data = 0;
        for (size_t o = 12; o + 8 <= b.size();) {
            std::string id(b.begin() + static_cast<long>(o), b.begin() + static_cast<long>(o) + 4);
            size_t len = u32(o + 4);
            if (id == "fmt " && o + 24 <= b.size()) {
                fmtOk = u16(o + 8) == 1 && u16(o + 10) == 2 && u32(o + 12) == 22050 && u16(o + 20) == 4 &&
                        u16(o + 22) == 16;
                if (!fmtOk) fault(name, "not PCM, 2 channels, 22050 Hz, 16 bit");
            } else if (id == "data") {
                data = std::min(len, b.size() - o - 8);
            }
            o += 8 + len + (len & 1);
        }
        if (!fmtOk) return;
        if (data < minData) fault(name, "holds " + std::to_string(data) + " bytes of sound, needs more than " + std::to_string(minData));
    }

    // One object description: every line it uses parses, and its picture is one the sector
    // loads (the sector folder's or a common one of "\objs\").
    void description(const std::string& name, const std::set<std::string>& pictures) {
        std::string text;
        try {
            text = readWholeFile(file(name), kMaxTextFile);
        } catch (const GameError& e) {
            fault(name, e.detail());
            return;
        }
        static const char* keys[] = {"x = ", "y = ", "z = ", "Type = ", "layer = ", "filename = ", "fbx = ", "fby = "};
        bool hasPicture = false, hasZ = false;
        size_t pos = 0;
        int lineNo = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? text.size() : end + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            for (const char* k : keys) {
                std::string key = k;
                if (line.compare(0, key.size(), key) != 0) continue;
                std::string v = line.substr(key.size());
                if (key == "filename = ") {
                    hasPicture = true;
                    if (!pictures.count(v)) fault(name, "line " + std::to_string(lineNo) + ": picture " + v + " is not loaded with this sector");
                } else {
                    char* e = nullptr;
                    double d = std::strtod(v.c_str(), &e);
                    if (v.empty() || (e && *e != '\0') || d < -2147483648.0 || d > 2147483647.0)
                        fault(name, "line " + std::to_string(lineNo) + ": " + v + " is not a number");
                    if (key == "z = ") {
                        hasZ = true;
                        if (d == 0 && e && *e == '\0' && !v.empty()) fault(name, "line " + std::to_string(lineNo) + ": z = 0 is never drawn");
                    }
                }
                break;
            }
        }
        if (!hasPicture) fault(name, "names no picture");
        if (!hasZ) fault(name, "has no \"z = \" (the object is never drawn)");
    }

    // The bitmaps of one folder, as game paths.
    std::set<std::string> bitmaps(const std::string& folder) {
        std::set<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(file(folder), ec))
            if (e.is_regular_file(ec) && e.path().extension() == ".bmp") out.insert(folder + e.path().filename().string());
        return out;
    }

    void run() {
        for (const auto& need : pictureNeeds) picture(need);
        for (size_t t = 0; t < shipfolders.size(); ++t) {
            if (shipfolders[t][0] == '\0') continue;
            std::string dir = std::string("\\ships") + shipfolders[t];
            picture({(dir + "\\sprite.bmp").c_str(), 100, 60, 100});
            picture({(dir + "\\extra.bmp").c_str(), 50, 30, 50});
            recordFile(dir + "\\so.spo", kClassrecSize, 1, 1);
            shipClass(dir + "\\so.spo");
        }
        const char* sounds[] = {"\\music\\bass.wav",   "\\music\\allfx.wav",   "\\sounds\\piep.wav",
                                "\\sounds\\peng5.wav", "\\sounds\\hit.wav",    "\\sounds\\phaser.wav",
                                "\\sounds\\ex.wav",    "\\sounds\\lig.wav",    "\\sounds\\peng3.wav",
                                "\\sounds\\sel.wav",   "\\sounds\\sirene.wav"};
        for (const char* s : sounds) sound(s, 0);
        sound("\\sounds\\peng4.wav", 1000);  // played from byte 1000 on
        // Save folders: every folder with records has all four at their full length.
        std::error_code ec;
        std::vector<std::string> saves;
        for (auto& e : fs::directory_iterator(file("\\saves"), ec))
            if (e.is_directory(ec) && e.path().filename().string().rfind(".~", 0) != 0)
                saves.push_back(e.path().filename().string());
        std::sort(saves.begin(), saves.end());
        if (ec || saves.empty()) fault("\\saves\\", "no save folders");
        // The temporary copies of a save that was interrupted (the game's next start puts them
        // right): the game behind them is not on the load page until then.
        for (auto& e : fs::directory_iterator(file("\\saves"), ec))
            if (e.path().filename().string().rfind(".~", 0) == 0)
                fault("\\saves\\" + e.path().filename().string(),
                      "left by an interrupted save (the next start of the game finishes or rolls it back)");
        for (const auto& s : saves) {
            std::string dir = "\\saves\\" + s + "\\";
            bool any = false;
            for (const char* f : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat"})
                any = any || fs::exists(file(dir + f), ec);
            if (!any && fs::exists(file(dir + "score.sco"), ec)) continue;  // a campaign's highscores only
            recordFile(dir + "ships.dat", kObjrecSize, 1, kShips);
            recordFile(dir + "bigast.dat", kObjrecSize, kShips, kShips);
            recordFile(dir + "shoot2.dat", kPartrecSize, kShots, kShots);
            recordFile(dir + "q.dat", kPartrecSize, kRockets, kRockets);
        }
        if (!fs::is_directory(file("\\saves\\movie"), ec)) fault("\\saves\\movie\\", "missing (the demonstration game)");
        else if (!fs::exists(file("\\saves\\movie\\ini.korvats"), ec)) fault("\\saves\\movie\\ini.korvats", "missing");
        // Sectors: every description parses and names a picture the sector loads.
        std::set<std::string> common = bitmaps("\\objs\\");
        std::vector<std::string> sectors;
        for (auto& e : fs::directory_iterator(file("\\objs"), ec))
            if (e.is_directory(ec)) sectors.push_back(e.path().filename().string());
        std::sort(sectors.begin(), sectors.end());
        for (const char* must : {"thetest", "alienwelt"})
            if (std::find(sectors.begin(), sectors.end(), must) == sectors.end())
                fault(std::string("\\objs\\") + must + "\\", "missing (a start-up sector)");
        for (const auto& s : sectors) {
            std::string dir = "\\objs\\" + s + "\\";
            std::set<std::string> pics = bitmaps(dir);
            pics.insert(common.begin(), common.end());
            std::vector<std::string> descs;
            for (auto& e : fs::directory_iterator(file(dir), ec))
                if (e.is_regular_file(ec) && e.path().extension() != ".bmp") descs.push_back(e.path().filename().string());
            std::sort(descs.begin(), descs.end());
            for (const auto& d : descs) description(dir + d, pics);
        }
    }
};

}  // namespace

std::vector<std::string> missingData(Game& g) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(g.files.root, ec)) {
        out.push_back(g.files.root.string() + tr(": der Programmordner fehlt"));
        return out;
    }
    auto path = [&](const std::string& gamePath) {
        fs::path p;
        guard([&] { p = gameFile(g, gamePath); });
        return p;
    };
    // A file that is there and holds at least `least` bytes (exactly `exact` when given).
    size_t asked = 0;
    auto need = [&](const std::string& gamePath, uintmax_t least, uintmax_t exact = 0) {
        ++asked;
        const fs::path p = path(gamePath);
        std::error_code e2;
        if (p.empty() || !fs::is_regular_file(p, e2)) {
            out.push_back(gamePath + tr(": fehlt"));
            return;
        }
        const uintmax_t n = fs::file_size(p, e2);
        if (e2 || n < least || (exact != 0 && n != exact))
            out.push_back(gamePath + ": " + std::to_string(n) + tr(" Bytes, besch\xe4" "digt"));
    };
    constexpr uintmax_t kBitmapHeader = 54;
    for (const auto& p : pictureNeeds) need(p.file, kBitmapHeader + 1);
    for (const char* folder : shipfolders) {
        if (folder[0] == '\0') continue;
        const std::string dir = std::string("\\ships") + folder;
        need(dir + "\\sprite.bmp", kBitmapHeader + 1);
        need(dir + "\\extra.bmp", kBitmapHeader + 1);
        need(dir + "\\so.spo", kClassrecSize, kClassrecSize);
    }
    need("\\saves\\movie\\ini.korvats", 1);
    for (const char* sector : {"\\objs\\thetest", "\\objs\\alienwelt"}) {
        std::error_code e2;
        const fs::path p = path(sector);
        ++asked;
        if (p.empty() || !fs::is_directory(p, e2)) out.push_back(std::string(sector) + tr(": fehlt"));
    }
    // Nothing of it there: the folder is not the game's.
    if (out.size() == asked) return {g.files.root.string() + tr(": enth\xe4lt keine Spieldaten")};
    return out;
}

// The English catalog of the content against the content's texts: a text without an entry shows
// in German, an entry whose German text is gone is dead weight. Both are named; neither is a
// fault (a campaign without a catalog plays in its own language).
static void checkContentCatalog(Game& g) {
    const std::string path = contentCatalogPath(Language::English);
    Catalog en;
    std::string why;
    fs::path file;
    if (!guard([&] { file = gameFile(g, path); }) || !en.load(file, &why)) {
        std::printf("%s: %s (die Inhalte bleiben deutsch)\n", path.c_str(), why.c_str());
        return;
    }
    const std::vector<std::string> texts = contentTexts(g);
    for (const std::string& t : texts)
        if (!en.find(t)) std::printf("%s: ohne englischen Eintrag: \"%s\"\n", path.c_str(), cp1252ToUtf8(t).c_str());
    std::vector<std::string> dead;
    en.eachGerman([&](std::string_view de) {
        if (std::find(texts.begin(), texts.end(), de) == texts.end()) dead.emplace_back(de);
    });
    std::sort(dead.begin(), dead.end());
    for (const std::string& t : dead)
        std::printf("%s: Eintrag ohne deutschen Text: \"%s\"\n", path.c_str(), cp1252ToUtf8(t).c_str());
}

int checkData(Game& g) {
    Checker c{g};
    c.run();
    c.faults += checkScripts(g);
    checkContentCatalog(g);
    if (c.faults == 0) std::printf("Daten in Ordnung: %s\n", g.files.root.string().c_str());
    return c.faults;
}

}  // namespace korvat
