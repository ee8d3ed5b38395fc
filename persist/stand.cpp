// The state of a saved game beyond its four record files: "stand.ini" names the campaign, the
// mission and the script line and holds the game-wide values as text, one row each of the table in
// context/stand_fields.cpp; "stand.dat" holds the tables the record files leave out (controls,
// statistics, bonus items, ship templates, the effects that still hit, the gate). Together they
// let a loaded game go on exactly as if it had never been saved.
#include <charconv>
#include <cstdint>
#include <ctime>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "context/stand_fields.h"
#include "core/textlines.h"
#include "core/durable.h"
#include "core/readfile.h"
#include "core/textnumbers.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "render/render.h"

namespace korvat {

namespace {

namespace fs = std::filesystem;

constexpr int kStandVersion = 1;

// Appends or reads members one after another, little-endian; one member list serves both.
struct StandWriter {
    std::string out;
    // Puts the low byte out first by shifting, so the file does not depend on the machine's byte
    // order: 0x1234 in two bytes becomes 34 12.
    void raw(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(uint8_t(v >> (8 * i))));
    }
    // The overload picked by a member's declared type sets its width in the file, so a changed
    // member type changes the layout of stand.dat. The cast to the unsigned type of that width
    // keeps the bits: an Integer of -2 goes out as FE FF, and StandReader casts it back to -2.
    void operator()(const Long& f) { raw(static_cast<uint32_t>(f.v), 4); }
    void operator()(const Integer& f) { raw(static_cast<uint16_t>(f.v), 2); }
    void operator()(const Byte& f) { raw(f.v, 1); }
    void operator()(const Currency& f) { raw(static_cast<uint64_t>(f.raw), 8); }
    void operator()(const int& f) { raw(static_cast<uint32_t>(f), 4); }
    void operator()(const int16_t& f) { raw(static_cast<uint16_t>(f), 2); }
    void operator()(const bool& f) { raw(f ? 1 : 0, 1); }
    void operator()(const objrec& r) {
        uint8_t b[kObjrecSize];
        packObjrec(r, b);
        out.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    void operator()(const partrec& r) {
        uint8_t b[kPartrecSize];
        packPartrec(r, b);
        out.append(reinterpret_cast<const char*>(b), sizeof b);
    }
};

struct StandReader {
    const std::string& in;
    size_t pos = 0;
    bool shortfile = false;  // the file ended early: what is missing keeps its value
    // Once one read has failed, shortfile stays set and refuses every later one, even one that
    // would fit. With three bytes left a Long is refused, and so is a Byte after it, which would
    // otherwise take a byte of the Long.
    bool have(size_t n) {
        if (pos + n > in.size()) shortfile = true;
        return !shortfile;
    }
    // Does no bounds check of its own: callers ask have() for the same count first. The cast to
    // uint8_t stops a char above 0x7F from being sign-extended over the higher bytes.
    uint64_t raw(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(in[pos++])) << (8 * i);
        return v;
    }
    void operator()(Long& f) { if (have(4)) f.v = static_cast<int32_t>(static_cast<uint32_t>(raw(4))); }
    void operator()(Integer& f) { if (have(2)) f.v = static_cast<int16_t>(static_cast<uint16_t>(raw(2))); }
    void operator()(Byte& f) { if (have(1)) f.v = static_cast<uint8_t>(raw(1)); }
    void operator()(Currency& f) { if (have(8)) f.raw = static_cast<int64_t>(raw(8)); }
    void operator()(int& f) { if (have(4)) f = static_cast<int32_t>(static_cast<uint32_t>(raw(4))); }
    void operator()(int16_t& f) { if (have(2)) f = static_cast<int16_t>(static_cast<uint16_t>(raw(2))); }
    void operator()(bool& f) { if (have(1)) f = raw(1) != 0; }
    void operator()(objrec& r) {
        if (!have(kObjrecSize)) return;
        // The record is unpacked in place and not through raw(), so pos is moved by hand, by the
        // same fixed size the writer appended. clampLevels goes over the record before the game
        // can use what the file held.
        unpackObjrec(reinterpret_cast<const uint8_t*>(in.data() + pos), r);
        clampLevels(r);
        pos += kObjrecSize;
    }
    void operator()(partrec& r) {
        if (!have(kPartrecSize)) return;
        unpackPartrec(reinterpret_cast<const uint8_t*>(in.data() + pos), r);
        pos += kPartrecSize;
    }
};

template <class R, class V>
void ctlMembers(R& r, V& v) {
    v(r.warp); v(r.slot); v(r.fire); v(r.firemissile); v(r.firephaser); v(r.fireegun); v(r.sel);
    v(r.accel); v(r.brake); v(r.left); v(r.right); v(r.strafea); v(r.strafed); v(r.speed);
    v(r.special); v(r.specialfire);
}

template <class R, class V>
void statMembers(R& r, V& v) {
    v(r.score); v(r.kills); v(r.deaths); v(r.unused);
}

template <class R, class V>
void pickupMembers(R& r, V& v) {
    v(r.x); v(r.y); v(r.vx); v(r.vy); v(r.frame); v(r.active); v(r.refill); v(r.life); v(r.egun);
    v(r.missilekind); v(r.phaserlevel); v(r.mklevel); v(r.shieldlevel); v(r.missiles);
    v(r.admissiles); v(r.detpacks); v(r.droppedby); v(r.blip);
}

template <class R, class V>
void starMembers(R& r, V& v) {
    v(r.sx); v(r.sy); v(r.dsx); v(r.dsy); v(r.layerflag); v(r.depth);
}

// Everything of the running game that the record files and stand.ini leave out, in one order
// for writing and reading.
template <class G, class V>
void standTables(G& g, V& v) {
    // One instantiation writes for standTexts, the other reads for restoreStand. stand.dat has no
    // tags, lengths or version, so adding, removing or moving a member shifts all that follows it
    // in files already saved. The number of ships below depends on w.shipmax, so the reader needs
    // the writer's value in place before this runs. With shipmax 5 the loop takes slots 6 to
    // kShips - 1; the test for i >= 0 skips the slots a shipmax below -1 would name.
    auto& w = g.world;
    // The ship slots beyond shipmax, which ships.dat leaves out: a later "setgnumships" brings
    // them back into play as they were.
    for (int64_t i = int64_t(w.shipmax) + 1; i < kShips; ++i)
        if (i >= 0) v(w.ships[size_t(i)]);
    for (auto& r : w.shipctl) ctlMembers(r, v);
    for (auto& r : w.shipstats) statMembers(r, v);
    for (auto& r : w.pickups) pickupMembers(r, v);
    for (auto& r : w.shiptemplates) pickupMembers(r, v);
    for (auto& r : w.gate) v(r);
    for (auto& r : w.bgobjects) v(r);
    for (auto& r : w.hitflares) v(r);
    for (auto& r : w.flashes) v(r);
    for (auto& r : w.explosions) v(r);
    for (auto& r : w.smoke) v(r);
    for (auto& r : w.sparks) v(r);
    for (auto& r : w.fragments) v(r);
    for (auto& r : w.cinders) v(r);
    for (auto& r : w.bolts) v(r);
    for (auto& c : w.boltcolors) {
        v(c.r); v(c.g); v(c.b);
    }
    for (auto& r : w.starlayers) starMembers(r, v);
    v(w.shipbox.left); v(w.shipbox.top); v(w.shipbox.right); v(w.shipbox.bottom);
    v(w.crashrec);
    // restoreStand checks these cursors against the sizes of their tables once they are read, so a
    // cursor added here needs an entry in its list too.
    for (int* c : {&w.shotcursor, &w.rocketcursor, &w.flashcursor, &w.explosioncursor, &w.smokecursor,
                   &w.sparkcursor, &w.fragmentcursor, &w.cindercursor, &w.boltcursor, &w.pickupcursor,
                   &w.hitflarecursor})
        v(*c);
    v(w.shakex); v(w.shakey); v(w.getroffen); v(w.alert); v(w.smdi); v(w.parallaxx); v(w.parallaxy);
    v(w.sounddir); v(w.zoom); v(w.firstai);
    v(g.ai.aiturn); v(g.ai.enemyscan); v(g.ai.prey);
    v(g.combat.flip);
    v(g.input.selweapon); v(g.input.aimtimer);
    v(g.render.screen.hudspin); v(g.render.screen.sweep);
}

std::string number(int64_t v) { return std::to_string(v); }

// The value of a key, or the fallback.
std::string value(const std::map<std::string, std::string>& kv, const std::string& key, const std::string& fallback = {}) {
    auto it = kv.find(key);
    // A key present with nothing after its '=' gives the empty text, not the fallback.
    return it == kv.end() ? fallback : it->second;
}

// A whole number of a key; a missing or bad value keeps the fallback.
int64_t whole(const std::map<std::string, std::string>& kv, const std::string& key, int64_t fallback) {
    auto it = kv.find(key);
    if (it == kv.end() || it->second.empty()) return fallback;
    int64_t v = 0;
    const std::string& t = it->second;
    // from_chars takes a leading minus but no plus sign and no blanks, and the check of end
    // refuses anything left over: "-3" gives -3, while "+3", "3 " and "3x" give the fallback, as
    // does a number too large for 64 bits.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return fallback;
    return v;
}

// The time of the save as the load page shows it ("13.12.2026 16:40").
std::string localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M", &tm);
    return buf;
}

// The text stand.ini holds for a row.
std::string standText(Game& g, const StandField& f) {
    switch (f.kind) {
        case StandKind::Version: return number(kStandVersion);
        case StandKind::Title: return missionTitle(g, g.persist.mission);
        case StandKind::Time: return localTime();
        // -1 stands for no open script, and reopenScript takes any negative line that way; 0 is a
        // script open with no line read.
        case StandKind::ScriptLine: return number(g.missions.scriptopen ? g.missions.scriptlines : -1);
        case StandKind::Score: return number(at(g.world.shipstats, g.world.owni).score);
        case StandKind::Difficulty: return difficultyName(int(f.field(g).number()));
        case StandKind::Text: return f.field(g).text();
        case StandKind::Flag: return number(f.field(g).number() != 0 ? 1 : 0);
        case StandKind::Number:
        case StandKind::Slot:
        case StandKind::Random: return number(f.field(g).number());
    }
    return {};
}

// The mission's script, on at the line after the last one read.
void reopenScript(Game& g, int64_t line) {
    MissionState& m = g.missions;
    const PersistState& p = g.persist;
    // Clears the script state before any return or error, so that a save without a mission or
    // script line leaves none of the earlier game's script running. The mission comes from
    // g.persist, so it must be set before this is called.
    m.scriptopen = false;
    m.scripttext.clear();
    m.scriptpos = 0;
    m.scriptlines = 0;
    if (p.mission.empty() || line < 0) return;
    guardProc(
        [&] {
            openScript(g, "\\saves\\" + p.mission + "\\ini.korvats");
            for (int64_t i = 0; i < line && m.scriptpos < m.scripttext.size(); ++i) {
                size_t end = m.scripttext.find('\n', m.scriptpos);
                m.scriptpos = end == std::string::npos ? m.scripttext.size() : end + 1;
                ++m.scriptlines;
            }
        },
        [&](const GameError& e) {
            WriteLn(g, "Skript der Mission " + p.mission + ": " + std::to_string(e.number()) + " " + e.description());
            m.scriptopen = false;
        });
}

// Sets a row's field from the save's keys; a value that does not fit keeps the field.
void restoreField(Game& g, const StandField& f, const std::map<std::string, std::string>& kv) {
    if (!f.field) {
        // The player's score is read after the statistics of stand.dat, which hold it too.
        if (f.kind == StandKind::ScriptLine) reopenScript(g, whole(kv, f.key, -1));
        return;
    }
    const FieldRef r = f.field(g);
    const bool keep = f.missing == StandMissing::Keep;
    switch (f.kind) {
        case StandKind::Text: r.setText(value(kv, f.key, keep ? r.text() : std::string())); break;
        case StandKind::Flag: r.setNumber(whole(kv, f.key, f.fallback) != 0 ? 1 : 0); break;
        case StandKind::Difficulty:
            guard([&] {
                // A missing key counts as "normal"; a word difficultyOf does not know gives -1 and
                // is stored as 1, normal too.
                const int d = difficultyOf(value(kv, f.key, "normal"));
                r.setNumber(d < 0 ? 1 : d);
            });
            break;
        case StandKind::Slot:
            guard([&] {
                // A Player row without a usable value falls back to owni as it stands when the row
                // is reached, so the order of the rows matters.
                const int64_t o = whole(kv, f.key, f.missing == StandMissing::Player ? int64_t(g.world.owni) : f.fallback);
                // The result is dropped: at() is called only for its range check, and when it
                // refuses the slot, guard ends the block before setNumber.
                at(g.world.ships, o);
                r.setNumber(o);
            });
            break;
        case StandKind::Random:
            // Only the low 24 bits are kept, as beginGame does with a replay's random state:
            // 0x1234567 becomes 0x234567.
            guard([&] { r.setNumber(static_cast<uint32_t>(whole(kv, f.key, r.number())) & 0xFFFFFFu); });
            break;
        default: guard([&] { r.setNumber(whole(kv, f.key, keep ? r.number() : f.fallback)); }); break;
    }
}

}  // namespace

const char* difficultyName(int d) {
    switch (d) {
        case 0: return "leicht";
        case 2: return "schwer";
        default: return "normal";
    }
}

// Matches two spellings of each word alone, so "LEICHT" gives -1. Callers decide what that means:
// restoreField makes it 1, standHeadOf hands it on.
int difficultyOf(std::string_view name) {
    if (name == "leicht" || name == "Leicht") return 0;
    if (name == "schwer" || name == "Schwer") return 2;
    if (name == "normal" || name == "Normal") return 1;
    return -1;
}

std::map<std::string, std::string> readIni(const fs::path& file) {
    std::string text;
    if (!guard([&] { text = readWholeFile(file, kMaxTextFile); })) return {};
    return parseIni(text);
}

std::map<std::string, std::string> parseIni(std::string_view text) {
    std::map<std::string, std::string> kv;
    for (const std::string& line : textLines(text)) {
        const size_t eq = line.find('=');
        // The split is at the first '=', so a value may hold more of them: "a=b=c" gives key "a"
        // and value "b=c". Blanks are not trimmed, section lines do not separate keys, and emplace
        // keeps the first of two equal keys.
        if (line.empty() || line[0] == '#' || line[0] == '[' || eq == std::string::npos) continue;
        kv.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return kv;
}

void standTexts(Game& g, std::string& ini, std::string& dat) {
    std::string t;
    t += "[stand]\r\n";
    for (const StandField& f : standFields()) {
        // A row marked onlySet is left out while its number equals the fallback, which is what
        // restoreField sets for a missing plain number unless the row says Keep.
        if (f.onlySet && f.field && f.field(g).number() == f.fallback) continue;
        t += f.key;
        t += '=';
        // One line per value: line breaks in a text would end it.
        for (char c : standText(g, f)) t += (c == '\r' || c == '\n') ? ' ' : c;
        t += "\r\n";
    }
    ini = std::move(t);
    StandWriter out;
    standTables(g, out);
    dat = std::move(out.out);
}

bool writeStand(Game& g, const fs::path& dir, std::error_code& ec) {
    std::string ini, dat;
    standTexts(g, ini, dat);
    // Both texts are complete before the first write, and && stops at the first failure, so ec
    // tells of the file that failed.
    return writeFileSynced(dir / "stand.ini", ini, ec) && writeFileSynced(dir / "stand.dat", dat, ec);
}

void restoreAsteroidPictures(Game& g, const std::string& big, const std::string& small) {
    // An empty name stands for the game's own picture from picnames. The comparison needs the
    // names of the pictures now loaded, so layFresh calls this before it replaces g.missions.
    MissionState& m = g.missions;
    PictureTables& pt = g.render.pt;
    // Only a picture that differs is loaded again.
    if (big != m.astpic1)
        guard([&] {
            if (!big.empty()) refuseOutside(g, big);
            DDcreatesurface(g, pt.pics[kPicAsteroid], big.empty() ? picnames[kPicAsteroid] : big,
                            pt.picrects[kPicAsteroid], 0, !big.empty());
        });
    if (small != m.astpic2)
        guard([&] {
            if (!small.empty()) refuseOutside(g, small);
            DDcreatesurface(g, pt.pics[kPicDecor], small.empty() ? picnames[kPicDecor] : small, pt.picrects[kPicDecor],
                            0, !small.empty());
        });
    m.astpic1 = big;
    m.astpic2 = small;
}

void writePreview(Game& g, const fs::path& file) {
    const Surface& bb = g.render.backbuffer;
    if (bb.w <= 0 || bb.h <= 0) return;
    Surface small = makeSurface(kPreviewW, kPreviewH);
    copyStretch(small, RECT{0, 0, kPreviewW, kPreviewH}, bb, RECT{0, 0, int32_t(bb.w), int32_t(bb.h)}, false);
    std::error_code ec;
    if (writeScreenshotBmp(small, file)) syncFile(file, ec);
}

bool hasStand(const Game&, const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "stand.ini", ec);
}

void readStandHead(const Game& g, const fs::path& dir, StandHead& head) {
    std::string text;
    // If the read fails, text stays empty and standHeadOf fills the head with empty texts, shipmax
    // -1 and difficulty 1.
    guard([&] { text = readWholeFile(dir / "stand.ini", kMaxTextFile); });
    standHeadOf(g, text, head);
}

void standHeadOf(const Game&, std::string_view ini, StandHead& head) {
    const auto kv = parseIni(ini);
    head.kampagne = value(kv, "kampagne");
    head.mission = value(kv, "mission");
    head.titel = value(kv, "titel");
    head.zeit = value(kv, "zeit");
    head.shipmax = whole(kv, "schiffe", -1);
    head.sector = value(kv, "sektor");
    head.astpic1 = value(kv, "asteroiden1");
    head.astpic2 = value(kv, "asteroiden2");
    head.difficulty = difficultyOf(value(kv, "schwierigkeit", "normal"));
}

void restoreStand(Game& g, std::string_view save, std::string_view ini, const std::string& bin) {
    World& w = g.world;
    const auto kv = parseIni(ini);
    for (const StandField& f : standFields())
        if (f.restored) restoreField(g, f, kv);
    // The tables the record files leave out.
    {
        StandReader in{bin};
        standTables(g, in);
        // A short file does not stop the load: what was read before the gap stands. Bytes beyond
        // the last member go unnoticed.
        if (in.shortfile) WriteLn(g, "Spielstand " + std::string(save) + ": stand.dat unvollstaendig");
        // A cursor outside its table (a damaged file) starts that table from its beginning: the
        // next effect must not be written outside it.
        const std::pair<int*, int> cursors[] = {
            {&w.shotcursor, kShots},       {&w.rocketcursor, kRockets},     {&w.flashcursor, kFlashes},
            {&w.explosioncursor, kExplosions}, {&w.smokecursor, kSmoke},    {&w.sparkcursor, kSparks},
            {&w.fragmentcursor, kFragments}, {&w.cindercursor, kCinders},   {&w.boltcursor, kBolts},
            {&w.pickupcursor, kPickups},   {&w.hitflarecursor, kShips}};
        for (const auto& [c, size] : cursors)
            if (*c < 0 || *c >= size) {
                WriteLn(g, "Spielstand " + std::string(save) + ": Zeiger " + std::to_string(*c) + " ausserhalb der Tabelle");
                *c = 0;
            }
    }
    // Must follow standTables, which sets the score of the same slot from stand.dat, and the rows
    // above, which may set owni.
    guard([&] { at(w.shipstats, w.owni).score = whole(kv, standField("punkte").key, 0); });
}

}  // namespace korvat
