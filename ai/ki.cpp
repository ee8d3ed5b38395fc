// Computer opponents: the scheduler, the enemy scan, the attack decision, collision avoidance
// and steering. Computer ships fly by the same control flags as the player's ship; the weapons
// step and the world update carry them out.
//
// Every statement that fails (a target slot outside the table, a field that would overflow)
// is skipped and the routine goes on with the next one.

#include "ai/ai.h"
#include "core/geometry.h"
#include "world/world.h"

namespace korvat {

namespace {

// Turn flags of the steering.
enum Turn { kNoTurn, kTurnLeft, kTurnRight };

// Strictly inside the open interval (lo, hi).
inline bool between(int64_t lo, int64_t v, int64_t hi) { return lo < v && v < hi; }

}  // namespace

// The scheduler: one enemy scan, then the next slot's turn; at most one decision per call.
void Ki(Game& g) {
    World& w = g.world;
    AiState& ai = g.ai;
    guard([&] { zielsuchen(g); });
    guard([&] { ai.aiturn += 1; });
    guard([&] {
        if (ai.aiturn > w.shipmax) ai.aiturn = 0;
    });
    // Only the slot whose turn it is can be decided: every other slot of the walk over
    // firstai..shipmax fails the turn test.
    const int64_t i = ai.aiturn;
    if (i < w.firstai || i > w.shipmax) return;
    guard([&] {
        const objrec& s = at(w.ships, i);
        if (s.active && computerFlies(w, i)) angriffs(g, static_cast<int>(i));
    });
}

// The enemy scan: advances the cursor slot by slot, at most shipmax / 2 times, until it lands
// on an active ship of another team than the player's; then enemies go for the player.
void zielsuchen(Game& g) {
    World& w = g.world;
    AiState& ai = g.ai;
    const objrec& own = at(w.ships, w.owni);
    if (!own.active) return;
    const int64_t steps = idiv(w.shipmax, 2);
    for (int64_t k = 1; k <= steps; ++k) {
        ai.enemyscan += 1;
        if (ai.enemyscan > w.shipmax) ai.enemyscan = 0;
        bool found = false;
        guard([&] {
            const objrec& e = at(w.ships, ai.enemyscan);
            found = e.active && e.team != own.team;
        });
        if (found) {
            ai.prey = w.owni;
            return;
        }
    }
}

// The attack decision of ship s.
void angriffs(Game& g, int s) {
    World& w = g.world;
    objrec& S = at(w.ships, s);
    ctlrec& C = at(w.shipctl, s);

    // Repair the heading.
    guard([&] {
        if (S.heading <= 0) S.heading += 59;
    });
    guard([&] {
        if (S.heading >= 60) S.heading -= 58;
    });
    guard([&] {
        if (S.heading <= 0) S.heading += 59;
    });
    C.fire = kFalse;

    if (S.active) {
        C.fireegun = kFalse;
        C.firephaser = kFalse;

        // Target: friends take the player's choice, enemies fall back on `prey`.
        bool friendly = false;
        guard([&] { friendly = S.team == at(w.ships, w.owni).team; });
        guard([&] {
            if (friendly) S.target = at(w.ships, w.owni).target;
        });
        guard([&] {
            const objrec& t = at(w.ships, S.target);
            if (!t.active || t.team == S.team) {
                if (friendly)
                    S.target = at(w.ships, w.owni).target;
                else
                    S.target = g.ai.prey;
            }
        });
        guard([&] {
            if (S.target > w.shipmax) S.target = w.shipmax;
        });
        const objrec* T = nullptr;
        guard([&] { T = &at(w.ships, S.target); });

        int64_t D = 0;
        guard([&] {
            if (T) D = dist(S.x, S.y, T->x, T->y);
        });
        guard([&] { avoid(g, s); });

        // Facing where it wants to: full ahead; ships of type 1 fire on the aim alone.
        guard([&] {
            if (S.aimdir == S.heading) {
                if (S.shiptype == 1) C.fire = kTrue;
                C.accel = kTrue;
                if (D > 100) C.warp = kTrue;
            } else {
                C.accel = kFalse;
            }
        });
        if (S.aistate == 4 || S.aistate == 2) {
            C.brake = kTrue;
            C.strafea = kTrue;
        }
        // Aim ahead of the target, where it will be.
        guard([&] {
            if (T && S.aistate != 4 && S.aistate != 5)
                S.aimdir = sanimp(S.x + 50, S.y + 50,
                                  roundeven(static_cast<double>(T->x + 50) + 0.2 * static_cast<double>(T->vx)),
                                  roundeven(static_cast<double>(T->y + 50) + 0.2 * static_cast<double>(T->vy)));
        });
        // Ships of type 3 push sideways while turning.
        if (S.shiptype == 3) {
            if (C.left) {
                C.strafed = kTrue;
                C.strafea = kFalse;
            }
            if (C.right) {
                C.strafea = kTrue;
                C.strafed = kFalse;
            }
        }
        if (S.heading == S.aimdir && S.admissiles > 1) {
            C.special = 3;
            C.specialfire = kTrue;
        }
        // Evading: everything it has.
        if (S.aistate == 5) {
            if (S.egun != 0) C.fireegun = kTrue;
            if (S.phaserlevel != 0) C.firephaser = kTrue;
            C.firemissile = kTrue;
        }
    }

    // Line of fire: five probe steps straight ahead.
    int64_t px = S.x + 50;
    int64_t py = S.y + 50;
    for (int k = 1; k <= 5; ++k) {
        guard([&] {
            const dirstep& d = at(dirtab, S.heading);
            px -= 2 * d.dx;
            py -= 2 * d.dy;
        });
        const int64_t top = w.shipmax;
        for (int64_t j = 0; j <= top && j < kShips; ++j) {
            objrec& J = w.ships[static_cast<size_t>(j)];
            if (!J.active || J.team == S.team) continue;
            if (!between(J.x - 100, px, J.x + 200) || !between(J.y - 100, py, J.y + 200)) continue;
            guard([&] {
                if (s == w.owni) at(w.ships, w.owni).target = j;
            });
            C.firephaser = kTrue;
            C.fire = kTrue;
            C.firemissile = kTrue;
            J.aistate = 4;
            S.aistate = 1;
            S.target = j;
            if (k < 4) C.accel = kFalse;
            C.brake = kTrue;
            if (S.phaserlevel != 0) {
                C.firephaser = kTrue;
                C.strafed = kTrue;
            }
            if (S.egun != 0) C.fireegun = kTrue;
            if (S.missilekind == 0) return;
            if (S.missiles <= 0) S.missiles = 0;
            if (S.admissiles > 1) {
                C.special = 3;
                C.specialfire = kTrue;
                return;
            }
            if (S.missiles > 1) {
                C.firemissile = kTrue;
                return;
            }
        }
    }
}

// Look-ahead of ship s: other ships about its own place make it give way (an enemy there puts
// it under attack); an asteroid two steps ahead turns it away.
void avoid(Game& g, int s) {
    World& w = g.world;
    objrec& S = at(w.ships, s);
    ctlrec& C = at(w.shipctl, s);

    S.aistate = 1;
    if (S.shiptype == 0) return;
    int64_t dx = 0;
    int64_t dy = 0;
    guard([&] {
        const dirstep& d = at(dirtab, S.heading);
        dx = d.dx;
        dy = d.dy;
    });

    const int64_t top = w.shipmax;
    for (int64_t i = 0; i <= top && i < kShips; ++i) {
        if (i == s) continue;
        const objrec& o = w.ships[static_cast<size_t>(i)];
        if (!o.active) continue;
        if (!between(S.x + dx - 100, o.x, S.x + dx + 200) || !between(S.y + dy - 100, o.y, S.y + dy + 200))
            continue;
        guard([&] {
            if (S.aimdir > 60) S.aimdir -= 60;
        });
        guard([&] { S.aimdir = 60 - S.aimdir; });
        S.aistate = 2;
        C.strafea = kTrue;
        if (o.team != S.team) {
            S.aistate = 4;
            C.brake = kTrue;
            C.firephaser = kTrue;
            C.fire = kTrue;
            if (S.shiptype == 4 && S.detpacks > 0) {  // a mine layer drops its packs and runs
                C.special = 2;
                C.specialfire = kTrue;
                C.warp = kTrue;
                C.accel = kTrue;
            }
        }
    }

    const int64_t ax = S.x - 2 * dx;
    const int64_t ay = S.y - 2 * dy;
    for (const objrec& a : w.asteroids) {
        if (!a.active) continue;
        if (!between(ax - 50, a.x, ax + 350) || !between(ay - 50, a.y, ay + 350)) continue;
        guard([&] { S.aimdir = sanimp(a.x, a.y, S.x, S.y); });
        S.aistate = 5;
        C.accel = kTrue;
        C.strafea = kTrue;
        return;
    }
}

// Steering of ship s: one notch towards `aimdir`, the short way across heading 60 / 1.
void kicrtl(Game& g, int s) {
    World& w = g.world;
    const objrec& S = at(w.ships, s);
    ctlrec& C = at(w.shipctl, s);

    releaseSteering(C);

    const int64_t h = S.heading;
    const int64_t aim = S.aimdir;
    Turn turn = kNoTurn;
    if (h < aim) turn = kTurnRight;
    if (aim < h) turn = kTurnLeft;
    if (aim < 15 && h > 44) turn = kTurnRight;
    if (aim > 44 && h < 15) turn = kTurnLeft;
    if (aim == h) turn = kNoTurn;
    C.right = vb(turn == kTurnRight);
    C.left = vb(turn == kTurnLeft);
}

}  // namespace korvat
