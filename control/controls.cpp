// The player's flight controls and commands, the in-game menu key and the code words.
#include <algorithm>

#include "core/texts.h"
#include "audio/audio.h"
#include "combat/combat.h"
#include "control/control.h"
#include "input/input.h"
#include "persist/persist.h"
#include "render/draw.h"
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

InputFrame& sampleTarget(Game& g) { return g.input.fed ? g.input.sampled : g.input.frame; }

void Steurung(Game& g) {
    World& w = g.world;
    InputState& in = g.input;
    // The chat line of a network game takes the keys while it is open.
    guard([&] { netChatStep(g); });
    // A command acts once per press; the flight keys act every tick they are held.
    takekeypresses(g);
    auto held = [&g](int action) { return actionheld(g, action); };
    auto pressed = [&g](int action) { return actionpressed(g, action); };
    InputFrame& f = sampleTarget(g);
    // The frame's part of the keys is taken afresh every tick.
    constexpr uint32_t kKeyBits = kInLeft | kInRight | kInAccel | kInBrake | kInStrafeA | kInStrafeD | kInFire |
                                  kInPhaser | kInShiftKey | kInWarp | kInMissiles | kInAnyKey | kInEnter |
                                  kInAttack | kInFollow | kInNextTarget | kInScriptKey;
    f.flags &= ~kKeyBits;

    // The game's own commands act at once: the menus, screenshots, saves.
    guard([&] { if (pressed(kActEscape)) escape(g); });
    guard([&] {
        for (int k = 0; k < 256; ++k)
            if (keyheld(g, k)) {
                f.set(kInAnyKey, true);
                break;
            }
    });
    // Menu keys: the arrow keys move the highlight, Enter runs it, one step per press.
    if ((w.menuopen || w.mo != kModeGame) && !g.ui.capturing) {
        // On the load page they walk the list of saves and Enter starts the one chosen.
        const bool saves = w.mo == kModeLoadPage && !g.persist.allsaves.empty();
        guard([&] {
            if (pressed(kActUp)) {
                if (saves) pickSave(g, -1); else stepMenu(g, -1);
                pp(g);
            }
        });
        guard([&] {
            if (pressed(kActDown)) {
                if (saves) pickSave(g, 1); else stepMenu(g, 1);
                pp(g);
            }
        });
        guard([&] {
            if (pressed(kActEnter) || padpressed(g, kPadA)) {
                if (!(saves && startPickedSave(g))) dispatchAction(g);
            }
        });
        // The pad's B goes back as Escape does in the menus.
        guard([&] { if (padpressed(g, kPadB)) goBack(g); });
    }
    // A script waiting for a key goes on once that key is held.
    guard([&] {
        if (!w.scriptrun && g.missions.scriptcmd == kScriptUntilKey && held(g.missions.untilkeycode)) f.set(kInScriptKey, true);
    });
    f.set(kInWarp, held(kActSpace));
    guard([&] { if (pressed(kActF5)) shotscreen(g); });
    guard([&] {
        if (pressed(kActF2) && savegame(g, "sichrung")) newmessage(g, N_("Schnell gespeichert "), true);
    });
    bool enter = false;
    if (held(kActEnter)) {
        enter = true;
        f.set(kInEnter, true);
        if (w.mo == kModeGameOver && pressed(kActEnter)) {
            guard([&] { Scoresave(g); });
            guard([&] { mainMenuOpen(g); });
            w.mo = kModeMenu;
        }
    }
    if (!enter) {
        guard([&] {
            if (pressed(kActF6) && savegame(g, "quicksave")) newmessage(g, N_("Schnell gespeichert "), true);
        });
        // N: the page of the mission's messages, open and shut.
        guard([&] {
            if (w.mo == kModeGame && pressed(kMessageLogKey)) g.ui.messagelogopen = !g.ui.messagelogopen;
        });
        for (int k = 0; k <= 6; ++k)
            if (pressed('0' + k)) in.selweapon = static_cast<int16_t>(kWeaponKeySlot[k]);
        if (pressed(kActNextWeapon)) in.selweapon = cycledWeapon(in.selweapon, 1);
        if (pressed(kActPrevWeapon)) in.selweapon = cycledWeapon(in.selweapon, -1);
        f.set(kInNextTarget, pressed(kActS));
        f.set(kInAttack, held(kActF1));
        f.set(kInFollow, pressed(kActF2));
        guard([&] { if (pressed(kActF3)) shotscreen(g); });
        // Flight: turning with the keys hands the turning back from the mouse.
        f.set(kInLeft, held(kActLeft));
        f.set(kInAccel, held(kActUp));
        f.set(kInRight, held(kActRight));
        f.set(kInStrafeA, held(kActA));
        f.set(kInStrafeD, held(kActD));
        f.set(kInBrake, held(kActDown));
        if (f.has(kInLeft) || f.has(kInRight)) in.aimtimer = 0;
        if (held(kActCtrl)) {
            f.set(kInFire, true);
            if (in.selweapon == 0) in.selweapon = 1;
            // No weapon chosen: said once per press, so that the message can be read.
            if (in.selweapon > 6 && pressed(kActCtrl))
                newmessage(g, N_("Bitte w\xe4" "hlen sie eine Waffe "), false);
        }
        f.set(kInMissiles, held(kActMissiles));
        f.set(kInPhaser, held(kActShift));
        f.set(kInShiftKey, keyheld(g, kVkShift));
    }
    f.sel = static_cast<uint8_t>(std::clamp<int>(in.selweapon, 0, kMaxSel));
    // While the in-game menu holds the world (the tick's frame says so) the keys work the menu
    // only.
    if (!in.fed && !f.has(kInPaused)) applyKeys(g, f);
}

void applyKeys(Game& g, const InputFrame& f) {
    World& w = g.world;
    auto ctl = [&w]() -> ctlrec& { return at(w.shipctl, w.owni); };
    auto own = [&w]() -> objrec& { return at(w.ships, w.owni); };
    if (f.has(kInAnyKey)) w.focusship = w.owni;
    if (f.has(kInScriptKey) && !w.scriptrun && g.missions.scriptcmd == kScriptUntilKey) w.scriptrun = kTrue;
    guard([&] {
        if (f.has(kInWarp)) {
            bool enough = true;
            guard([&] { enough = own().energy.toDouble() > 900; });
            if (enough) ctl().warp = kTrue;
            // The player's own afterburner says so on a free top line (not the arrival through
            // a jump, not another player's): it neither restarts itself every tick nor replaces
            // another message (a hint of the screen saver) before that was read.
            if (enough && &f == &g.input.frame && w.mo == kModeGame && messageFree(g, true))
                newmessage(g, N_("warp antrieb aktiviert"), true);
        }
    });
    if (f.has(kInEnter)) return;
    // S: the next active ship but the player's own becomes the target; one full turn at most.
    guard([&] {
        if (!f.has(kInNextTarget)) return;
        const int64_t start = w.sel;
        int64_t s = start;
        for (int64_t n = 0; n <= w.shipmax; ++n) {
            s = s + 1 > w.shipmax ? 0 : s + 1;
            if (s != w.owni && at(w.ships, s).active) {
                w.sel = s;
                ctl().sel = s;
                return;
            }
        }
    });
    guard([&] {
        if (!f.has(kInAttack)) return;
        const int64_t team = own().team;
        const int64_t tgt = own().target;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            objrec& s = at(w.ships, i);
            if (s.active && s.team == team) s.target = tgt;
        }
    });
    guard([&] {
        if (!f.has(kInFollow)) return;
        const int64_t team = own().team;
        for (int64_t i = 0; i <= w.shipmax; ++i) {
            objrec& s = at(w.ships, i);
            if (s.active && s.team == team) s.target = w.owni;
        }
    });
    // Flight.
    guard([&] {
        ctlrec& c = ctl();
        if (f.has(kInLeft)) c.left = kTrue;
        if (f.has(kInAccel)) c.accel = kTrue;
        if (f.has(kInRight)) c.right = kTrue;
        if (f.has(kInStrafeA)) c.strafea = kTrue;
        if (f.has(kInStrafeD)) c.strafed = kTrue;
        if (f.has(kInBrake)) c.brake = kTrue;
    });
    // Fire the selected weapon (no weapon fires as the guns).
    guard([&] {
        ctlrec& c = ctl();
        if (!f.has(kInFire)) {
            c.fire = kFalse;
            return;
        }
        const int sel = f.sel == 0 ? 1 : f.sel;
        switch (sel) {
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
        if (!f.has(kInMissiles)) return;
        ctl().firemissile = kTrue;
        firetarget(g);
    });
    // The phaser: the bound key, and the Shift key itself whatever the layout says.
    guard([&] {
        if (f.has(kInPhaser)) {
            ctl().firephaser = kTrue;
            own().phaserlevel = 1;
        }
    });
    guard([&] { if (f.has(kInShiftKey)) ctl().firephaser = kTrue; });
}

void escape(Game& g) {
    World& w = g.world;
    // In flight Escape opens the in-game menu; everywhere else it goes back (a key capture and a
    // text field being typed in take their Escape themselves).
    const bool flying = w.mo == kModeGame && !w.menuopen && !g.ui.messagelogopen;
    if (!flying || g.ui.capturing || g.input.field.open) {
        goBack(g);
        return;
    }
    g.missions.moviemode = false;
    // The game as it stands, before the menu covers it: the picture of a save made from the menu.
    guard([&] {
        const Surface& bb = g.render.backbuffer;
        Surface& pic = g.persist.ingamepicture;
        if (bb.w <= 0 || bb.h <= 0) return;
        if (pic.w != kPreviewW || pic.h != kPreviewH) pic = makeSurface(kPreviewW, kPreviewH);
        copyStretch(pic, RECT{0, 0, kPreviewW, kPreviewH}, bb, RECT{0, 0, int32_t(bb.w), int32_t(bb.h)}, false);
    });
    g.render.screen.blendstep = static_cast<int16_t>(roundeven(w.SHeight / 2.0 + 2));
    w.menuopen = kTrue;
    guard([&] { mainMenuClose(g); });
    guard([&] { openOptions(g); });
}

void goBack(Game& g) {
    const World& w = g.world;
    UiState& ui = g.ui;
    if (ui.capturing || g.input.field.open) return;
    // The page of the mission's messages stands over the game and its menu: it goes first.
    if (ui.messagelogopen && (w.mo == kModeGame || w.mo == kModeFailed)) {
        ui.messagelogopen = false;
        return;
    }
    int64_t action = 0;
    if (w.mo == kModeGame) {
        // Out of the in-game menu, or out of the question before leaving the mission.
        if (w.menuopen) action = ui.quitasked ? kActQuitNo : kActResume;
    } else if (w.mo == kModeGameOver) {
        action = kActBack;  // as a click: the table is kept
    } else if (w.mo == kModeMenu || w.mo == kModeLoadPage) {
        // A page of the options goes back to the options first.
        if (w.mo == kModeMenu && !w.menuopen && optionsSubPageShown(g)) {
            closeOptionsSubPage(g);
            return;
        }
        action = g.net.page != NetPage::None ? kActNetLeave : kActBack;
    }
    // The end screens keep their choice: a key pressed in the moment the mission is lost
    // must not throw "Nochmal" away.
    if (action == 0) return;
    ui.menuaction = action;
    dispatchAction(g);
}

void cheatloop(Game& g) {
    const std::string& t = g.input.typedtext;
    InputFrame& f = sampleTarget(g);
    f.code = t == "sunflare" ? kCodeSunflare : t == "moonwalker" ? kCodeMoonwalker : t == "VOLTMAX" ? kCodeVoltmax : kCodeNone;
    if (!g.input.fed) applyCode(g, f);
}

void applyCode(Game& g, const InputFrame& f) {
    World& w = g.world;
    if (f.code == kCodeSunflare) {
        guard([&] { armenemies(g); });
    } else if (f.code == kCodeMoonwalker) {
        guard([&] { takenextship(g); });
    } else if (f.code == kCodeVoltmax) {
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

void applyOtherFrames(Game& g, FramePart part) {
    World& w = g.world;
    const int n = std::min(w.players, kPlayerSlots);
    for (int k = 1; k < n; ++k) {
        const int64_t ship = w.playership[size_t(k)];
        if (w.playerai[size_t(k)] || ship < 0 || ship > lastShip(w) || !w.ships[size_t(ship)].active) continue;
        // A waiting script goes on at the first player's key alone (the host's in a game for
        // several).
        InputFrame f = g.input.others[size_t(k)];
        f.set(kInScriptKey, false);
        // The player's ship and selection stand in for the own ones while its frame applies.
        const Integer owni = w.owni, sel = w.sel, focus = w.focusship;
        w.owni = ship;
        w.sel = w.playersel[size_t(k)];
        guard([&] {
            switch (part) {
                case FramePart::Code: break;  // code words are the own player's
                case FramePart::Keys: applyKeys(g, f); break;
                case FramePart::Mouse: applyMouse(g, f); break;
            }
        });
        w.playersel[size_t(k)] = int16_t(int64_t(w.sel));
        w.owni = owni;
        w.sel = sel;
        w.focusship = focus;
    }
}

}  // namespace korvat
