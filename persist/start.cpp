// Every way into a game lays the world out here, from the same inputs: the save folder (or a
// replay's copy of its files), the random state, the difficulty and the settings the rules read.
// Nothing the demonstration behind the menu, an earlier game or the window left behind reaches
// the new world: it starts from the state start-up left before the demonstration was loaded.
#include <algorithm>
#include <memory>
#include <string>

#include "core/texts.h"
#include "persist/persist.h"
#include "render/render.h"

namespace korvat {

// The world as start-up laid it out, before the demonstration: the tables, the script and
// sector state, the opponents' cursors and the few counters a save keeps beside them.
struct FreshStart {
    World world;
    MissionState missions;
    AiState ai;
    bool flip = false;
    int16_t selweapon = 0;
    int16_t aimtimer = 0;
    int16_t hudspin = 0;
    int16_t sweep = 0;
};

namespace {

constexpr size_t kRecordReserve = 60000;  // an hour of ticks of 60 ms

// What of the world is the player's machine and choice rather than the game's: the screen and
// view, the devices, the options. A new game keeps these as they stand.
void keepSettings(World& to, const World& from) {
    to.mo = from.mo;
    to.oldmo = from.oldmo;
    to.SWidth = from.SWidth;
    to.SHeight = from.SHeight;
    to.ScreenWidth = from.ScreenWidth;
    to.ScreenHeight = from.ScreenHeight;
    to.screencolors = from.screencolors;
    to.grdivi = from.grdivi;
    to.soundmod = from.soundmod;
    to.blurmode = from.blurmode;
    to.waiting = from.waiting;
    to.loading = from.loading;
    to.autoflag = from.autoflag;
    to.lade = from.lade;
    to.volume = from.volume;
    to.fullscreen = from.fullscreen;
    to.detail = from.detail;
    to.viewwidth = from.viewwidth;
    to.viewheight = from.viewheight;
    to.autopilot = from.autopilot;
}

// The defined empty state: the fresh world with the player's settings.
void layFresh(Game& g) {
    // The game's own asteroid pictures (the fresh state names none).
    restoreAsteroidPictures(g, "", "");
    static const FreshStart kBare{};
    const FreshStart& f = g.persist.fresh ? *g.persist.fresh : kBare;
    auto now = std::make_unique<World>(g.world);
    g.world = f.world;
    keepSettings(g.world, *now);
    g.missions = f.missions;
    g.ai = f.ai;
    g.combat.flip = f.flip;
    g.combat.grid.live = false;
    g.input.selweapon = f.selweapon;
    g.input.aimtimer = f.aimtimer;
    g.render.screen.hudspin = f.hudspin;
    g.render.screen.sweep = f.sweep;
    PersistState& p = g.persist;
    p.kampagne.clear();
    p.mission.clear();
    p.missionscore = 0;
    g.render.screen.msglogcount = 0;
}

}  // namespace

void keepFreshStart(Game& g) {
    auto f = std::make_shared<FreshStart>();
    f->world = g.world;
    f->missions = g.missions;
    f->ai = g.ai;
    f->flip = g.combat.flip;
    f->selweapon = g.input.selweapon;
    f->aimtimer = g.input.aimtimer;
    f->hudspin = g.render.screen.hudspin;
    f->sweep = g.render.screen.sweep;
    g.persist.fresh = std::move(f);
}

bool beginGame(Game& g, const GameStart& s) {
    World& w = g.world;
    PersistState& p = g.persist;
    // The save's files first: a save that cannot be read leaves the running game alone.
    SaveFiles read;
    if (!s.files && !guardProc([&] { read = readSaveFiles(g, s.save); },
                               [&](const GameError& e) { loadRefused(g, s.save, e); }))
        return false;
    const SaveFiles& files = s.files ? *s.files : read;
    const bool stand = saveFile(files, "stand.ini") != nullptr;

    layFresh(g);
    if (s.seed >= 0) g.rnd.seed(s.seed);
    w.difficulty = std::clamp(s.difficulty >= 0 ? s.difficulty : p.difficultychoice, 0, 2);
    w.menuopen = kFalse;
    // A campaign's mission is played in its own sector, any other save in the fresh one (a
    // saved game's stand.ini names its own, which loading enters).
    Campaign c;
    int index = 0;
    std::string sector = g.missions.sector;
    if (s.ownsector && findMission(g, s.save, c, index) && !c.missions[size_t(index)].sector.empty())
        sector = c.missions[size_t(index)].sector;
    if (!sector.empty()) {
        enterSector(g, sector);
        g.missions.sector = sector;
    }
    const bool loaded = loadgame(g, s.save, &files);
    w.mo = kModeGame;
    if (s.carry > 0 && !stand) {
        guard([&] { at(w.shipstats, w.owni).score = s.carry; });
        p.missionscore = s.carry;
    }
    if (s.rules) {
        g.rnd.state = s.rules->rnd & 0xFFFFFFu;
        w.detail = std::clamp(s.rules->detail, 0, 10);
        w.autopilot = vb(s.rules->autopilot);
    }
    if (s.autopilot) w.autopilot = kTrue;

    ReplayState& r = g.replay;
    r.recording = false;
    r.rec = Replay{};
    if (!s.record) return loaded;
    // The player's own game (a "Nochmal" after a replay's lost mission too): the devices feed it.
    r.playing = false;
    g.input.fed = false;
    if (!loaded) return false;
    // The recording starts from what was laid out: the save's files, the random state and the
    // settings after the layout, the difficulty and the score carried.
    ReplayStart& rs = r.rec.start;
    size_t total = 0;
    for (const ReplayFileEntry& f : files) total += f.bytes.size();
    if (total > kReplayMaxStart || files.size() > kReplayMaxFiles) {
        newmessage(g, N_("Dieses Spiel kann nicht aufgezeichnet werden: der Spielstand ist zu gross"), false);
        WriteLn(g, "Aufzeichnung von " + s.save + " nicht moeglich: " + std::to_string(total) + " Bytes");
        return loaded;
    }
    rs.save = s.save;
    rs.files = files;
    static_cast<RulesStart&>(rs) = rulesNow(g, g.shell.kipertick);
    rs.difficulty = w.difficulty;
    rs.carry = s.carry > 0 && !stand ? s.carry : 0;
    // Room for an hour of ticks, so that recording allocates nothing inside a tick before then.
    r.rec.frames.reserve(kRecordReserve);
    r.rec.hashes.reserve(kRecordReserve / kReplayHashEvery + 1);
    r.recording = true;
    return loaded;
}

void requestGame(Game& g, const PendingStart& s) {
    g.persist.pending = s;
    g.persist.pending.wanted = true;
}

bool beginRequestedGame(Game& g) {
    PendingStart& p = g.persist.pending;
    if (!p.wanted) return false;
    p.wanted = false;
    GameStart s;
    s.save = p.save;
    s.seed = p.seed;
    s.difficulty = p.difficulty;
    s.carry = p.carry;
    beginGame(g, s);
    return true;
}

}  // namespace korvat
