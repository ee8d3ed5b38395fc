// Replays on disk: the start of the running game is taken when a game is loaded, the replay is
// written as a file (the command line's --record, the in-game menu), read back, and its start
// laid out again as the game was when it began.
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/durable.h"
#include "core/readfile.h"
#include "persist/persist.h"
#include "render/render.h"

namespace korvat {

namespace {

namespace fs = std::filesystem;

// The save's picture is shown on the load page only; the world never reads it.
bool startFile(const std::string& name) { return name != "lsg.bmp" && replayFileNameOk(name); }

const ReplayFileEntry* findFile(const ReplayStart& s, std::string_view name) {
    for (const ReplayFileEntry& f : s.files)
        if (f.name == name) return &f;
    return nullptr;
}

// Records 1..count of a file's bytes into the table entries 0..count-1, as loadgame reads a
// record file: entries beyond the end of a short file keep what they held.
template <class Rec, class Unpack>
void recordsFrom(const ReplayFileEntry* f, Rec* table, size_t count, size_t reclen, Unpack unpack) {
    if (!f) return;
    for (size_t i = 0; i < count && (i + 1) * reclen <= f->bytes.size(); ++i)
        unpack(reinterpret_cast<const uint8_t*>(f->bytes.data()) + i * reclen, table[i]);
}

}  // namespace

RulesStart rulesNow(const Game& g, int kiPerTick) {
    const World& w = g.world;
    RulesStart s;
    s.rnd = g.rnd.state & 0xFFFFFF;
    s.kiPerTick = kiPerTick;
    s.swidth = int32_t(w.SWidth);
    s.sheight = int32_t(w.SHeight);
    s.viewwidth = int32_t(w.viewwidth);
    s.viewheight = int32_t(w.viewheight);
    s.detail = int32_t(std::clamp<int64_t>(w.detail, 0, 10));
    s.autopilot = w.autopilot != 0;
    return s;
}

void startRecording(Game& g, std::string_view save, int kiPerTick, bool midTick) {
    ReplayState& r = g.replay;
    r.recording = false;
    r.startpending = false;
    r.rec = Replay{};
    ReplayStart& s = r.rec.start;
    s.save = std::string(save);
    bool ok = true;
    guardProc(
        [&] {
            const fs::path dir = gameFile(g, std::string("\\saves\\") + std::string(save));
            std::vector<std::string> names;
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
            std::sort(names.begin(), names.end());
            size_t total = 0;
            for (const std::string& n : names) {
                if (!startFile(n)) continue;
                std::string bytes = readWholeFile(dir / n, kReplayMaxFile);
                total += bytes.size();
                if (s.files.size() >= kReplayMaxFiles || total > kReplayMaxStart) raiseError(kErrOutOfMemory, n);
                s.files.push_back({n, std::move(bytes)});
            }
        },
        [&](const GameError& e) {
            ok = false;
            WriteLn(g, "Aufzeichnung von " + std::string(save) + " nicht moeglich: " + std::to_string(e.number()) +
                           " " + e.description());
        });
    if (!ok) return;
    static_cast<RulesStart&>(s) = rulesNow(g, kiPerTick);
    r.recording = !midTick;
    r.startpending = midTick;
}

void loadReplayStart(Game& g, const ReplayStart& s) {
    World& w = g.world;
    // As loadgame does, from the replay's copy of the save.
    guard([&] { w.score = 0; });
    guard([&] { w.owni = 0; });
    guard([&] { w.focusship = 0; });
    guard([&] { w.shipstats[0].score = 0; });
    for (auto& p : w.pickups) guard([&] { p.active = false; });
    w.recordtime = 1;
    g.persist.cursave = s.save;
    const size_t nships = static_cast<size_t>(std::clamp<int64_t>(w.shipmax + 1, 0, kShips));
    recordsFrom(findFile(s, "ships.dat"), w.ships.data(), nships, kObjrecSize, [](const uint8_t* in, objrec& r) {
        unpackObjrec(in, r);
        clampLevels(r);
    });
    recordsFrom(findFile(s, "bigast.dat"), w.asteroids.data(), w.asteroids.size(), kObjrecSize, unpackObjrec);
    recordsFrom(findFile(s, "shoot2.dat"), w.shots.data(), w.shots.size(), kPartrecSize, unpackPartrec);
    recordsFrom(findFile(s, "q.dat"), w.rockets.data(), w.rockets.size(), kPartrecSize, unpackPartrec);
    // Without its script a save stops loading there, as loadgame does.
    if (const ReplayFileEntry* script = findFile(s, "ini.korvats")) {
        MissionState& m = g.missions;
        m.scripttext = script->bytes;
        m.scriptpos = 0;
        m.scriptopen = true;
        m.scriptfile = "\\saves\\" + s.save + "\\ini.korvats";
        w.scriptrun = kTrue;
        w.sel = 1;
        w.shipctl[static_cast<size_t>(w.owni)].sel = 1;
        w.score = 0;
        // The mission's campaign as loadgame takes it up: its next mission carries the score on.
        guard([&] { missionStarted(g, s.save, false); });
    }
    g.rnd.state = s.rnd;
    w.detail = s.detail;
    w.autopilot = vb(s.autopilot);
}

bool writeReplayFile(const Game& g, const std::filesystem::path& file, std::string& error) {
    const std::string bytes = encodeReplay(g.replay.rec);
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (!writeFileSynced(file, bytes, ec)) {
        error = file.string() + ": " + (ec ? ec.message() : std::string("nicht geschrieben"));
        return false;
    }
    return true;
}

ReplayRead readReplayFile(const std::filesystem::path& file, Replay& out, std::string& error) {
    std::string bytes;
    bool read = guardProc([&] { bytes = readWholeFile(file, uintmax_t(256) << 20); },
                          [&](const GameError& e) {
                              error = file.string() + ": " + std::to_string(e.number()) + " " + e.description() +
                                      (e.detail().empty() ? "" : " (" + e.detail() + ")");
                          });
    if (!read) return ReplayRead::Bad;
    return decodeReplay(bytes, out, error);
}

void saveRunningReplay(Game& g) {
    const ReplayState& r = g.replay;
    if (!r.recording || r.rec.frames.empty()) {
        newmessage(g, "Keine Aufzeichnung: es l\xe4" "uft kein Spiel", false);
        return;
    }
    char stamp[32] = "0";
    const std::time_t now = std::time(nullptr);
    if (std::tm tmv{}; localtime_r(&now, &tmv)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    const std::string name = r.rec.start.save + "-" + stamp + ".kvr";
    std::string error;
    fs::path file;
    if (!guardProc([&] { file = gameFile(g, "\\replays\\" + name); }, [&](const GameError& e) { error = e.description(); }) ||
        !writeReplayFile(g, file, error)) {
        newmessage(g, "Aufzeichnung nicht gespeichert", false);
        WriteLn(g, "Aufzeichnung " + name + " nicht gespeichert: " + error);
        return;
    }
    newmessage(g, "Aufzeichnung gespeichert: replays/" + name, false);
}

}  // namespace korvat
