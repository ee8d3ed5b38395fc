// The picture tables and their loading: all pictures at start-up with the progress dots of the
// loading screen, the ship types' pictures and classes, and the sector pictures.
#include <cmath>
#include <string>

#include "core/texts.h"
#include "context/game.h"
#include "core/log.h"
#include "core/shipfile.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "render/render.h"

namespace korvat {

// Fills the picture slots in g.render.pt from name arrays whose positions are the slot numbers, an
// empty name meaning that the slot is skipped. At start-up loadgraphics runs the whole sequence:
// shot pictures first, because one of them is the dot of the progress bar, then general, weapon
// and ship pictures, then the title. Each step lights dots through drawstatus, which needs that
// dot picture and the bar's start in loadbarx. After a language change only the general pictures
// with a localized version are loaded again, while sector pictures are appended to tables of their
// own.
const std::array<const char*, 51> picnames = {
    "\\crtl.bmp",     "\\miniast.bmp",  "\\f1.bmp",      "\\velocity.bmp", "\\astex2.bmp",
    "\\hg.bmp",       "\\op.bmp",       "\\shildb.bmp",  "\\shild2d.bmp",  "\\star.bmp",
    "\\ext.bmp",      "\\exn5.bmp",     "\\wave.bmp",    "\\cur.bmp",      "\\Logo.bmp",
    "\\st.bmp",       "\\stargate.bmp", "\\item.bmp",    "\\st2.bmp",      "\\upq.bmp",
    "\\rad.bmp",      "\\ships\\yourships.bmp", "\\stateo.bmp", "\\stateu.bmp", "\\stateof.bmp",
    "\\li1.bmp",      "\\li2.bmp",      "\\li3.bmp",     "\\lens.bmp",     "\\firepro.bmp",
    "\\firepro2.bmp", "\\hm.bmp",       "\\ng.bmp",      "\\weapons\\plasm.bmp", "\\w1re.bmp",
    "\\ast.bmp",      "\\crcard.bmp",   "",              "\\r1.bmp",       "\\sel.bmp",
    "\\stateuf.bmp",  "\\warp.bmp",     "",              "",               "",
    "",               "",               "",              "",               "",
    ""};

// Slot 3 also serves as the dot of the loading bar, so it must keep a picture that suits both
// uses.
const std::array<const char*, 21> firepicnames = {
    "\\firepro.bmp", "\\firepro.bmp", "\\firepro2.bmp", "\\firepro3.bmp", "\\firepro4.bmp",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

// Names are relative to \weapons. A file named for several slots, as \ip.bmp is for 0 to 2, is
// loaded once for each.
const std::array<const char*, 11> weaponpicnames = {"\\ip.bmp", "\\ip.bmp", "\\ip.bmp", "\\q.bmp",
                                                     "\\pl2g.bmp", "\\q.bmp", "\\q.bmp", "",
                                                     "", "", ""};

// The position is the ship class number: loadship uses it for the sprite, the extra picture and
// the class record alike, so reordering the folders renumbers the classes.
const std::array<const char*, 21> shipfolders = {
    "\\stdfire", "\\own1", "\\omega", "\\allbug1", "\\sc4", "\\smgreen2", "\\t20",
    "\\bgreen4", "\\uhk5", "\\qtrans", "\\scorpion", "", "", "", "", "", "", "", "", "", ""};

// Frame layouts as the game draws them.
const std::vector<PictureNeed> pictureNeeds = {
    {"\\crtl.bmp", 0, 1, 1},          {"\\miniast.bmp", 100, 5, 100},
    {"\\f1.bmp", 0, 1, 1},            {"\\velocity.bmp", 0, 1, 1},
    {"\\astex2.bmp", 50, 16, 50},     {"\\hg.bmp", 0, 1, 1},
    {"\\op.bmp", 0, 1, 1},            {"\\shildb.bmp", 120, 1, 100},
    {"\\shild2d.bmp", 0, 1, 1},       {"\\star.bmp", 1, 1, 100},
    {"\\ext.bmp", 0, 1, 1},           {"\\exn5.bmp", 150, 10, 100},
    {"\\wave.bmp", 0, 1, 1},          {"\\cur.bmp", 50, 1, 50},
    {"\\Logo.bmp", 0, 1, 1},          {"\\st.bmp", 30, 44, 20},
    {"\\stargate.bmp", 150, 18, 150}, {"\\item.bmp", 160, 3, 50},
    {"\\st2.bmp", 50, 44, 30},        {"\\upq.bmp", 50, 1, 30},
    {"\\rad.bmp", 200, 1, 100},       {"\\ships\\yourships.bmp", 50, 3, 50},
    {"\\stateo.bmp", 100, 20, 4},     {"\\stateu.bmp", 100, 20, 4},
    {"\\stateof.bmp", 100, 20, 4},    {"\\stateuf.bmp", 100, 20, 4},
    {"\\li1.bmp", 100, 1, 100},       {"\\li2.bmp", 100, 1, 100},
    {"\\li3.bmp", 100, 1, 100},       {"\\lens.bmp", 100, 1, 100},
    {"\\firepro.bmp", 20, 16, 20},    {"\\firepro2.bmp", 20, 11, 20},
    {"\\firepro3.bmp", 20, 10, 20},   {"\\firepro4.bmp", 30, 5, 30},
    {"\\hm.bmp", 0, 1, 1},            {"\\ng.bmp", 0, 1, 1},
    {"\\weapons\\plasm.bmp", 25, 60, 25}, {"\\w1re.bmp", 80, 1, 80},
    {"\\ast.bmp", 200, 1, 200},       {"\\crcard.bmp", 40, 44, 40},
    {"\\r1.bmp", 30, 60, 30},         {"\\sel.bmp", 100, 1, 100},
    {"\\warp.bmp", 60, 2, 30},        {"\\weapons\\ip.bmp", 60, 44, 60},
    {"\\weapons\\q.bmp", 60, 44, 60}, {"\\weapons\\pl2g.bmp", 60, 44, 60},
    {"\\extra.bmp", 50, 30, 50},      {"\\lsg.bmp", 0, 1, 1},
    {"\\logo2.bmp", 1024, 1, 768},    {"\\logo2b.bmp", 1024, 1, 768},
};

// Steps first and draws afterwards, so loadbarx is the position of the last lit dot. The dots
// differ from the unlit row in loadgraphics only by the argument 9 in place of 10.
void drawstatus(Game& g) {
    PictureTables& pt = g.render.pt;
    pt.loadbarx += 3;
    DDblendfront(g, pt.firepics[3], pt.firerects[3], pt.loadbarx, static_cast<double>(g.world.SHeight) - 100,
                 9, 20, true);
}

void loadship(Game& g, std::string_view folder, int i) {
    PictureTables& pt = g.render.pt;
    const std::string base = std::string("\\ships\\") + std::string(folder);
    DDcreatesurface(g, at(pt.shipsprites, i), base + "\\sprite.bmp", at(pt.spriterects, i), 0, true);
    drawstatus(g);
    DDcreatesurface(g, at(pt.shipextras, i), base + "\\extra.bmp", at(pt.extrarects, i), 0, false);
    classrec& c = at(g.world.shipclasses, i);
    try {
        readShipfile(gameFile(g, base + "\\so.spo"), c);
    } catch (const GameError& e) {
        // A ship class that cannot be read leaves its ships without values: named, not silent.
        WriteLn(g, "Schiffsklasse " + base + "\\so.spo nicht lesbar: " + std::to_string(e.number()) + " " +
                       e.description() + (e.detail().empty() ? "" : " (" + e.detail() + ")"));
        newmessage(g, tr("Schiffsklasse fehlt: ") + base + "\\so.spo", false);
        // Passing the error on skips the rest of the caller's work too: in loadgraphics the
        // remaining ships and the title pictures are then not loaded.
        throw;
    }
    // Cleared after the read, so that a value the read may have left there does not survive.
    c.unused2 = 0;
}

std::string localizedPicture(const Game& g, std::string_view name) {
    if (language() == Language::German || name.empty()) return std::string(name);
    const std::string local = std::string("\\locale\\") + languageCode(language()) + std::string(name);
    // With ec passed, a missing file or a file system error gives false instead of an exception,
    // and the plain name is used.
    std::error_code ec;
    bool there = false;
    guard([&] { there = std::filesystem::is_regular_file(gameFile(g, local), ec); });
    return there ? local : std::string(name);
}

void reloadLocalizedPictures(Game& g) {
    PictureTables& pt = g.render.pt;
    for (size_t i = 0; i < picnames.size(); ++i) {
        if (picnames[i][0] == '\0') continue;
        // Only the pictures that have a version in some language: the titles.
        std::error_code ec;
        // The English folder is tested whatever the current language is, because a switch back to
        // German must also reload the plain picture. A picture localized for another language is
        // therefore reloaded here only if an English version exists as well.
        bool local = false;
        guard([&] {
            local = std::filesystem::is_regular_file(gameFile(g, std::string("\\locale\\en") + picnames[i]), ec);
        });
        if (local) guard([&] { DDcreatesurface(g, pt.pics[i], localizedPicture(g, picnames[i]), pt.picrects[i], 0, false); });
    }
}

void loadgraphics(Game& g) {
    PictureTables& pt = g.render.pt;
    World& w = g.world;
    // One guard spans the whole sequence, so the first GameError ends the loading at that point
    // and is logged with the procedure's name.
    guardProc(
        [&] {
            setTextColor(g.render.frontsurface, 0xFFFFFF);
            drawText(g, g.render.frontsurface, 10, 10, "Korvat V.0.10");
            // No progress dots in this loop: drawstatus needs firepics[3], which is loaded here.
            for (size_t i = 0; i < firepicnames.size(); ++i) {
                if (firepicnames[i][0] == '\0') continue;
                DDcreatesurface(g, at(pt.firepics, static_cast<long long>(i)), firepicnames[i],
                                at(pt.firerects, static_cast<long long>(i)), 0, false);
            }
            // Halves round to the even number: a width of 1024 gives 353, and 1025 gives 353.5 and
            // so 354.
            pt.loadbarx = static_cast<int>(roundeven(static_cast<double>(w.SWidth) / 2 - 159));
            // Draws the unlit row without moving loadbarx. From 353 the dots stand at 356 to 671,
            // and the first drawstatus call lands exactly on the first of them.
            for (int i = 1; i <= 106; ++i)
                DDblendfront(g, pt.firepics[3], pt.firerects[3], pt.loadbarx + 3 * i,
                             static_cast<double>(w.SHeight) - 100, 10, 20, true);
            for (size_t i = 0; i < picnames.size(); ++i) {
                if (picnames[i][0] == '\0') continue;
                // Set before the load, so it names the picture in progress, without the language
                // folder. The ship loop below does not set it.
                w.lade = picnames[i];
                drawstatus(g);
                DDcreatesurface(g, pt.pics[i], localizedPicture(g, picnames[i]), pt.picrects[i], 0, false);
            }
            for (size_t i = 0; i < weaponpicnames.size(); ++i) {
                if (weaponpicnames[i][0] == '\0') continue;
                w.lade = weaponpicnames[i];
                drawstatus(g);
                DDcreatesurface(g, pt.weaponpics[i], std::string("\\weapons") + weaponpicnames[i],
                                pt.weaponrects[i], 0, false);
            }
            for (size_t i = 0; i < shipfolders.size(); ++i) {
                if (shipfolders[i][0] == '\0') continue;
                // Each ship lights two dots, one inside loadship after the sprite and one after
                // the class record.
                loadship(g, shipfolders[i], static_cast<int>(i));
                drawstatus(g);
            }
            // Must follow the ship loop, which has already filled slot 0 from the first ship's
            // folder; this general picture replaces it.
            DDcreatesurface(g, pt.shipextras[0], "\\extra.bmp", pt.extrarects[0], 0, true);
            // The same file is loaded twice because nextblend blackens rows of titlepic and later
            // restores them from titleclean, which has to stay unchanged.
            DDcreatesurface(g, pt.titleclean, "\\logo2.bmp", pt.titlecleanrect, 0, false);
            DDcreatesurface(g, pt.titlepic, "\\logo2.bmp", pt.titlesecondrect, 0, false);
            drawstatus(g);
            DDblendprobe(g, pt.pics[kPicFriendShips], pt.picrects[kPicFriendShips], 10, 10, 1, 50, false, true, false, 0, 0);
        },
        [&](const GameError& e) { WriteLn(g, procedureErrorLine("loadgraphics", e)); });
}

int loadobjsur(Game& g, std::string_view filename) {
    PictureTables& pt = g.render.pt;
    guardProc(
        [&] {
            // The raised count is the new picture's slot: from 0 it becomes 1, the tables are
            // resized to 2 and the picture goes into slot 1. The resize follows the count alone,
            // so a count set back cuts off the later entries at the next call.
            pt.objpiccount += 1;
            const size_t n = static_cast<size_t>(pt.objpiccount) + 1;
            pt.objpics.resize(n);
            pt.objrects.resize(n);
            pt.objpicnames.resize(n);
            pt.objpicnames[n - 1] = std::string(filename);
            DDcreatesurface(g, pt.objpics[n - 1], filename, pt.objrects[n - 1], 0, false);
        },
        [&](const GameError& e) {
            WriteLn(g, "loadobjsur : " + std::to_string(e.number()) + " " + e.description() + " " + e.detail());
        });
    // Also returned after a logged failure, when the count and the name stay entered; the result
    // does not tell whether the picture was loaded.
    return 0;
}

}  // namespace korvat
