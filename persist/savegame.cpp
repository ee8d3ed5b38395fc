// Save folders: loading a folder's world tables and script, and saving the world into a
// folder. A save is written into a fresh folder beside the old one and takes the old one's
// place only when it is complete, so a crash or a full disk never costs the previous save.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "persist/persist.h"
#include "render/render.h"

namespace korvat {


namespace {

namespace fs = std::filesystem;

// The longest save name: its temporary folder ".~<name>.neu" must still be a file name.
constexpr size_t kMaxSaveName = 255 - 6;

// A save that cannot be written: a message line and the log say why.
void saveRefused(Game& g, std::string_view name, const GameError& e) {
    const std::string shown = name.size() > 40 ? std::string(name.substr(0, 40)) + "..." : std::string(name);
    newmessage(g, "Spielstand nicht gespeichert: " + std::to_string(e.number()) + " " + e.description() + " " + shown,
               false);
    WriteLn(g, "savegame " + std::string(name) + ": " + std::to_string(e.number()) + " " + e.description() +
                   (e.detail().empty() ? "" : " (" + e.detail() + ")"));
}

// The folder of a save name; names that would leave "\saves\" are refused (error 76), and so
// are names the game cannot save under: a leading "." (the load page hides those, and the
// game's own temporary folders start so) and names too long for the temporary folder names
// ".~<name>.neu" (error 52).
fs::path saveFolder(const Game& g, std::string_view name) {
    if (name.empty() || name.find_first_of("\\/") != std::string_view::npos || name == "." || name == "..")
        raiseError(kErrPathNotFound, std::string(name));
    if (name.front() == '.' || name.size() > kMaxSaveName || name.find('\0') != std::string_view::npos)
        raiseError(kErrBadFileName, std::string(name));
    return gameFile(g, std::string("\\saves\\") + std::string(name));
}

// Reads records 1..count of a record file into the table entries 0..count-1. The file is
// opened as the game opens it (for reading and writing), so a missing file is created empty;
// records beyond the end of a short file leave their entries as they were.
template <class Rec, class Unpack>
void readRecords(const fs::path& file, Rec* table, size_t count, size_t reclen, Unpack unpack) {
    std::error_code ec;
    if (!fs::is_directory(file.parent_path(), ec)) raiseError(kErrPathNotFound, file.string());
    if (!fs::exists(file, ec)) {
        if (ec) raiseError(kErrPathFileAccess, file.string());
        std::ofstream create(file, std::ios::binary);
        if (!create) raiseError(kErrPathFileAccess, file.string());
    }
    std::ifstream f(file, std::ios::binary);
    if (!f) raiseError(kErrPathFileAccess, file.string());
    std::vector<uint8_t> rec(reclen);
    for (size_t i = 0; i < count; ++i) {
        f.read(reinterpret_cast<char*>(rec.data()), static_cast<std::streamsize>(reclen));
        if (static_cast<size_t>(f.gcount()) != reclen) break;
        unpack(rec.data(), table[i]);
    }
}

// Writes the table entries 0..count-1 as records 1..count; false when the file is not
// complete on disk.
template <class Rec, class Pack>
bool writeRecords(const fs::path& file, const Rec* table, size_t count, size_t reclen, Pack pack) {
    std::vector<uint8_t> buf(reclen * count);
    for (size_t i = 0; i < count; ++i) pack(table[i], buf.data() + i * reclen);
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
        f.flush();
        if (!f) return false;
    }
    std::error_code ec;
    return fs::file_size(file, ec) == buf.size() && !ec;
}

}  // namespace

void loadgame(Game& g, std::string_view name) {
    World& w = g.world;
    guard([&] { w.score = 0; });
    guard([&] { w.owni = 0; });
    guard([&] { w.focusship = 0; });
    guard([&] { w.shipstats[0].score = 0; });
    for (auto& p : w.pickups) guard([&] { p.active = false; });
    guardProc(
        [&] {
            w.recordtime = 1;
            fs::path dir = saveFolder(g, name);
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) raiseError(kErrPathNotFound, dir.string());
            // The name is accepted: it becomes the current save (its highscores and the next save).
            g.persist.cursave = std::string(name);
            const size_t nships = static_cast<size_t>(std::clamp<int64_t>(w.shipmax + 1, 0, kShips));
            readRecords(dir / "ships.dat", w.ships.data(), nships, kObjrecSize,
                        [](const uint8_t* in, objrec& r) {
                            unpackObjrec(in, r);
                            clampLevels(r);
                        });
            readRecords(dir / "bigast.dat", w.asteroids.data(), w.asteroids.size(), kObjrecSize, unpackObjrec);
            readRecords(dir / "shoot2.dat", w.shots.data(), w.shots.size(), kPartrecSize, unpackPartrec);
            readRecords(dir / "q.dat", w.rockets.data(), w.rockets.size(), kPartrecSize, unpackPartrec);
            openScript(g, std::string("\\saves\\") + std::string(name) + "\\ini.korvats");
            w.sel = 1;
            w.shipctl[static_cast<size_t>(w.owni)].sel = 1;
            w.score = 0;
        },
        [&](const GameError& e) {
            newmessage(g, std::to_string(e.number()) + e.description() + " " + std::string(name), false);
            WriteLn(g, "loadgame " + std::string(name) + ": " + std::to_string(e.number()) + " " +
                           e.description() + (e.detail().empty() ? "" : " (" + e.detail() + ")"));
        });
}

void savegame(Game& g, std::string_view name) {
    const World& w = g.world;
    fs::path dir, fresh, old;
    if (!guardProc(
            [&] {
                dir = saveFolder(g, name);
                fresh = dir.parent_path() / (".~" + std::string(name) + ".neu");
                old = dir.parent_path() / (".~" + std::string(name) + ".alt");
            },
            [&](const GameError& e) { saveRefused(g, name, e); }))
        return;
    std::error_code ec;
    // A save that stopped between its two renames left the previous folder under the old name.
    if (!fs::exists(dir, ec) && fs::is_directory(old, ec)) fs::rename(old, dir, ec);
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh, ec);
    if (ec) return;
    bool complete = true;
    const size_t nships = static_cast<size_t>(std::clamp<int64_t>(w.shipmax + 1, 0, kShips));
    complete &= writeRecords(fresh / "ships.dat", w.ships.data(), nships, kObjrecSize, packObjrec);
    complete &= writeRecords(fresh / "bigast.dat", w.asteroids.data(), w.asteroids.size(), kObjrecSize, packObjrec);
    complete &= writeRecords(fresh / "shoot2.dat", w.shots.data(), w.shots.size(), kPartrecSize, packPartrec);
    complete &= writeRecords(fresh / "q.dat", w.rockets.data(), w.rockets.size(), kPartrecSize, packPartrec);
    guard([&] {
        std::error_code e2;
        fs::copy_file(gameFile(g, "\\lsg.bmp"), fresh / "lsg.bmp", fs::copy_options::overwrite_existing, e2);
    });
    if (!complete) {
        fs::remove_all(fresh, ec);
        return;
    }
    fs::remove_all(old, ec);
    if (fs::exists(dir, ec)) {
        fs::rename(dir, old, ec);
        if (ec) {
            fs::remove_all(fresh, ec);
            return;
        }
    }
    fs::rename(fresh, dir, ec);
    if (ec) {
        fs::rename(old, dir, ec);
        return;
    }
    fs::remove_all(old, ec);
}

void openScript(Game& g, std::string_view path) {
    refuseOutside(g, path);
    std::filesystem::path file = gameFile(g, path);
    std::ifstream in(file, std::ios::binary);
    if (!in) raiseError(kErrFileNotFound, std::string(path));
    MissionState& m = g.missions;
    m.scripttext.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    m.scriptpos = 0;
    m.scriptopen = true;
    m.scriptfile = path;
    g.world.scriptrun = kTrue;
}

}  // namespace korvat
