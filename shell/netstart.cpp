// The start record of a game for several: made by the first player's machine once the game is
// loaded, read by every other with checks, and laid out the same way on every machine (the save
// loaded from the machine's own disk and compared by its check sum, the random generator, the
// settings the world depends on, the players' ships).
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "core/texts.h"
#include "core/readfile.h"
#include "core/replayfile.h"
#include "core/textlines.h"
#include "net/packet.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "world/world.h"

namespace korvat {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNetStartHead = "korvat-mehrspieler 1";
constexpr const char* kNetWorldHead = "korvat-welt 1";
// The players' seats in a world sent: not a save's file, so it cannot be mistaken for one.
constexpr const char* kSeatsName = "plaetze";
// Files of a world sent at most: the save's seven and the seats.
constexpr size_t kNetWorldFiles = 8;

uint64_t fnv(uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

bool number(std::string_view s, long lo, long hi, long& out) {
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

uint64_t saveCheckSum(Game& g, const std::string& save, std::string& error) {
    uint64_t h = 0xCBF29CE484222325ull;
    bool ok = guardProc(
        [&] {
            if (!replayFileNameOk(save)) raiseError(kErrBadFileName, save);
            const fs::path dir = gameFile(g, "\\saves\\" + save);
            std::vector<std::string> names;
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
            if (names.empty()) raiseError(kErrPathNotFound, save);
            std::sort(names.begin(), names.end());
            for (const std::string& n : names) {
                // Only what the world is laid out from: a campaign's highscores and the
                // pictures differ from machine to machine and change nothing of the game.
                if (!saveWorldFile(n)) continue;
                h = fnv(h, n);
                h = fnv(h, std::string_view("\0", 1));
                h = fnv(h, readWholeFile(dir / n, kReplayMaxFile));
            }
        },
        [&](const GameError& e) { error = tr("Spielstand ") + save + tr(" nicht lesbar") + " (" + e.description() + ")"; });
    return ok ? h : 0;
}

std::string encodeNetStart(const NetStart& s) {
    std::string t = std::string(kNetStartHead) + "\n";
    auto put = [&](const char* key, const std::string& value) { t += std::string(key) + "=" + value + "\n"; };
    put("version", s.version);
    put("spielstand", s.save);
    put("pruefsumme", std::to_string(s.sum));
    put("zufall", std::to_string(s.rnd));
    put("ki", std::to_string(s.kiPerTick));
    put("bild", std::to_string(s.swidth) + "x" + std::to_string(s.sheight));
    put("sicht", std::to_string(s.viewwidth) + "x" + std::to_string(s.viewheight));
    put("detail", std::to_string(s.detail));
    put("schwierigkeit", std::to_string(s.difficulty));
    put("spieler", std::to_string(s.players));
    put("art", s.mode == 1 ? "team" : "koop");
    put("autopilot", s.autopilot ? "1" : "0");
    return t;
}

bool decodeNetStart(std::string_view bytes, NetStart& out, std::string& error) {
    if (bytes.size() > 4096) {
        error = N_("Startdaten zu gross");
        return false;
    }
    NetStart s;
    bool head = false;
    int seen = 0;
    std::string bad;
    auto size = [&](std::string_view v, long lo, long hi, int& a, int& b) {
        const size_t x = v.find('x');
        long p = 0, q = 0;
        if (x == std::string_view::npos || !number(v.substr(0, x), lo, hi, p) || !number(v.substr(x + 1), lo, hi, q))
            return false;
        a = int(p);
        b = int(q);
        return true;
    };
    for (std::string_view line : textLines(bytes)) {
        if (!head) {
            if (line != kNetStartHead) {
                error = N_("keine Startdaten dieses Spiels");
                return false;
            }
            head = true;
            continue;
        }
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            bad = std::string(line.substr(0, 40));
            break;
        }
        const std::string_view key = line.substr(0, eq), v = line.substr(eq + 1);
        long n = 0;
        bool ok = true;
        if (key == "version") s.version = std::string(v.substr(0, 64));
        else if (key == "spielstand") { s.save = std::string(v); ok = replayFileNameOk(s.save); }
        else if (key == "pruefsumme") {
            uint64_t u = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), u);
            ok = !v.empty() && ec == std::errc() && end == v.data() + v.size();
            s.sum = u;
        }
        else if (key == "zufall") { ok = number(v, 0, 0xFFFFFF, n); s.rnd = uint32_t(n); }
        else if (key == "ki") { ok = number(v, 0, 100000, n); s.kiPerTick = int(n); }
        else if (key == "bild") ok = size(v, 200, 8192, s.swidth, s.sheight) && s.swidth >= 320;
        else if (key == "sicht") ok = size(v, 1, 8192, s.viewwidth, s.viewheight);
        else if (key == "detail") { ok = number(v, 0, 10, n); s.detail = int(n); }
        else if (key == "schwierigkeit") { ok = number(v, 0, 2, n); s.difficulty = int(n); }
        else if (key == "spieler") { ok = number(v, 2, kPlayerSlots, n); s.players = int(n); }
        else if (key == "art") { ok = v == "koop" || v == "team"; s.mode = v == "team" ? 1 : 0; }
        else if (key == "autopilot") { ok = v == "0" || v == "1"; s.autopilot = v == "1"; }
        else continue;  // a newer game's addition
        if (!ok) {
            bad = std::string(key) + "=" + std::string(v.substr(0, 40));
            break;
        }
        ++seen;
    }
    if (!head) {
        error = N_("keine Startdaten dieses Spiels");
        return false;
    }
    if (!bad.empty()) {
        error = tr("Startdaten fehlerhaft: ") + bad;
        return false;
    }
    if (s.save.empty() || seen < 12) {
        error = N_("Startdaten unvollstaendig");
        return false;
    }
    out = s;
    return true;
}

NetStart makeNetStart(Game& g, const std::string& save, int kiPerTick, int players, int mode) {
    const World& w = g.world;
    NetStart s;
    s.version = versionLine(" ");
    s.save = save;
    std::string error;
    s.sum = saveCheckSum(g, save, error);
    static_cast<RulesStart&>(s) = rulesNow(g, kiPerTick);
    s.difficulty = w.difficulty;
    s.players = std::clamp(players, 2, kPlayerSlots);
    s.mode = mode;
    return s;
}

bool beginNetGame(Game& g, const NetStart& s, int localSlot, std::string& error) {
    if (s.version != versionLine(" ")) {
        error = tr("Der Gastgeber spielt ") + s.version + tr(", hier laeuft ") + versionLine(" ");
        return false;
    }
    if (localSlot < 0 || localSlot >= s.players) {
        error = tr("Kein Platz ") + std::to_string(localSlot + 1) + tr(" in diesem Spiel");
        return false;
    }
    std::string why;
    const uint64_t sum = saveCheckSum(g, s.save, why);
    if (sum == 0 || sum != s.sum) {
        error = why.empty() ? tr("Spielstand ") + s.save + tr(" weicht von dem des Gastgebers ab") : why;
        return false;
    }
    World& w = g.world;
    OwnView& v = g.shell.view;
    // The local screen is the own view's; the world's rules see the first player's.
    v = OwnView{};
    v.width = int(w.SWidth);
    v.height = int(w.SHeight);
    v.detail = int(std::clamp<int64_t>(w.detail, 0, 10));
    v.slot = localSlot;
    // Every machine lays the game out as any game is laid out, from the start record's random
    // state and settings, whatever the demonstration behind its menu did before.
    GameStart gs;
    gs.save = s.save;
    gs.rules = &s;
    gs.difficulty = s.difficulty;
    if (!beginGame(g, gs)) {
        error = tr("Spielstand ") + s.save + tr(" nicht lesbar");
        return false;
    }
    w.SWidth = s.swidth;
    w.SHeight = s.sheight;
    w.viewwidth = s.viewwidth;
    w.viewheight = s.viewheight;
    g.shell.kipertick = s.kiPerTick;
    seatplayers(g, s.players);
    if (s.mode == 1 && !splitTeams(g)) {
        error = tr("Im Spielstand ") + s.save + tr(" gibt es kein zweites Team; Team gegen Team geht dort nicht");
        return false;
    }
    // The own view is the rules view on the first player's machine.
    if (localSlot == 0) v.slot = 0;
    // This machine's recording plays the game alone: every player's frames, from the rules'
    // settings of the start record.
    ReplayState& r = g.replay;
    if (r.recording) {
        ReplayStart& rs = r.rec.start;
        rs.kiPerTick = s.kiPerTick;
        rs.swidth = s.swidth;
        rs.sheight = s.sheight;
        rs.viewwidth = s.viewwidth;
        rs.viewheight = s.viewheight;
        rs.players = uint8_t(s.players);
        rs.mode = uint8_t(s.mode);
        r.rec.others.reserve(r.rec.frames.capacity() * (kReplaySlots - 1));
        r.rec.computer.reserve(r.rec.frames.capacity());
    }
    return true;
}

std::string encodeNetWorld(Game& g) {
    // A file: its name and size on a line of their own, then its bytes.
    std::string out = std::string(kNetWorldHead) + "\n";
    auto put = [&](const std::string& name, const std::string& bytes) {
        out += name + " " + std::to_string(bytes.size()) + "\n";
        out += bytes;
    };
    for (const ReplayFileEntry& f : worldSaveFiles(g)) put(f.name, f.bytes);
    const World& w = g.world;
    // With the seats the score shown, which a save does not keep (loading starts it anew) but the
    // world's hash counts.
    std::string seats = "spieler=" + std::to_string(w.players) + "\npunkte=" + std::to_string(int64_t(w.score)) + "\n";
    for (int k = 0; k < kPlayerSlots; ++k)
        seats += "platz" + std::to_string(k) + "=" + std::to_string(w.playership[size_t(k)]) + "," +
                 std::to_string(w.playersel[size_t(k)]) + "," + std::to_string(w.playerai[size_t(k)] ? 1 : 0) + "," +
                 std::to_string(w.playerteam[size_t(k)]) + "\n";
    put(kSeatsName, seats);
    return out;
}

bool decodeNetWorld(std::string_view bytes, SaveFiles& files, std::string& seats, std::string& error) {
    files.clear();
    seats.clear();
    auto bad = [&](const std::string& why) {
        error = "Die Spielwelt des Gastgebers ist fehlerhaft (" + why + ")";
        files.clear();
        return false;
    };
    if (bytes.size() > net::kMaxWorldBytes) return bad("zu gross");
    const std::string head = std::string(kNetWorldHead) + "\n";
    if (bytes.substr(0, head.size()) != head) return bad("keine Spielwelt dieses Spiels");
    std::string_view rest = bytes.substr(head.size());
    bool haveSeats = false;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        if (eol == std::string_view::npos || eol > 40) return bad("Kopfzeile");
        const std::string_view line = rest.substr(0, eol);
        const size_t sp = line.find(' ');
        if (sp == std::string_view::npos) return bad("Kopfzeile");
        const std::string name(line.substr(0, sp));
        long size = 0;
        if (!number(line.substr(sp + 1), 0, long(net::kMaxWorldBytes), size)) return bad("Gr\xf6sse von " + name);
        rest = rest.substr(eol + 1);
        if (size_t(size) > rest.size()) return bad("zu kurz");
        // Only the files a save has, each once: nothing else is taken.
        const bool isSeats = name == kSeatsName;
        if (!isSeats && !saveWorldFile(name)) return bad("unbekannte Datei");
        if ((isSeats && haveSeats) || saveFile(files, name) || files.size() >= kNetWorldFiles) return bad(name + " doppelt");
        if (isSeats) {
            seats = std::string(rest.substr(0, size_t(size)));
            haveSeats = true;
        } else {
            files.push_back({name, std::string(rest.substr(0, size_t(size)))});
        }
        rest = rest.substr(size_t(size));
    }
    if (!haveSeats || !saveFile(files, "stand.ini")) return bad("unvollst\xe4ndig");
    return true;
}

namespace {

// The seats' text into the world; false when a value is out of range.
bool takeSeats(World& w, std::string_view text) {
    std::array<int16_t, kPlayerSlots> ship{}, sel{}, team{};
    std::array<bool, kPlayerSlots> ai{};
    long players = -1, score = 0;
    bool haveScore = false;
    int seen = 0;
    for (std::string_view line : textLines(text)) {
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view key = line.substr(0, eq), v = line.substr(eq + 1);
        if (key == "spieler") {
            if (!number(v, 2, kPlayerSlots, players)) return false;
            continue;
        }
        if (key == "punkte") {
            if (!number(v, -2147483647L, 2147483647L, score)) return false;
            haveScore = true;
            continue;
        }
        if (key.size() != 6 || key.substr(0, 5) != "platz" || key[5] < '0' || key[5] >= char('0' + kPlayerSlots))
            return false;
        const size_t k = size_t(key[5] - '0');
        long vals[4];
        size_t at = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t comma = i < 3 ? v.find(',', at) : v.size();
            if (comma == std::string_view::npos) return false;
            const long lo = i == 2 ? 0 : -32768, hi = i == 2 ? 1 : 32767;
            if (!number(v.substr(at, comma - at), lo, hi, vals[i])) return false;
            at = comma + 1;
        }
        if (vals[0] < -1 || vals[0] >= kShips) return false;
        ship[k] = int16_t(vals[0]);
        sel[k] = int16_t(vals[1]);
        ai[k] = vals[2] == 1;
        team[k] = int16_t(vals[3]);
        seen |= 1 << k;
    }
    if (players < 2 || !haveScore || seen != (1 << kPlayerSlots) - 1) return false;
    w.players = int(players);
    w.score = score;
    w.playership = ship;
    w.playersel = sel;
    w.playerai = ai;
    w.playerteam = team;
    return true;
}

}  // namespace

bool joinNetGame(Game& g, const NetStart& s, int localSlot, std::string_view world, std::string& error) {
    SaveFiles files;
    std::string seats;
    if (!decodeNetWorld(world, files, seats, error)) return false;
    // Laid out as at the start (the save checked, the own view, the rules' settings), then the
    // running world over it.
    if (!beginNetGame(g, s, localSlot, error)) return false;
    GameStart gs;
    gs.save = s.save;
    gs.files = &files;
    gs.difficulty = s.difficulty;
    gs.record = false;
    World& w = g.world;
    if (!beginGame(g, gs)) {
        error = "Die Spielwelt des Gastgebers l\xe4sst sich nicht laden";
        return false;
    }
    if (!takeSeats(w, seats)) {
        error = "Die Spielwelt des Gastgebers ist fehlerhaft (Pl\xe4tze)";
        return false;
    }
    if (localSlot >= w.players) {
        error = tr("Kein Platz ") + std::to_string(localSlot + 1) + tr(" in diesem Spiel");
        return false;
    }
    // What the layout does not keep: the rules' screen and settings of the start record.
    w.SWidth = s.swidth;
    w.SHeight = s.sheight;
    w.viewwidth = s.viewwidth;
    w.viewheight = s.viewheight;
    w.detail = std::clamp(s.detail, 0, 10);
    g.shell.kipertick = s.kiPerTick;
    // A game joined late is not recorded: its start is no save on this machine's disk.
    g.replay.recording = false;
    return true;
}

}  // namespace korvat
