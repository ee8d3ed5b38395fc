// The mission script: one line per tick, 34 commands, timing by the go-on flag `scriptrun`.
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/texts.h"
#include "core/textnumbers.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "world/world.h"

namespace korvat {
namespace {

// The commands by keyword index. Their trailing blanks and " = " belong to the keyword.
constexpr std::array<std::string_view, kKeywords> kKeywordTable = {
    "fadeinfo",          // 0 kCmdFadeInfo
    "loadgame ",         // 1 kCmdLoadGame
    "newmessage",        // 2 kCmdNewMessage
    "untilkey:",         // 3 kCmdUntilKey
    "untilnoalien:",     // 4 kCmdUntilNoAlien
    "insertarmada ",     // 5 kCmdInsertArmada
    "insertship ",       // 6 kCmdInsertShip
    "insertedshipx = ",  // 7 kCmdInsertedShipX
    "insertedshipy = ",  // 8 kCmdInsertedShipY
    "insertedshipfriendly",  // 9 kCmdInsertedShipFriendly
    "setfocusonship ",   // 10 kCmdSetFocusOnShip
    "setzoom ",          // 11 kCmdSetZoom
    "warte ",            // 12 kCmdWait
    "clear",             // 13 kCmdClear
    "Movieon",           // 14 kCmdMovieOn
    "Movieoff",          // 15 kCmdMovieOff
    "autopiloton",       // 16 kCmdAutopilotOn
    "autopilotoff",      // 17 kCmdAutopilotOff
    "setgnumships ",     // 18 kCmdSetNumShips
    "editshipconfig ",   // 19 kCmdEditShipConfig
    "primaryweapon = ",  // 20 kCmdPrimaryWeapon
    "shild = ",          // 21 kCmdShield
    "ligup = ",          // 22 kCmdLightningUp
    "phup = ",           // 23 kCmdPhaserUp
    "admissiles = ",     // 24 kCmdAdMissiles
    "missiles = ",       // 25 kCmdMissiles
    "detopacks = ",      // 26 kCmdDetPacks
    "loadmap ",          // 27 kCmdLoadMap
    "jumpgatepath = ",   // 28 kCmdJumpGatePath
    "nextlevel",         // 29 kCmdNextLevel
    "fadegrafik ",       // 30 kCmdFadeGraphic
    "fadetext ",         // 31 kCmdFadeText
    "loadastroids1 ",    // 32 kCmdLoadAsteroids1
    "loadastroids2 ",    // 33 kCmdLoadAsteroids2
    "", "", "", "", "", "", "",  // 34..40
};

// Reads the next line of a text held in memory (CR LF, LF tolerated).
void nextLine(const std::string& text, size_t& pos, std::string& line) {
    line.clear();
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > pos && text[stop - 1] == '\r') --stop;
    line.append(text, pos, stop - pos);
    pos = end < text.size() ? end + 1 : end;
}

// Starts a fade-info screen of the given mode.
void startFade(Game& g, std::string_view mode, std::string_view file) {
    ScreenState& s = g.render.screen;
    s.fademode = mode;
    s.fadephase = 1;
    if (!file.empty()) s.fadefile = file;
    fadeinfo(g, "");
}

// A mission of the running campaign is won and the script goes on to the next one: what the
// player did in it is kept for the summary the next mission shows at its start.
void noteWonMission(Game& g, std::string_view next) {
    const World& w = g.world;
    PersistState& p = g.persist;
    p.summary.clear();
    Campaign c;
    int index = 0;
    if (w.mo != kModeGame || p.kampagne.empty() || p.mission.empty()) return;
    if (!findMission(g, next, c, index) || c.folder != p.kampagne) return;
    const statrec& own = at(w.shipstats, w.owni);
    const int64_t team = at(w.ships, w.owni).team;
    int64_t losses = 0;
    for (int64_t i = 0; i <= w.shipmax; ++i)
        if (at(w.ships, i).team == team) losses += int64_t(at(w.shipstats, i).deaths);
    const long ticks = std::max(0L, g.shell.tickcount - p.missionbegan);
    const long seconds = ticks * 60 / 1000;
    char time[48];
    std::snprintf(time, sizeof time, "%ld:%02ld", seconds / 60, seconds % 60);
    p.summary = {shownMissionTitle(g, p.mission) + tr(" erf\xfcllt"),
                 tr("Punkte: ") + std::to_string(int64_t(own.score) - p.missionscore) + tr("   (insgesamt ") +
                     std::to_string(int64_t(own.score)) + ")",
                 tr("Absch\xfcsse: ") + std::to_string(int64_t(own.kills)) + tr("   Verluste: ") +
                     std::to_string(losses) + tr("   Zeit: ") + time,
                 tr("Weiter: ") + shownMissionTitle(g, next)};
}

// The template the equipment commands change.
pickuprec& selectedTemplate(Game& g) {
    return at(g.world.shiptemplates, g.missions.templatesel);
}

}  // namespace

std::string_view scriptKeyword(int k) { return k == kCmdObjective ? kObjectiveKeyword : at(kKeywordTable, k); }

void setObjective(Game& g, std::string_view text) {
    MissionState& m = g.missions;
    int mark = -1;
    if (text.rfind("@tor ", 0) == 0) {
        mark = kMarkGate;
        text.remove_prefix(5);
    } else if (text.size() > 1 && text[0] == '@') {
        const size_t blank = text.find(' ');
        int slot = -1;
        const std::string_view num = text.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
        auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), slot);
        if (ec == std::errc() && end == num.data() + num.size() && slot >= 0 && slot < kShips) {
            mark = slot;
            text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        }
    }
    m.objective.assign(text.substr(0, kMaxObjective));
    m.objectivemark = mark;
    newmessage(g, tr("Neues Ziel: ") + std::string(trContent(m.objective)), true);
}

void campaignEndCheck(Game& g) {
    World& w = g.world;
    const PersistState& p = g.persist;
    if (w.mo != kModeGame || p.kampagne.empty() || p.mission.empty()) return;
    Campaign c;
    int index = 0;
    if (!findMission(g, p.mission, c, index) || size_t(index) + 1 != c.missions.size()) return;
    // The last mission's script has run out: the campaign is won.
    g.missions.objective.clear();
    g.missions.objectivemark = -1;
    newmessage(g, tr("Die Kampagne ") + std::string(trContent(c.title)) + tr(" ist gewonnen!"), true);
    w.mo = kModeWon;
}

int matchCommand(Game& g, std::string_view line) {
    matchKeyword(g, kObjectiveKeyword, line);
    if (g.missions.scriptarg != "fc") return kCmdObjective;
    int k = 0;
    for (; k < kKeywords; ++k) {
        matchKeyword(g, kKeywordTable[size_t(k)], line);
        if (g.missions.scriptarg != "fc") break;
    }
    return k;
}

void matchKeyword(Game& g, std::string_view keyword, std::string_view line) {
    std::string& arg = g.missions.scriptarg;
    if (line.substr(0, keyword.size()) == keyword && line.size() >= keyword.size())
        arg.assign(line.substr(keyword.size()));
    else
        arg.assign("fc");
}

void scriptWaitCheck(Game& g) {
    World& w = g.world;
    MissionState& m = g.missions;
    if (m.scriptcmd == kCmdWait) {
        w.scriptrun = kFalse;
        --m.waitticks;
        if (m.waitticks <= 0) w.scriptrun = kTrue;
    }
    if (m.scriptcmd == kCmdUntilNoAlien) {
        w.scriptrun = kFalse;
        const int64_t ownteam = at(w.ships, w.owni).team;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            const objrec& s = at(w.ships, i);
            if (s.active != 0 && s.team != ownteam) return;
        }
        w.scriptrun = kTrue;
    }
}

void gegnerweg(Game& g) {
    World& w = g.world;
    for (int64_t i = 0; i <= w.shipmax; ++i) {
        if (i == w.owni) continue;
        guard([&] {
            objrec& s = at(w.ships, i);
            s.active = kFalse;
            s.mklevel = 1;
            s.egun = 0;
            s.shiptype = 1;
            s.rigtype = 1;
        });
    }
    for (pickuprec& p : w.pickups) {
        p.active = kFalse;
        p.egun = 0;
        p.phaserlevel = 0;
        p.missiles = 0;
        p.detpacks = 0;
        p.admissiles = 0;
        p.shieldlevel = 1;
    }
    g.world.armadaqueue.clear();
}

void scriptStep(Game& g) {
    World& w = g.world;
    MissionState& m = g.missions;
    scriptWaitCheck(g);
    if (!m.scriptopen) raiseError(kErrBadFileName);
    if (m.scriptpos >= m.scripttext.size()) {
        w.scriptrun = kFalse;
        campaignEndCheck(g);
        return;
    }
    if (w.scriptrun == 0) return;
    nextLine(m.scripttext, m.scriptpos, m.scriptline);
    ++m.scriptlines;
    // Copies of the line and its argument: a command may open another script. Their room is
    // lent by the mission state and given back at the end (a step within this one gets none).
    std::string line, arg;
    line.swap(m.linecopy);
    arg.swap(m.argcopy);
    struct GiveBack {
        MissionState& m;
        std::string& line;
        std::string& arg;
        ~GiveBack() {
            m.linecopy.swap(line);
            m.argcopy.swap(arg);
        }
    } giveBack{m, line, arg};
    line.assign(m.scriptline);
    const int k = matchCommand(g, line);
    if (k >= kKeywords && k != kCmdObjective) return;  // only a line of exactly "fc" gets here
    m.scriptcmd = k;
    arg.assign(m.scriptarg);
    const std::string_view a = arg;
    switch (k) {
    case kCmdFadeInfo:  // fadeinfo: a caption between fades
        startFade(g, a, "");
        w.scriptrun = kFalse;
        break;
    case kCmdLoadGame:  // loadgame: the next mission
        refuseOutside(g, "\\saves\\" + arg);
        noteWonMission(g, a);
        loadgame(g, a);
        w.scriptrun = kTrue;
        break;
    case kCmdNewMessage:
        newmessage(g, a, false);
        break;
    case kCmdUntilKey:
        m.untilkeycode = static_cast<int>(Integer(scriptNumber(a)));
        w.scriptrun = kFalse;
        break;
    case kCmdUntilNoAlien:
        w.scriptrun = kFalse;
        break;
    case kCmdInsertArmada:  // insertarmada: the fleet arrives ship by ship
        g.world.armadaqueue = scaleFleet(arg, w.difficulty);
        w.scriptrun = kFalse;
        break;
    case kCmdInsertShip:
        insertship(g, static_cast<int>(Integer(scriptNumber(a))));
        break;
    case kCmdInsertedShipX: {  // insertedshipx = (from the player's ship)
        const int64_t own = at(w.ships, w.owni).x;
        at(w.ships, g.world.insertedslot).x = Long(double(own) + scriptVal(a));
        break;
    }
    case kCmdInsertedShipY: {
        const int64_t own = at(w.ships, w.owni).y;
        at(w.ships, g.world.insertedslot).y = Long(double(own) + scriptVal(a));
        break;
    }
    case kCmdInsertedShipFriendly:
        at(w.ships, g.world.insertedslot).team = at(w.ships, w.owni).team;
        break;
    case kCmdSetFocusOnShip: {
        const Integer slot = scriptNumber(a);
        at(w.ships, slot);  // a slot beyond the table is an error
        w.focusship = slot;
        break;
    }
    case kCmdSetZoom:
        m.zoomtarget = static_cast<int>(Long(scriptNumber(a)));
        w.scriptrun = kFalse;
        break;
    case kCmdWait:
        m.waitticks = static_cast<int>(Long(scriptNumber(a)));
        w.scriptrun = kFalse;
        break;
    case kCmdClear:
        gegnerweg(g);
        break;
    case kCmdMovieOn:
        m.moviemode = true;
        break;
    case kCmdMovieOff:
        m.moviemode = false;
        break;
    case kCmdAutopilotOn:
        w.autopilot = kTrue;
        break;
    case kCmdAutopilotOff:
        w.autopilot = kFalse;
        break;
    case kCmdSetNumShips: {  // setgnumships: every table walk goes 0..shipmax, so it stays within the table
        const Integer n = scriptNumber(a);
        at(w.ships, n);
        w.shipmax = n;
        break;
    }
    case kCmdEditShipConfig: {  // editshipconfig: plain equipment for the template
        m.templatesel = static_cast<int>(Integer(scriptNumber(a)));
        pickuprec& t = selectedTemplate(g);
        t.mklevel = 1;
        t.shieldlevel = 1;
        t.phaserlevel = 0;
        t.detpacks = 0;
        t.missiles = 0;
        t.admissiles = 0;
        t.egun = 0;
        break;
    }
    case kCmdPrimaryWeapon: {
        pickuprec& t = selectedTemplate(g);
        t.mklevel = Integer(scriptNumber(a));
        clampLevels(t);
        break;
    }
    case kCmdShield: {
        pickuprec& t = selectedTemplate(g);
        t.shieldlevel = Integer(scriptNumber(a));
        clampLevels(t);
        break;
    }
    case kCmdLightningUp:
        selectedTemplate(g).egun = Byte(scriptNumber(a));
        break;
    case kCmdPhaserUp:
        selectedTemplate(g).phaserlevel = Byte(scriptNumber(a));
        break;
    case kCmdAdMissiles: {  // "admissiles = " fills the first magazine
        pickuprec& t = selectedTemplate(g);
        t.missiles = Integer(scriptNumber(a));
        t.missilekind = 2;
        break;
    }
    case kCmdMissiles: {  // "missiles = " fills the second magazine
        pickuprec& t = selectedTemplate(g);
        t.admissiles = Integer(scriptNumber(a));
        t.missilekind = 2;
        break;
    }
    case kCmdDetPacks:
        selectedTemplate(g).detpacks = Integer(scriptNumber(a));
        break;
    case kCmdLoadMap:
        m.gatepath = arg;
        jumptogal(g, a);
        break;
    case kCmdJumpGatePath:
        m.gatepath = arg;
        break;
    case kCmdNextLevel:
        jumptogal(g, m.gatepath);
        w.scriptrun = kFalse;
        break;
    case kCmdFadeGraphic:
        refuseOutside(g, a);
        startFade(g, "grafik", a);
        w.scriptrun = kFalse;
        break;
    case kCmdFadeText:
        refuseOutside(g, a);
        startFade(g, "text", a);
        w.scriptrun = kFalse;
        break;
    case kCmdLoadAsteroids1:  // loadastroids1: the big asteroid picture
        refuseOutside(g, a);
        m.astpic1 = arg;
        DDcreatesurface(g, g.render.pt.pics[kPicAsteroid], a, g.render.pt.picrects[kPicAsteroid], 0, true);
        break;
    case kCmdLoadAsteroids2:  // loadastroids2: the small asteroid picture
        refuseOutside(g, a);
        m.astpic2 = arg;
        DDcreatesurface(g, g.render.pt.pics[kPicDecor], a, g.render.pt.picrects[kPicDecor], 0, true);
        break;
    case kCmdObjective:  // ziel: the mission's objective, shown by the HUD until changed
        setObjective(g, a);
        break;
    default:  // 34: no command
        break;
    }
}

}  // namespace korvat
