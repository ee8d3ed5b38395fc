// Ships through the star gate: the arrival queue of the mission script, the arrival of one ship
// of a level, and the player's change to the next ship of the team.
//
// Every statement that fails is skipped and the routine goes on with the next one.

#include <algorithm>
#include <string>

#include "core/texts.h"
#include "persist/persist.h"
#include "render/render.h"
#include "world/world.h"

namespace korvat {

// How long the ship taken over after a loss is spared: 50 ticks, three seconds.
constexpr int64_t kTakeOverGuardTicks = 50;

// The arrival step before every world tick: a lost player's ship is replaced, the script is
// held while ships are due, and the next queued ship may arrive.
void shipsnrup(Game& g) {
    World& w = g.world;
    if (w.takeoverguard > 0 && w.mo == kModeGame) w.takeoverguard = w.takeoverguard - 1;
    guard([&] {
        if (w.mo == kModeGame && !at(w.ships, w.owni).active) takenextship(g);
    });
    for (int k = 1; k < std::min(w.players, kPlayerSlots); ++k)
        guard([&] { if (w.mo == kModeGame) takeplayership(g, k); });
    guard([&] { if (w.mo == kModeGame) endTeamBattle(g); });
    guard([&] {
        const int64_t ownteam = at(w.ships, w.owni).team;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            const objrec& s = at(w.ships, i);
            if (!g.world.armadaqueue.empty() || (s.active && s.team != ownteam)) {
                w.scriptrun = kFalse;
                break;
            }
        }
    });
    guard([&] { insertarmada(g); });
}

// A script held by "untilkey:" stays held until its key is pressed (the player's controls let
// it go); the arrival of ships does not.
namespace {
bool waitsForKey(const Game& g) { return g.missions.scriptcmd == kScriptUntilKey && !g.world.scriptrun; }
}  // namespace

// Every eleventh call the next ship of the queue comes through the gate, when a slot is free.
// With the queue empty the script may go on, unless it waits for a key.
void insertarmada(Game& g) {
    World& w = g.world;
    guard([&] { w.arrivaltick += 1; });
    if (w.arrivaltick > 10) {
        w.arrivaltick = 0;
        bool freeslot = false;
        guard([&] {
            for (int64_t i = 0; i <= w.shipmax; ++i)
                if (!at(w.ships, i).active) {
                    freeslot = true;
                    break;
                }
        });
        if (freeslot) {
            if (w.armadaqueue.empty()) {
                if (!waitsForKey(g)) w.scriptrun = kTrue;
                return;
            }
            w.scriptrun = kFalse;
            const char c = w.armadaqueue.front();
            int level = 0;
            if (c == 'a') {
                level = 10;
            } else if (c >= '0' && c <= '9') {
                level = c - '0';
            } else {
                // Not a ship level: the script goes on and the character stays at the head.
                w.scriptrun = kTrue;
                return;
            }
            guard([&] { insertship(g, level); });
            w.armadaqueue.erase(0, 1);
            return;
        }
    }
    if (w.armadaqueue.empty() && !waitsForKey(g)) w.scriptrun = kTrue;
}

// Counts the slots other than the player's whose ship is of the player's team, active or not.
void friendscountermitteln(Game& g) {
    World& w = g.world;
    int n = 0;
    guard([&] {
        const int64_t ownteam = at(w.ships, w.owni).team;
        for (int64_t i = 0; i <= w.shipmax; ++i)
            if (i != w.owni && at(w.ships, i).team == ownteam) ++n;
    });
    w.friendcount = n;
}

// One ship of the given level comes through the gate into the first free slot, under
// afterburner, equipped from the level's template. Levels 1, 8 and 9 are the player's friends;
// only a few of them may be around.
void insertship(Game& g, int level) {
    World& w = g.world;
    friendscountermitteln(g);
    if ((level == 1 && w.friendcount > 1) || ((level == 8 || level == 9) && w.friendcount > 2)) return;

    int slot = -1;
    guard([&] {
        for (int64_t i = 0; i <= w.shipmax; ++i)
            if (!at(w.ships, i).active && i != w.owni && otherPlayerOf(w, i) < 0) {
                slot = static_cast<int>(i);
                break;
            }
    });
    if (slot < 0) return;
    objrec& s = w.ships[static_cast<size_t>(slot)];
    w.insertedslot = slot;

    const objrec& gate = w.gate[0];
    guard([&] { s.x = gate.x + 50; });
    guard([&] { s.y = gate.y + 30; });
    guard([&] {
        if (aufbildschirm(g, s.x, s.y)) lightmake(g, 20, 20, 200);
    });

    s.heading = 15;
    guard([&] { s.target = w.owni; });
    s.thrust = 10;
    s.cruisespeed = 5;
    s.active = kTrue;
    s.shield = 1000;
    s.hull = 1000;
    s.vx = 0;
    s.vy = 0;
    guard([&] { s.team = at(w.ships, w.owni).team + 1; });
    guard([&] {
        if (level == 1 || level == 8 || level == 9) s.team = at(w.ships, w.owni).team;
    });
    w.shipctl[static_cast<size_t>(slot)].warp = kTrue;
    guard([&] { s.rigtype = level; });
    guard([&] { s.shiptype = level; });
    s.shipid = slot + 4;

    guard([&] {
        const pickuprec& t = at(w.shiptemplates, level);
        copyLevels(s, t);
        s.admissiles = t.admissiles;
        s.missiles = t.missiles;
        s.detpacks = t.detpacks;
    });
    guard([&] {
        if (s.team != at(w.ships, w.owni).team) scaleForDifficulty(s, w.difficulty);
    });
}

// What an enemy ship brings through the gate at the game's difficulty: "Leicht" weaker guns
// and shields, a battered hull, fewer missiles and no packs; "Schwer" stronger ones and fuller magazines;
// "Normal" as the template says. The rules the ship then flies and fights by stay the same.
void scaleForDifficulty(objrec& s, int difficulty) {
    auto magazine = [](Integer& m, int num, int den, int extra) {
        // Magazines count one more than they hold.
        const int64_t held = std::max<int64_t>(int64_t(m) - 1, 0);
        m = 1 + std::min<int64_t>(held * num / den + extra, 1000);
    };
    if (difficulty == 0) {
        s.mklevel = std::max<int64_t>(int64_t(s.mklevel) - 1, 1);
        s.shieldlevel = std::max<int64_t>(int64_t(s.shieldlevel) - 1, 1);
        magazine(s.missiles, 1, 3, 0);
        magazine(s.admissiles, 1, 3, 0);
        s.detpacks = 0;
        s.egun = 0;
        s.phaserlevel = 0;
        s.shield = kEasyShield;
        s.hull = kEasyHull;
    } else if (difficulty == 2) {
        s.mklevel = std::min<int64_t>(int64_t(s.mklevel) + 1, kMaxGunLevel);
        s.shieldlevel = int64_t(s.shieldlevel) + 1;
        magazine(s.missiles, 3, 2, 1);
        magazine(s.admissiles, 3, 2, 0);
        s.detpacks = int64_t(s.detpacks) + 1;
    }
}

// The player takes over the first active ship of the own team, keeping the score; with none
// left the game is over.
void takenextship(Game& g) {
    World& w = g.world;
    bool lost = false;
    guard([&] { lost = !at(w.ships, w.owni).active; });
    int next = -1;
    guard([&] {
        const int64_t ownteam = at(w.ships, w.owni).team;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            const objrec& s = at(w.ships, i);
            if (s.active && s.team == ownteam && !flownByOther(w, i)) {
                next = static_cast<int>(i);
                break;
            }
        }
    });
    // Team against team the battle ends when a team has no ship left (endTeamBattle); until
    // then the player watches.
    if (next < 0 && teamBattle(w)) return;
    // Another player of the team still flies: the player watches until a ship is free.
    if (next < 0 && lost) {
        for (int k = 1; k < std::min(w.players, kPlayerSlots); ++k) {
            const int64_t i = w.playership[size_t(k)];
            if (i >= 0 && flownByOther(w, i) && at(w.ships, i).active && at(w.ships, i).team == at(w.ships, w.owni).team)
                return;
        }
    }
    if (next < 0) {
        // The last ship of the team is lost: the mission has failed (the screen offers it again
        // or the main menu, then the highscores).
        if (w.mo == kModeGame) guard([&] {
            WriteLn(g, "Mission gescheitert: das letzte Schiff ist verloren (Tick " +
                           std::to_string(g.shell.tickcount) + ")");
            at(w.ships, w.owni).active = kFalse;
            newmessage(g, N_("Schiff zerst\xf6rt!"), false);
            lightmake(g, 150, -60, -60);
            w.mo = kModeFailed;
        });
        return;
    }
    // A ship another player left behind is the player's from now on.
    if (const int k = otherPlayerOf(w, next); k > 0) w.playership[size_t(k)] = -1;
    guard([&] { std::swap(at(w.shipstats, w.owni), at(w.shipstats, next)); });
    const int64_t before = w.owni;
    w.owni = next;
    w.focusship = next;
    // The ship taken over after a loss is spared for three seconds, so that the player flies it.
    if (lost) w.takeoverguard = kTakeOverGuardTicks;
    // The ship that takes over never has itself as the target: it keeps the one it had, else
    // the next active ship of another team, else the ship it follows.
    guard([&] {
        if (w.sel != next) return;
        const objrec& s = at(w.ships, next);
        int64_t t = s.target;
        if (t < 0 || t > w.shipmax || t == next || !at(w.ships, t).active || at(w.ships, t).team == s.team) {
            t = -1;
            for (int64_t n = 1; n <= w.shipmax && t < 0; ++n) {
                const int64_t i = (next + n) % (w.shipmax + 1);
                if (at(w.ships, i).active && at(w.ships, i).team != s.team) t = i;
            }
        }
        if (t < 0) t = before;
        w.sel = t;
        at(w.shipctl, next).sel = t;
    });
    // The player sees the loss and the ship that takes over.
    if (w.mo == kModeGame && lost) guard([&] {
        WriteLn(g, "Schiff verloren (Tick " + std::to_string(g.shell.tickcount) + "), weiter in Platz " +
                       std::to_string(next));
        newmessage(g, N_("Schiff zerst\xf6rt!"), false);
        newmessage(g, tr("Du fliegst jetzt ") + shipTypeName(at(w.ships, next).shiptype) + tr(" (Platz ") +
                          std::to_string(next) + ")",
                   true);
        lightmake(g, 150, -60, -60);
    });
}

std::string scaleFleet(std::string_view queue, int difficulty) {
    std::string out;
    if (difficulty == 0) {
        // "Leicht": every second ship stays home; the first always comes.
        for (size_t i = 0; i < queue.size(); ++i)
            if (i % 2 == 0) out.push_back(queue[i]);
    } else {
        out.assign(queue);
        // "Schwer": a fleet of two or more brings one ship more of its last level.
        if (difficulty == 2 && queue.size() >= 2) out.push_back(queue.back());
    }
    return out;
}

std::string shipTypeName(int64_t type) {
    switch (type) {
        case 1: return tr("die Korvette");
        case 8: return tr("die Fregatte");
        case 9: return tr("den Frachter");
        case 10: return tr("den Skorpion");
        default: return tr("das Schiff vom Typ ") + std::to_string(type);
    }
}

// The star gate test of the player's ship: inside the gate area the ship jumps to the gate's
// sector, but only while the gate is open. Nothing in the game opens it, so sector changes come
// from the mission script.
void checkgate(Game& g, int slot) {
    const World& w = g.world;
    const objrec& s = at(w.ships, slot);
    const objrec& gate = w.gate[0];
    const bool inside = gate.x < s.x && s.x < gate.x + 150 && gate.y < s.y && s.y < gate.y + 200;
    if (inside && w.gateopen) enterSector(g, g.missions.gatepath);
}

void endTeamBattle(Game& g) {
    World& w = g.world;
    if (!teamBattle(w)) return;
    for (int k = 0; k < std::min(w.players, kPlayerSlots); ++k) {
        const int64_t t = w.playerteam[size_t(k)];
        if (teamFlies(w, t)) continue;
        WriteLn(g, "Gefecht beendet: Team " + std::to_string(t) + " hat kein Schiff mehr (Tick " +
                       std::to_string(g.shell.tickcount) + ")");
        w.mo = kModeFailed;  // the end screen tells each player how the own team did
        return;
    }
}

void takeplayership(Game& g, int k) {
    World& w = g.world;
    if (k <= 0 || k >= kPlayerSlots || k >= w.players || w.playerai[size_t(k)]) return;
    const int64_t now = w.playership[size_t(k)];
    if (now >= 0 && now <= w.shipmax && at(w.ships, now).active) return;
    // The first active ship of the player's team that nobody else flies.
    for (int64_t i = 0; i <= lastShip(w); ++i) {
        const objrec& s = w.ships[size_t(i)];
        if (!s.active || s.team != w.playerteam[size_t(k)] || i == w.owni || otherPlayerOf(w, i) >= 0) continue;
        w.playership[size_t(k)] = int16_t(i);
        w.playersel[size_t(k)] = 0;
        if (now >= 0) WriteLn(g, "Spieler " + std::to_string(k + 1) + ": Schiff verloren (Tick " +
                                  std::to_string(g.shell.tickcount) + "), weiter in Platz " + std::to_string(i));
        return;
    }
    if (now >= 0) WriteLn(g, "Spieler " + std::to_string(k + 1) + ": Schiff verloren (Tick " +
                              std::to_string(g.shell.tickcount) + "), kein Schiff mehr frei");
    w.playership[size_t(k)] = -1;
}

void seatplayers(Game& g, int players) {
    World& w = g.world;
    w.players = std::clamp(players, 1, kPlayerSlots);
    w.playership.fill(-1);
    w.playersel.fill(0);
    w.playerai.fill(false);
    w.playerteam.fill(0);
    w.playership[0] = int16_t(int64_t(w.owni));
    guard([&] { w.playerteam[0] = int16_t(int64_t(at(w.ships, w.owni).team)); });
    // The next ships of the player's team, in slot order.
    for (int k = 1; k < w.players; ++k) {
        w.playerteam[size_t(k)] = w.playerteam[0];
        takeplayership(g, k);
    }
    // A player the team has no ship for gets one like the own player's, beside it, in a free slot.
    const int64_t own = w.owni;
    if (own < 0 || own > lastShip(w)) return;
    for (int k = 1; k < w.players; ++k) {
        if (w.playership[size_t(k)] >= 0) continue;
        for (int64_t i = 0; i <= lastShip(w); ++i) {
            objrec& s = w.ships[size_t(i)];
            if (s.active || i == own || otherPlayerOf(w, i) >= 0) continue;
            s = w.ships[size_t(own)];
            s.x = s.x + 150 * k;
            s.y = s.y + 100;
            s.vx = 0;
            s.vy = 0;
            s.target = 0;
            s.shipid = i + 4;
            w.shipctl[size_t(i)] = ctlrec{};
            w.shipstats[size_t(i)] = statrec{};
            w.playership[size_t(k)] = int16_t(i);
            WriteLn(g, "Spieler " + std::to_string(k + 1) + " fliegt ein Schiff wie das eigene in Platz " +
                           std::to_string(i));
            break;
        }
    }
}

bool splitTeams(Game& g) {
    World& w = g.world;
    // The other team: the first active ship of another team than the own player's.
    int64_t other = -1;
    for (int64_t i = 0; i <= lastShip(w) && other < 0; ++i)
        if (w.ships[size_t(i)].active && w.ships[size_t(i)].team != w.playerteam[0]) other = w.ships[size_t(i)].team;
    if (other < 0) return false;
    for (int k = 1; k < std::min(w.players, kPlayerSlots); k += 2) {
        w.playership[size_t(k)] = -1;
        w.playerteam[size_t(k)] = int16_t(other);
    }
    for (int k = 1; k < std::min(w.players, kPlayerSlots); k += 2) takeplayership(g, k);
    return true;
}

}  // namespace korvat
