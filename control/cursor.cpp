// The mouse: aiming the player's ship, the buttons and the cursor picture.
#include <cmath>
#include <cstdlib>

#include "control/control.h"
#include "core/geometry.h"
#include "render/draw.h"

namespace korvat {

void cur(Game& g) {
    World& w = g.world;
    InputState& in = g.input;
    auto own = [&w]() -> objrec& { return at(w.ships, w.owni); };
    InputFrame& f = sampleTarget(g);
    // The frame's part of the mouse (and the right stick) is taken afresh every frame.
    f.flags &= ~uint32_t(kInAimSet | kInAimThrust | kInAimTurn | kInMouseFire | kInMouseThrust);

    // In the in-game menu the mouse works the menu: it neither aims nor fires.
    const bool flying = w.mo == kModeGame && !w.menuopen;
    if (flying) {
        // A quick move of more than 15 pixels hands the turning to the mouse for a while.
        guard([&] {
            if (std::abs(g.input.curx - in.prevcurx) > 15 || std::abs(g.input.cury - in.prevcury) > 15) {
                in.aimtimer = 90;
                const objrec& s = own();
                // Aimed from the ship's centre on the screen.
                const int aim = sanimp(static_cast<double>(s.x - w.shakex + 50),
                                       static_cast<double>(s.y - w.shakey + 50), g.input.curx, g.input.cury);
                if (aim < 0 || aim > kMaxAim) return;
                f.set(kInAimSet, true);
                f.aim = static_cast<uint8_t>(aim);
                if (std::abs(static_cast<int64_t>(aim) - s.heading) < 30) f.set(kInAimThrust, true);
            }
        });
        // The gamepad's right stick aims as a quick mouse move does, the cursor shown where it
        // points.
        guard([&] {
            if (in.padaimx == 0 && in.padaimy == 0) return;
            const objrec& s = own();
            const double cx = static_cast<double>(s.x - w.shakex + 50);
            const double cy = static_cast<double>(s.y - w.shakey + 50);
            g.input.curx = cx + 150 * in.padaimx;
            g.input.cury = cy + 150 * in.padaimy;
            in.aimtimer = 90;
            const int aim = sanimp(cx, cy, g.input.curx, g.input.cury);
            if (aim < 0 || aim > kMaxAim) return;
            f.set(kInAimSet, true);
            f.aim = static_cast<uint8_t>(aim);
        });
        guard([&] {
            if (in.aimtimer > 0) in.aimtimer = static_cast<int16_t>(in.aimtimer - 2);
            if (in.aimtimer > 10) f.set(kInAimTurn, true);
        });
        if (!in.fed) applyAim(g, f);
    }
    // Idle: the cursor waits 15 steps ahead of the ship's centre.
    guard([&] {
        if (flying && in.aimtimer < 10) {
            const objrec& s = own();
            const dirstep& d = at(dirtab, s.heading);
            g.input.curx = static_cast<double>(s.x - w.shakex - 15 * d.dx + 50);
            g.input.cury = static_cast<double>(s.y - w.shakey - 15 * d.dy + 50);
        }
    });
    // While the left button is held the ship fires, while the right one is held it thrusts (and
    // while the second press of a double click is held).
    if (!(w.mo == kModeGame && w.menuopen)) {
        f.set(kInMouseFire, (int64_t(g.input.butt2) & 1) != 0);
        f.set(kInMouseThrust, (int64_t(g.input.butt2) & 2) != 0);
        if (!in.fed) applyButtons(g, f);
    }
    // A press the load page's list did not use this frame is gone.
    g.input.butt = 0;
    // The widgets do their own hover and click tests when they are drawn.
    guard([&] {
        DDblendframe(g, g.render.pt.pics[kPicCursor], g.render.pt.picrects[kPicCursor], g.input.curx - 25, g.input.cury - 25, 1,
                     50, false, true, false, 0, 0);
    });
    guard([&] {
        in.prevcurx = static_cast<int16_t>(roundeven(g.input.curx));
        in.prevcury = static_cast<int16_t>(roundeven(g.input.cury));
    });
}

void applyAim(Game& g, const InputFrame& f) {
    World& w = g.world;
    guard([&] {
        objrec& s = at(w.ships, w.owni);
        if (f.has(kInAimSet)) s.aimdir = f.aim;
        if (f.has(kInAimThrust)) s.thrust = s.cruisespeed;
    });
    guard([&] { if (f.has(kInAimTurn)) mouseaim(g, w.owni); });
}

void applyButtons(Game& g, const InputFrame& f) {
    World& w = g.world;
    guard([&] {
        if (f.has(kInMouseFire)) at(w.shipctl, w.owni).fire = kTrue;
        if (f.has(kInMouseThrust)) at(w.ships, w.owni).thrust = at(w.ships, w.owni).cruisespeed;
    });
}

void applyMouse(Game& g, const InputFrame& f) {
    applyAim(g, f);
    applyButtons(g, f);
}

void mouseaim(Game& g, int s) {
    World& w = g.world;
    objrec& S = at(w.ships, s);
    ctlrec& C = at(w.shipctl, s);
    const int64_t h = S.heading;
    const int64_t a = S.aimdir;
    if (h < a) {
        C.right = kTrue;
        C.left = kFalse;
    }
    if (a < h) {
        C.left = kTrue;
        C.right = kFalse;
    }
    if (a < 15 && h > 44) {
        C.right = kTrue;
        C.left = kFalse;
    }
    if (a > 44 && h < 15) {
        C.left = kTrue;
        C.right = kFalse;
    }
    if (a == h) {
        C.left = kFalse;
        C.right = kFalse;
    }
    S.heading = S.aimdir;
    S.angle = 6 * static_cast<int64_t>(S.heading);
}

}  // namespace korvat
