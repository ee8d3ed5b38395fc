// The mission script: one line per tick, 34 commands, timing by the go-on flag `scriptrun`.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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
    "fadeinfo",          // 0
    "loadgame ",         // 1
    "newmessage",        // 2
    "untilkey:",         // 3
    "untilnoalien:",     // 4
    "insertarmada ",     // 5
    "insertship ",       // 6
    "insertedshipx = ",  // 7
    "insertedshipy = ",  // 8
    "insertedshipfriendly",  // 9
    "setfocusonship ",   // 10
    "setzoom ",          // 11
    "warte ",            // 12
    "clear",             // 13
    "Movieon",           // 14
    "Movieoff",          // 15
    "autopiloton",       // 16
    "autopilotoff",      // 17
    "setgnumships ",     // 18
    "editshipconfig ",   // 19
    "primaryweapon = ",  // 20
    "shild = ",          // 21
    "ligup = ",          // 22
    "phup = ",           // 23
    "admissiles = ",     // 24
    "missiles = ",       // 25
    "detopacks = ",      // 26
    "loadmap ",          // 27
    "jumpgatepath = ",   // 28
    "nextlevel",         // 29
    "fadegrafik ",       // 30
    "fadetext ",         // 31
    "loadastroids1 ",    // 32
    "loadastroids2 ",    // 33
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

// The template the equipment commands change.
pickuprec& selectedTemplate(Game& g) {
    return at(g.world.shiptemplates, g.missions.templatesel);
}

}  // namespace

std::string_view scriptKeyword(int k) { return at(kKeywordTable, k); }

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
    if (m.scriptcmd == 12) {
        w.scriptrun = kFalse;
        --m.waitticks;
        if (m.waitticks <= 0) w.scriptrun = kTrue;
    }
    if (m.scriptcmd == 4) {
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
        return;
    }
    if (w.scriptrun == 0) return;
    nextLine(m.scripttext, m.scriptpos, m.scriptline);
    // Copy of the line: a command may open another script.
    const std::string line = m.scriptline;
    int k = 0;
    for (; k < kKeywords; ++k) {
        matchKeyword(g, kKeywordTable[size_t(k)], line);
        if (m.scriptarg != "fc") break;
    }
    if (k >= kKeywords) return;  // only a line of exactly "fc" gets here
    m.scriptcmd = k;
    const std::string arg = m.scriptarg;
    const std::string_view a = arg;
    switch (k) {
    case 0:  // fadeinfo: a caption between fades
        startFade(g, a, "");
        w.scriptrun = kFalse;
        break;
    case 1:  // loadgame: the next mission
        refuseOutside(g, "\\saves\\" + arg);
        loadgame(g, a);
        w.scriptrun = kTrue;
        break;
    case 2:  // newmessage
        newmessage(g, a, false);
        break;
    case 3:  // untilkey:
        m.untilkeycode = static_cast<int>(Integer(scriptNumber(a)));
        w.scriptrun = kFalse;
        break;
    case 4:  // untilnoalien:
        w.scriptrun = kFalse;
        break;
    case 5:  // insertarmada: the fleet arrives ship by ship
        g.world.armadaqueue = arg;
        w.scriptrun = kFalse;
        break;
    case 6:  // insertship
        insertship(g, static_cast<int>(Integer(scriptNumber(a))));
        break;
    case 7: {  // insertedshipx = (from the player's ship)
        const int64_t own = at(w.ships, w.owni).x;
        at(w.ships, g.world.insertedslot).x = Long(double(own) + scriptVal(a));
        break;
    }
    case 8: {
        const int64_t own = at(w.ships, w.owni).y;
        at(w.ships, g.world.insertedslot).y = Long(double(own) + scriptVal(a));
        break;
    }
    case 9:  // insertedshipfriendly
        at(w.ships, g.world.insertedslot).team = at(w.ships, w.owni).team;
        break;
    case 10: {  // setfocusonship
        const Integer slot = scriptNumber(a);
        at(w.ships, slot);  // a slot beyond the table is an error
        w.focusship = slot;
        break;
    }
    case 11:  // setzoom
        m.zoomtarget = static_cast<int>(Long(scriptNumber(a)));
        w.scriptrun = kFalse;
        break;
    case 12:  // warte
        m.waitticks = static_cast<int>(Long(scriptNumber(a)));
        w.scriptrun = kFalse;
        break;
    case 13:  // clear
        gegnerweg(g);
        break;
    case 14:
        m.moviemode = true;
        break;
    case 15:
        m.moviemode = false;
        break;
    case 16:
        w.autopilot = kTrue;
        break;
    case 17:
        w.autopilot = kFalse;
        break;
    case 18: {  // setgnumships: every table walk goes 0..shipmax, so it stays within the table
        const Integer n = scriptNumber(a);
        at(w.ships, n);
        w.shipmax = n;
        break;
    }
    case 19: {  // editshipconfig: plain equipment for the template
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
    case 20:
        selectedTemplate(g).mklevel = Integer(scriptNumber(a));
        break;
    case 21:
        selectedTemplate(g).shieldlevel = Integer(scriptNumber(a));
        break;
    case 22:
        selectedTemplate(g).egun = Byte(scriptNumber(a));
        break;
    case 23:
        selectedTemplate(g).phaserlevel = Byte(scriptNumber(a));
        break;
    case 24: {  // "admissiles = " fills the first magazine
        pickuprec& t = selectedTemplate(g);
        t.missiles = Integer(scriptNumber(a));
        t.missilekind = 2;
        break;
    }
    case 25: {  // "missiles = " fills the second magazine
        pickuprec& t = selectedTemplate(g);
        t.admissiles = Integer(scriptNumber(a));
        t.missilekind = 2;
        break;
    }
    case 26:
        selectedTemplate(g).detpacks = Integer(scriptNumber(a));
        break;
    case 27:  // loadmap
        m.gatepath = arg;
        jumptogal(g, a);
        break;
    case 28:
        m.gatepath = arg;
        break;
    case 29:  // nextlevel
        jumptogal(g, m.gatepath);
        w.scriptrun = kFalse;
        break;
    case 30:  // fadegrafik
        refuseOutside(g, a);
        startFade(g, "grafik", a);
        w.scriptrun = kFalse;
        break;
    case 31:  // fadetext
        refuseOutside(g, a);
        startFade(g, "text", a);
        w.scriptrun = kFalse;
        break;
    case 32:  // loadastroids1: the big asteroid picture
        refuseOutside(g, a);
        DDcreatesurface(g, g.render.pt.pics[35], a, g.render.pt.picrects[35], 0, true);
        break;
    case 33:  // loadastroids2: the small asteroid picture
        refuseOutside(g, a);
        DDcreatesurface(g, g.render.pt.pics[1], a, g.render.pt.picrects[1], 0, true);
        break;
    default:  // 34: no command
        break;
    }
}

}  // namespace korvat
