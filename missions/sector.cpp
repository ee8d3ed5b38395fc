// Sector maps: the scenery pictures and object descriptions of a sector folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/geometry.h"
#include "core/paths.h"
#include "core/textnumbers.h"
#include "core/readfile.h"
#include "missions/missions.h"
#include "render/pictures.h"

namespace korvat {
namespace {

// True for a picture file (".bmp", any case).
bool isBitmap(const std::string& name) {
    // For a shorter name, size() - 4 would wrap round and substr would throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The unsigned char parameter keeps tolower defined for file names with bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".bmp";
}

// The description keys in the order in which they are tried.
constexpr std::array<std::string_view, 8> kObjectKeys = {
    "x = ", "y = ", "z = ", "Type = ", "layer = ", "filename = ", "fbx = ", "fby = ",
};

}  // namespace

// Returns bare file names without the folder: the bitmaps with `pictures`, everything else without
// it. Subfolders are not entered.
std::vector<std::string> listFolderFiles(const Game& g, std::string_view folder, bool pictures) {
    std::vector<std::string> names;
    const std::filesystem::path dir = gameFile(g, folder);
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    // The error_code form of the iterator turns a missing or unreadable folder into the game's own
    // path error, naming the folder as the caller wrote it.
    if (ec) raiseError(kErrPathNotFound, std::string(folder));
    for (const auto& e : it) {
        if (!e.is_regular_file(ec)) continue;
        std::string name = e.path().filename().string();
        if (isBitmap(name) == pictures) names.push_back(std::move(name));
    }
    // The directory gives its entries in no fixed order. Sorting makes it repeatable, and
    // loadSectorObjects uses the position in this list as the object's index. The comparison is by
    // bytes, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

void clearobjsur(Game& g) {
    // The pictures go; the entries and their names stay.
    for (Surface& s : g.render.pt.objpics) s = Surface{};
}

void loadSectorPictures(Game& g, std::string_view folder) {
    std::string base(folder);
    // Makes sure that base + name is a path: "objs" becomes "objs\", while a folder already ending
    // in either slash stays as it is.
    if (base.empty() || (base.back() != '\\' && base.back() != '/')) base += '\\';
    for (const std::string& name : listFolderFiles(g, base, true)) {
        loadobjsur(g, base + name);
        if (g.world.mo != kModeGame) drawstatus(g);
    }
}

// Takes the next line of objfiletext and sets at most one field of entry i. matchKeyword leaves
// its result in scriptarg, where "fc" counts as no match; the first key that matches ends the
// search, so a line without a known key changes nothing.
void readObjectLine(Game& g, int i) {
    MissionState& m = g.missions;
    if (m.objfilepos >= m.objfiletext.size()) return;
    std::string line;
    {
        size_t end = m.objfiletext.find('\n', m.objfilepos);
        if (end == std::string::npos) end = m.objfiletext.size();
        size_t stop = end;
        // The test against objfilepos keeps an empty line from looking at the character before it.
        // For "x = 5\r\n" at position 0, end is 6, stop is 5 and the next line starts at 7.
        if (stop > m.objfilepos && m.objfiletext[stop - 1] == '\r') --stop;
        line.assign(m.objfiletext, m.objfilepos, stop - m.objfilepos);
        // A last line without a newline moves the position to the end of the text, which stops the
        // loop in readObjectFile.
        m.objfilepos = end < m.objfiletext.size() ? end + 1 : end;
    }
    sectorobj& o = at(m.sectorobjs, i);
    for (size_t k = 0; k < kObjectKeys.size(); ++k) {
        matchKeyword(g, kObjectKeys[k], line);
        if (m.scriptarg == "fc") continue;
        const std::string& a = m.scriptarg;
        switch (k) {
        case 0: o.x = Long(scriptNumber(a)); break;
        case 1: o.y = Long(scriptNumber(a)); break;
        case 2: o.z = Long(scriptNumber(a)); break;
        case 3: o.objtype = Integer(scriptNumber(a)); break;
        case 4: o.layer = Integer(scriptNumber(a)); break;
        case 5: {
            // The picture must already be loaded: it is found by its full name.
            const auto& names = g.render.pt.objpicnames;
            // With equal names the first one wins; a name that is not found leaves picindex as it
            // was.
            for (size_t j = 0; j < names.size(); ++j) {
                if (names[j] == a) {
                    o.picindex = Integer(static_cast<int64_t>(j));
                    break;
                }
            }
            break;
        }
        case 6: o.fbx = Long(scriptNumber(a)); break;
        case 7: o.fby = Long(scriptNumber(a)); break;
        }
        return;
    }
}

// Reads one description file into the shared objfiletext and applies it line by line to
// sectorobjs[i]. That entry must already exist.
void readObjectFile(Game& g, std::string_view path, int i) {
    MissionState& m = g.missions;
    std::string text;
    guardProc([&] { text = readWholeFile(gameFile(g, path), kMaxTextFile); },
              [&](const GameError& e) {
                  // A missing file is reported under the path the caller gave; other errors are
                  // written out with their detail first and then raised again.
                  if (e.number() == kErrFileNotFound) raiseError(kErrFileNotFound, std::string(path));
                  WriteLn(g, "Beschreibung " + std::string(path) + " abgelehnt: " + e.detail());
                  raiseError(e.number(), e.detail());
              });
    // Replaced only after the read has succeeded. The position must go back to 0, since the file
    // before left it at the end of its own text.
    m.objfiletext = std::move(text);
    m.objfilepos = 0;
    g.world.scriptrun = kTrue;
    // An empty file passes through here once without effect, and its entry still becomes active
    // below.
    do {
        readObjectLine(g, i);
    } while (m.objfilepos < m.objfiletext.size());
    // Comes last, so an error raised by one of the lines leaves this step undone.
    at(m.sectorobjs, i).active = kTrue;
}

void loadSectorObjects(Game& g, std::string_view folder) {
    std::string base(folder);
    if (base.empty() || (base.back() != '\\' && base.back() != '/')) base += '\\';
    const std::vector<std::string> names = listFolderFiles(g, base, false);
    // One entry more than there are files, so the list is not empty even for an empty folder. With
    // 3 files, entries 0 to 2 are filled and entry 3 keeps its defaults.
    g.missions.sectorobjs.assign(names.size() + 1, sectorobj{});
    // A bad number ends the reading of this sector's descriptions.
    for (size_t i = 0; i < names.size(); ++i) readObjectFile(g, base + names[i], int(i));
}

void jumptogal(Game& g, std::string_view folder) {
    World& w = g.world;
    const bool safe = gamePathIsSafe(folder);
    g.missions.sector = std::string(folder);
    if (!safe)
        WriteLn(g, "Pfad ausserhalb des Programmordners abgelehnt: " + std::string(folder));
    guard([&] {
        clearobjsur(g);
        g.render.pt.objpiccount = 0;
    });
    // Each loading step gets its own handler, so the error line is written for the step that
    // failed.
    auto logged = [&](const char* proc, auto&& step) {
        guardProc(step, [&](const GameError& e) {
            WriteLn(g, procedureErrorLine(proc, e, " " + std::string(folder)));
        });
    };
    if (safe) logged("jumptogal", [&] { loadSectorPictures(g, folder); });
    logged("jumptogal", [&] { loadSectorPictures(g, "\\objs\\"); });
    if (safe) logged("jumptogal", [&] { loadSectorObjects(g, folder); });
    guard([&] { at(w.shipctl, w.owni).warp = kTrue; });
    guard([&] {
        objrec& s = at(w.ships, w.owni);
        const dirstep& d = at(dirtab, s.heading);
        // Puts the ship ten direction steps behind the origin, seen along its heading: a dirstep
        // of (3, -2) gives (-30, 20). The factor is widened first, so the product is formed in 64
        // bits.
        s.x = -10 * int64_t(d.dx);
        s.y = -10 * int64_t(d.dy);
    });
}

}  // namespace korvat
