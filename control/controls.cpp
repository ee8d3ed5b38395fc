// The player's flight controls and commands, the in-game menu key and the code words.
#include "audio/audio.h"
#include "combat/combat.h"
#include "control/control.h"
#include "input/input.h"
#include "persist/persist.h"
#include "render/render.h"
#include "ui/ui.h"
#include "world/world.h"

namespace korvat {

namespace {

// Weapon slot chosen by the number keys 0..6 (slot 2 has no key).
constexpr int kWeaponKeySlot[7] = {0, 1, 3, 4, 5, 6, 7};

// The weapon slot `step` places from the selected one along the number keys' slots 1..7
// (wrapping round); from no weapon the first or the last.
int16_t cycledWeapon(int16_t sel, int step) {
    constexpr int n = 6;
    int i = -1;
    for (int k = 0; k < n; ++k)
        if (kWeaponKeySlot[k + 1] == sel) i = k;
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    return static_cast<int16_t>(kWeaponKeySlot[i + 1]);
}

}  // namespace

void Steurung(Game& g) {
    World& w = g.world;
    InputState& in = g.input;
    // A command acts once per press; the flight keys act every tick they are held.
    takekeypresses(g);
    auto held = [&g](int action) { return actionheld(g, action); };
    auto pressed = [&g](int action) { return actionpressed(g, action); };
    auto ctl = [&w]() -> ctlrec& { return at(w.shipctl, w.owni); };
    auto own = [&w]() -> objrec& { return at(w.ships, w.owni); };

    guard([&] { if (pressed(kActEscape)) escape(g); });
    guard([&] {
        for (int k = 0; k < 256; ++k)
            if (keyheld(g, k)) {
                w.focusship = w.owni;
                break;
            }
    });
    // Menu keys: the arrow keys move the highlight, Enter runs it, one step per press.
    if ((w.menuopen || w.mo != kModeGame) && !g.ui.capturing) {
        guard([&] {
            if (pressed(kActUp)) {
                --g.ui.menuaction;
                pp(g);
            }
        });
        guard([&] {
            if (pressed(kActDown)) {
                ++g.ui.menuaction;
                pp(g);
            }
        });
        guard([&] { if (pressed(kActEnter) || padpressed(g, kPadA)) dispatchAction(g); });
        // The pad's B goes back: out of the in-game menu, or to the main menu.
        guard([&] {
            if (!padpressed(g, kPadB)) return;
            g.ui.menuaction = w.menuopen ? kActResume : kActBack;
            dispatchAction(g);
        });
    }
    // A script waiting for a key goes on once that key is held.
    guard([&] {
        if (!w.scriptrun && g.missions.scriptcmd == 3 && held(g.missions.untilkeycode))
            w.scriptrun = kTrue;
    });
    guard([&] {
        if (held(kActSpace)) {
            bool enough = true;
            guard([&] { enough = own().energy.toDouble() > 900; });
            if (enough) ctl().warp = kTrue;
        }
    });
    guard([&] { if (pressed(kActF5)) shotscreen(g); });
    guard([&] {
        if (pressed(kActF2)) {
            savegame(g, "sichrung");
            newmessage(g, "Schnell gespeichert ", true);
        }
    });
    guard([&] { if (pressed(kActEscape)) escape(g); });
    if (held(kActEnter)) {
        if (w.mo == kModeGameOver && pressed(kActEnter)) {
            guard([&] { Scoresave(g); });
            guard([&] { mainMenuOpen(g); });
            w.mo = kModeMenu;
        }
        return;
    }
    guard([&] { if (pressed(kActF6)) savegame(g, "quicksave"); });
    for (int k = 0; k <= 6; ++k)
        if (pressed('0' + k)) in.selweapon = static_cast<int16_t>(kWeaponKeySlot[k]);
    if (pressed(kActNextWeapon)) in.selweapon = cycledWeapon(in.selweapon, 1);
    if (pressed(kActPrevWeapon)) in.selweapon = cycledWeapon(in.selweapon, -1);
    // S: the next active ship becomes the target; one full turn at most.
    guard([&] {
        if (!pressed(kActS)) return;
        const int64_t start = w.sel;
        int64_t s = start;
        for (int64_t n = 0; n <= w.shipmax; ++n) {
            s = s + 1 > w.shipmax ? 0 : s + 1;
            if (at(w.ships, s).active) {
                w.sel = s;
                ctl().sel = s;
                return;
            }
        }
    });
    guard([&] {
        if (!held(kActF1)) return;
        const int64_t team = own().team;
        const int64_t tgt = own().target;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            objrec& s = at(w.ships, i);
            if (s.active && s.team == team) s.target = tgt;
        }
    });
    guard([&] {
        if (!pressed(kActF2)) return;
        const int64_t team = own().team;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            objrec& s = at(w.ships, i);
            if (s.active && s.team == team) s.target = w.owni;
        }
    });
    guard([&] { if (pressed(kActF3)) shotscreen(g); });
    // Flight.
    guard([&] {
        ctlrec& c = ctl();
        if (held(kActLeft)) {
            c.left = kTrue;
            in.aimtimer = 0;
        }
        if (held(kActUp)) c.accel = kTrue;
        if (held(kActRight)) {
            c.right = kTrue;
            in.aimtimer = 0;
        }
        if (held(kActA)) c.strafea = kTrue;
        if (held(kActD)) c.strafed = kTrue;
        if (held(kActDown)) c.brake = kTrue;
    });
    // Fire the selected weapon.
    guard([&] {
        ctlrec& c = ctl();
        if (!held(kActCtrl)) {
            c.fire = kFalse;
            return;
        }
        if (in.selweapon == 0) in.selweapon = 1;
        if (in.selweapon > 6) newmessage(g, "Bitte w\xe4" "hlen sie eine Waffe ", false);
        switch (in.selweapon) {
            case 1:
                c.fire = kTrue;
                firetarget(g);
                break;
            case 2:
            case 3:
                if (own().egun != 0) {
                    c.fireegun = kTrue;
                    firetarget(g);
                }
                break;
            case 4:
                c.special = 2;
                c.specialfire = kTrue;
                break;
            case 5:
                c.special = 3;
                c.specialfire = kTrue;
                break;
            case 6:
                c.firemissile = kTrue;
                firetarget(g);
                break;
            default:
                break;
        }
    });
    // Missiles straight away (the gamepad's button), whatever weapon is selected.
    guard([&] {
        if (!held(kActMissiles)) return;
        ctl().firemissile = kTrue;
        firetarget(g);
    });
    // The phaser: the bound key, and the Shift key itself whatever the layout says.
    guard([&] {
        if (held(kActShift)) {
            ctl().firephaser = kTrue;
            own().phaserlevel = 1;
        }
    });
    guard([&] { if (keyheld(g, kVkShift)) ctl().firephaser = kTrue; });
}

void escape(Game& g) {
    World& w = g.world;
    g.missions.moviemode = false;
    if (w.mo == kModeGame) g.render.screen.blendstep = static_cast<int16_t>(roundeven(w.SHeight / 2.0 + 2));
    w.menuopen = kTrue;
    guard([&] { mainMenuClose(g); });
    guard([&] { openOptions(g); });
}

void cheatloop(Game& g) {
    World& w = g.world;
    const std::string& t = g.input.typedtext;
    if (t == "sunflare") {
        guard([&] { armenemies(g); });
    } else if (t == "moonwalker") {
        guard([&] { takenextship(g); });
    } else if (t == "VOLTMAX") {
        guard([&] {
            objrec& p = at(w.ships, w.owni);
            p.missiles = 100;
            p.admissiles = 100;
            p.detpacks = 100;
            p.egun = 2;
            p.mklevel = 6;
            p.phaserlevel = 6;
            p.cruisespeed = 10;
            p.hull = 1000;
            p.shield = 1000;
            p.shieldlevel = 10;
        });
    }
}

}  // namespace korvat
