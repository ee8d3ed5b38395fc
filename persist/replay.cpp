// Replays on disk: the start of the running game is taken when a game is loaded, the replay is
// written as a file (the command line's --record, the in-game menu), read back, and its start
// laid out again as the game was when it began.
#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "core/texts.h"
#include "core/durable.h"
#include "core/readfile.h"
#include "persist/persist.h"
#include "render/render.h"

namespace korvat {

namespace {

namespace fs = std::filesystem;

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

namespace {
constexpr const char* kNotAReplay = "dort steht schon eine Datei, die keine Aufzeichnung ist";
}  // namespace

bool writeReplayFile(const Game& g, const std::filesystem::path& file, std::string& error, std::string* reason) {
    const std::string bytes = encodeReplay(g.replay.rec);
    std::error_code ec;
    // Only a replay is replaced: any other file under the name stays as it is.
    if (fs::exists(file, ec)) {
        char head[4] = {};
        std::ifstream in(file, std::ios::binary);
        if (!fs::is_regular_file(file, ec) || !in.read(head, 4) || std::string_view(head, 4) != bytes.substr(0, 4)) {
            error = file.string() + ": " + kNotAReplay;
            if (reason) *reason = kNotAReplay;
            return false;
        }
    }
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // The old replay stays until the new one is complete on the disk.
    return guardProc([&] { replaceFile(file, bytes, ".neu"); },
                     [&](const GameError& e) {
                         error = file.string() + ": " + e.reason();
                         if (reason) *reason = e.reason();
                     });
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
        newmessage(g, N_("Keine Aufzeichnung: es l\xe4" "uft kein Spiel"), false);
        return;
    }
    char stamp[32] = "0";
    const std::time_t now = std::time(nullptr);
    if (std::tm tmv{}; localtime_r(&now, &tmv)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    const std::string name = r.rec.start.save + "-" + stamp + ".kvr";
    std::string error, reason;
    fs::path file;
    if (!guardProc([&] { file = gameFile(g, "\\replays\\" + name); },
                   [&](const GameError& e) { error = reason = e.reason(); }) ||
        !writeReplayFile(g, file, error, &reason)) {
        // The player reads the reason; the log has the file too.
        newmessage(g, tr("Aufzeichnung nicht gespeichert: ") + reason, true);
        WriteLn(g, "Aufzeichnung " + name + " nicht gespeichert: " + error);
        return;
    }
    newmessage(g, tr("Aufzeichnung gespeichert: ") + ("replays/" + name), false);
}

}  // namespace korvat
