// Save folders: loading a folder's world tables and script, and saving the world into a
// folder. A save is written into a temporary folder beside the old one, flushed to the disk,
// renamed to the complete new copy, and only then takes the old one's place; a crash or a full
// disk at any moment leaves the old game or the new one, and the next start or load finishes or
// rolls back what was interrupted.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/texts.h"
#include "core/durable.h"
#include "core/errors.h"
#include "core/readfile.h"
#include "persist/persist.h"
#include "render/render.h"

namespace korvat {


namespace {

namespace fs = std::filesystem;

// The longest save name: its temporary folder ".~<name>.neu" must still be a file name.
constexpr size_t kMaxSaveName = 255 - 6;

// A save that cannot be written: the message line and the log say why.
void saveRefused(Game& g, std::string_view name, const GameError& e, std::string* why) {
    const std::string shown = name.size() > 40 ? std::string(name.substr(0, 40)) + "..." : std::string(name);
    tellWriteFailure(g, N_("Speichern fehlgeschlagen"), e);
    WriteLn(g, "savegame " + shown + ": nicht gespeichert");
    if (why) *why = e.reason();
}

// The folder of a save name; names that would leave "\saves\" are refused (error 76), and so
// are names the game cannot save under: a leading "." (the load page hides those, and the
// game's own temporary folders start so) and names too long for the temporary folder names
// ".~<name>.neu" (error 52).
fs::path saveFolder(const Game& g, std::string_view name) {
    if (name.empty() || name.find_first_of("\\/") != std::string_view::npos || name == "." || name == "..")
        throw GameError(kErrPathNotFound, std::string(name), "ung\xfcltiger Name");
    if (name.front() == '.' || name.find('\0') != std::string_view::npos)
        throw GameError(kErrBadFileName, std::string(name), "ung\xfcltiger Name");
    if (name.size() > kMaxSaveName) throw GameError(kErrBadFileName, std::string(name), "der Name ist zu lang");
    return gameFile(g, std::string("\\saves\\") + std::string(name));
}

// The files of a save the world is laid out from.
constexpr const char* kWorldFiles[] = {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat",
                                       "ini.korvats", "stand.ini", "stand.dat"};
constexpr size_t kRecordFiles = 4;  // the first four: opened as the game opens a record file

// Records 1..count of a record file's bytes into the table entries 0..count-1; records beyond
// the end of a short file leave their entries as they were.
template <class Rec, class Unpack>
void recordsFrom(const std::string* bytes, Rec* table, size_t count, size_t reclen, Unpack unpack) {
    if (!bytes) return;
    for (size_t i = 0; i < count && (i + 1) * reclen <= bytes->size(); ++i)
        unpack(reinterpret_cast<const uint8_t*>(bytes->data()) + i * reclen, table[i]);
}

// Writes the table entries 0..count-1 as records 1..count, flushed to the disk; false when the
// file is not complete on disk.
template <class Rec, class Pack>
bool writeRecords(const fs::path& file, const Rec* table, size_t count, size_t reclen, Pack pack,
                  std::error_code& ec) {
    std::vector<uint8_t> buf(reclen * count);
    for (size_t i = 0; i < count; ++i) pack(table[i], buf.data() + i * reclen);
    if (!writeFileSynced(file, std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()), ec))
        return false;
    if (fs::file_size(file, ec) == buf.size() && !ec) return true;
    if (!ec) ec = std::make_error_code(std::errc::no_space_on_device);
    return false;
}


// The names of one save's replacement beside its folder "<name>": the folder being written,
// the complete new copy waiting to take the folder's place, and the old copy it replaced.
struct SaveNames {
    fs::path writing, fresh, old;
};

SaveNames saveNames(const fs::path& dir) {
    const fs::path parent = dir.parent_path();
    const std::string name = dir.filename().string();
    return {parent / (".~" + name + ".tmp"), parent / (".~" + name + ".neu"), parent / (".~" + name + ".alt")};
}

// A copy holds the four record files at their full lengths.
bool completeCopy(const fs::path& dir) {
    std::error_code ec;
    auto size = [&](const char* f) -> uintmax_t {
        const uintmax_t n = fs::file_size(dir / f, ec);
        return ec ? UINTMAX_MAX : n;
    };
    const uintmax_t ships = size("ships.dat");
    return ships != UINTMAX_MAX && ships % kObjrecSize == 0 && ships / kObjrecSize >= 1 &&
           ships / kObjrecSize <= kShips && size("bigast.dat") == kShips * kObjrecSize &&
           size("shoot2.dat") == kShots * kPartrecSize && size("q.dat") == kRockets * kPartrecSize;
}

// The complete new copy takes the folder's place: the folder becomes the old copy, the new
// copy the folder, and the old copy goes. Every step is flushed, so an interruption anywhere
// leaves names that recoverSave puts right.
bool finishReplacement(const fs::path& dir, const SaveNames& n, std::error_code& ec) {
    if (fs::is_directory(dir, ec)) {
        if (!removeTree(n.old, ec) || !renameSynced(dir, n.old, ec)) return false;
    }
    if (!renameSynced(n.fresh, dir, ec)) {
        if (!fs::exists(dir, ec)) renameSynced(n.old, dir, ec);
        return false;
    }
    removeTree(n.old, ec);
    return true;
}

}  // namespace

const std::string* saveFile(const SaveFiles& files, std::string_view name) {
    for (const ReplayFileEntry& f : files)
        if (f.name == name) return &f.bytes;
    return nullptr;
}

bool saveWorldFile(std::string_view name) {
    for (const char* f : kWorldFiles)
        if (name == f) return true;
    return false;
}

bool insideGameFolders(const Game& g, const fs::path& file) {
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(file, ec);
    if (ec) return false;
    for (const fs::path& folder : {g.files.root, g.files.userroot}) {
        if (folder.empty()) continue;
        const fs::path base = fs::weakly_canonical(folder, ec);
        if (ec) continue;
        const auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
        if (b == base.end()) return true;
    }
    return false;
}

SaveFiles readSaveFiles(Game& g, std::string_view name) {
    const fs::path dir = saveFolder(g, name);
    // Whatever an interrupted save left is finished or rolled back first.
    recoverSave(g, dir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) raiseError(kErrPathNotFound, dir.string());
    SaveFiles files;
    for (size_t k = 0; k < std::size(kWorldFiles); ++k) {
        const fs::path file = dir / kWorldFiles[k];
        // A link out of the player's and the program's folders is not followed.
        if (fs::is_symlink(file, ec) && !insideGameFolders(g, file))
            raiseError(kErrPathFileAccess, file.string() + ": Verkn\xfcpfung nach au\xdf" "erhalb");
        // Only a regular file is read: a pipe or a device under the name would hold the game.
        if (fs::exists(file, ec) && !fs::is_regular_file(file, ec))
            raiseError(kErrPathFileAccess, file.string() + ": keine gewoehnliche Datei");
        if (!fs::exists(file, ec)) {
            if (ec) raiseError(kErrPathFileAccess, file.string());
            // A missing record file is an empty one (as the game opens a record file); a load
            // makes no file.
            if (k < kRecordFiles) files.push_back({kWorldFiles[k], std::string()});
            continue;
        }
        files.push_back({kWorldFiles[k], readWholeFile(file, kReplayMaxFile)});
    }
    return files;
}

bool loadgame(Game& g, std::string_view name, const SaveFiles* given) {
    World& w = g.world;
    PersistState& p = g.persist;
    MissionState& m = g.missions;
    // A script's "loadgame" of the campaign's next mission carries the player's score along.
    bool chained = false;
    long carried = 0;
    guard([&] {
        chained = w.mo == kModeGame && !p.kampagne.empty() && !p.mission.empty() && p.mission != name;
        carried = long(at(w.shipstats, w.owni).score);
    });
    guard([&] { w.score = 0; });
    guard([&] { w.owni = 0; });
    guard([&] { w.focusship = 0; });
    guard([&] { w.shipstats[0].score = 0; });
    for (auto& pk : w.pickups) guard([&] { pk.active = false; });
    return guardProc(
        [&] {
            w.recordtime = 1;
            SaveFiles read;
            if (!given) read = readSaveFiles(g, name);
            const SaveFiles& files = given ? *given : read;
            // The name is accepted: it becomes the current save (its highscores and the next save).
            p.cursave = std::string(name);
            const std::string* ini = saveFile(files, "stand.ini");
            if (ini) {
                // A saved game: its sector and ship count first, the tables over them.
                StandHead h;
                standHeadOf(g, *ini, h);
                if (h.shipmax >= 0 && h.shipmax < kShips) w.shipmax = h.shipmax;
                if (!h.sector.empty()) enterSector(g, h.sector);
                m.sector = h.sector;
                restoreAsteroidPictures(g, h.astpic1, h.astpic2);
            }
            const size_t nships = static_cast<size_t>(std::clamp<int64_t>(w.shipmax + 1, 0, kShips));
            recordsFrom(saveFile(files, "ships.dat"), w.ships.data(), nships, kObjrecSize,
                        [](const uint8_t* in, objrec& r) {
                            unpackObjrec(in, r);
                            clampLevels(r);
                        });
            recordsFrom(saveFile(files, "bigast.dat"), w.asteroids.data(), w.asteroids.size(), kObjrecSize, unpackObjrec);
            recordsFrom(saveFile(files, "shoot2.dat"), w.shots.data(), w.shots.size(), kPartrecSize, unpackPartrec);
            recordsFrom(saveFile(files, "q.dat"), w.rockets.data(), w.rockets.size(), kPartrecSize, unpackPartrec);
            if (ini) {
                const std::string* bin = saveFile(files, "stand.dat");
                restoreStand(g, name, *ini, bin ? *bin : std::string());
                return;
            }
            const std::string* script = saveFile(files, "ini.korvats");
            if (!script) {
                // A save of older make holds no script: the game goes on without one, and the
                // script of the game before does not run on inside it.
                m.scriptopen = false;
                m.scripttext.clear();
                m.scriptpos = 0;
                m.scriptlines = 0;
                p.mission.clear();
                m.objective.clear();
            } else {
                useScript(g, std::string("\\saves\\") + std::string(name) + "\\ini.korvats", *script);
                const bool next = missionStarted(g, name, chained);
                p.missionscore = next ? carried : 0;
                w.shipstats[0].score = p.missionscore;
            }
            w.sel = 1;
            w.shipctl[static_cast<size_t>(w.owni)].sel = 1;
            w.score = 0;
        },
        [&](const GameError& e) { loadRefused(g, name, e); });
}

void loadRefused(Game& g, std::string_view name, const GameError& e) {
    newmessage(g, std::to_string(e.number()) + e.description() + " " + std::string(name), false);
    WriteLn(g, "loadgame " + std::string(name) + ": " + std::to_string(e.number()) + " " + e.description() +
                   (e.detail().empty() ? "" : " (" + e.detail() + ")"));
}

bool savegame(Game& g, std::string_view name, std::string* why) {
    World& w = g.world;
    fs::path dir;
    if (!guardProc([&] { dir = saveFolder(g, name); }, [&](const GameError& e) { saveRefused(g, name, e, why); }))
        return false;
    const SaveNames n = saveNames(dir);
    // Whatever an interrupted save left is finished or rolled back first.
    recoverSave(g, dir);
    // 1. The new game is written complete into a temporary folder and flushed to the disk. The
    // first failure is the one the player is told.
    std::error_code first;
    auto ok = [&](bool done, const std::error_code& ec) {
        if (!done && !first) first = ec ? ec : std::make_error_code(std::errc::io_error);
        return done;
    };
    auto fail = [&](const fs::path& where) {
        std::error_code ignored;
        removeTree(n.writing, ignored);
        saveRefused(g, name, GameError(kErrPathFileAccess, where.string(), writeFailureText(first)), why);
        return false;
    };
    std::error_code ec;
    if (!ok(removeTree(n.writing, ec), ec)) return fail(n.writing);
    fs::create_directories(n.writing, ec);
    if (!ok(!ec, ec)) return fail(n.writing);
    const size_t nships = static_cast<size_t>(std::clamp<int64_t>(w.shipmax + 1, 0, kShips));
    auto records = [&](const char* file, const auto* table, size_t count, size_t reclen, auto pack) {
        return ok(writeRecords(n.writing / file, table, count, reclen, pack, ec), ec);
    };
    bool complete = records("ships.dat", w.ships.data(), nships, kObjrecSize, packObjrec) &&
                    records("bigast.dat", w.asteroids.data(), w.asteroids.size(), kObjrecSize, packObjrec) &&
                    records("shoot2.dat", w.shots.data(), w.shots.size(), kPartrecSize, packPartrec) &&
                    records("q.dat", w.rockets.data(), w.rockets.size(), kPartrecSize, packPartrec);
    // What loading needs beyond the record files, and the picture the load page shows.
    complete = complete && ok(writeStand(g, n.writing, ec), ec);
    if (!complete) return fail(n.writing);
    guard([&] { writePreview(g, n.writing / "vorschau.bmp"); });
    guard([&] {
        std::error_code e2;
        const fs::path shot = n.writing / "lsg.bmp";
        if (fs::copy_file(gameFile(g, "\\lsg.bmp"), shot, fs::copy_options::overwrite_existing, e2))
            syncFile(shot, e2);
    });
    if (!ok(syncFolder(n.writing, ec), ec)) return fail(n.writing);
    // 2. Complete: it becomes the new copy by one rename.
    if (!ok(removeTree(n.fresh, ec), ec) || !ok(renameSynced(n.writing, n.fresh, ec), ec)) return fail(n.fresh);
    // 3. The new copy takes the old one's place; from here on a restart finishes the job.
    if (!ok(finishReplacement(dir, n, ec), ec)) {
        saveRefused(g, name, GameError(kErrPathFileAccess, dir.string(), writeFailureText(first)), why);
        return false;
    }
    return true;
}

SaveFiles worldSaveFiles(Game& g) {
    World& w = g.world;
    SaveFiles files;
    auto records = [&](const char* file, const auto* table, size_t count, size_t reclen, auto pack) {
        std::string buf(reclen * count, '\0');
        for (size_t i = 0; i < count; ++i) pack(table[i], reinterpret_cast<uint8_t*>(buf.data()) + i * reclen);
        files.push_back({file, std::move(buf)});
    };
    const size_t nships = static_cast<size_t>(std::clamp<int64_t>(w.shipmax + 1, 0, kShips));
    records("ships.dat", w.ships.data(), nships, kObjrecSize, packObjrec);
    records("bigast.dat", w.asteroids.data(), w.asteroids.size(), kObjrecSize, packObjrec);
    records("shoot2.dat", w.shots.data(), w.shots.size(), kPartrecSize, packPartrec);
    records("q.dat", w.rockets.data(), w.rockets.size(), kPartrecSize, packPartrec);
    std::string ini, dat;
    standTexts(g, ini, dat);
    files.push_back({"stand.ini", std::move(ini)});
    files.push_back({"stand.dat", std::move(dat)});
    return files;
}

void tellWriteFailure(Game& g, std::string_view what, const GameError& e) {
    tellPlayer(g, std::string(tr(what)) + ": " + std::string(tr(std::string_view(e.reason()))));
    WriteLn(g, std::string(what) + ": " + e.reason() + " (" + std::to_string(e.number()) + " " + e.description() +
                   (e.detail().empty() ? "" : ", " + e.detail()) + ")");
}

void recoverSave(Game& g, const fs::path& dir) {
    const SaveNames n = saveNames(dir);
    std::error_code ec;
    const std::string name = dir.filename().string();
    auto log = [&](const std::string& what) { WriteLn(g, "Spielstand " + name + ": " + what); };
    // A folder still being written is not a save.
    if (fs::exists(n.writing, ec) || fs::is_symlink(n.writing, ec)) {
        removeTree(n.writing, ec);
        log("unfertige Kopie verworfen");
    }
    bool fresh = fs::is_directory(n.fresh, ec);
    if (fresh && !completeCopy(n.fresh)) {
        removeTree(n.fresh, ec);
        log("unvollstaendige neue Kopie verworfen");
        fresh = false;
    }
    if (fresh) {
        // The newest complete copy wins.
        if (finishReplacement(dir, n, ec)) log("unterbrochenes Speichern beendet, neue Kopie uebernommen");
        else log("unterbrochenes Speichern konnte nicht beendet werden");
        return;
    }
    if (!fs::is_directory(n.old, ec)) return;
    if (!fs::exists(dir, ec)) {
        if (renameSynced(n.old, dir, ec)) log("unterbrochenes Speichern zurueckgenommen, alte Kopie wiederhergestellt");
        else log("alte Kopie konnte nicht wiederhergestellt werden");
    } else {
        removeTree(n.old, ec);
        log("alte Kopie eines beendeten Speicherns entfernt");
    }
}

void recoverSaves(Game& g) {
    guard([&] {
        const fs::path saves = gameFile(g, "\\saves");
        std::error_code ec;
        std::vector<std::string> names;
        for (fs::directory_iterator it(saves, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string f = it->path().filename().string();
            if (f.size() > 6 && f.rfind(".~", 0) == 0) {
                const std::string tail = f.substr(f.size() - 4);
                if (tail == ".neu" || tail == ".alt" || tail == ".tmp") names.push_back(f.substr(2, f.size() - 6));
            }
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& name : names)
            if (!name.empty()) recoverSave(g, saves / name);
    });
}

void openScript(Game& g, std::string_view path) {
    refuseOutside(g, path);
    std::filesystem::path file = gameFile(g, path);
    std::string text;
    guardProc([&] { text = readWholeFile(file, kMaxTextFile); },
              [&](const GameError& e) {
                  if (e.number() == kErrFileNotFound) raiseError(kErrFileNotFound, std::string(path));
                  WriteLn(g, "Skript " + std::string(path) + " abgelehnt: " + e.detail());
                  raiseError(e.number(), e.detail());
              });
    useScript(g, path, std::move(text));
}

void useScript(Game& g, std::string_view path, std::string text) {
    MissionState& m = g.missions;
    m.scripttext = std::move(text);
    m.scriptpos = 0;
    m.scriptlines = 0;
    m.scriptopen = true;
    m.scriptfile = path;
    g.world.scriptrun = kTrue;
}

}  // namespace korvat
