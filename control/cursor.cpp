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
    auto ctl = [&w]() -> ctlrec& { return at(w.shipctl, w.owni); };

    // In the in-game menu the mouse works the menu: it neither aims nor fires.
    const bool flying = w.mo == kModeGame && !w.menuopen;
    if (flying) {
        // A quick move of more than 15 pixels hands the turning to the mouse for a while.
        guard([&] {
            if (std::abs(w.curx - in.prevcurx) > 15 || std::abs(w.cury - in.prevcury) > 15) {
                in.aimtimer = 90;
                objrec& s = own();
                // Aimed from the ship's centre on the screen.
                s.aimdir = sanimp(static_cast<double>(s.x - w.shakex + 50),
                                  static_cast<double>(s.y - w.shakey + 50), w.curx, w.cury);
                if (std::abs(static_cast<int64_t>(s.aimdir) - s.heading) < 30)
                    s.thrust = s.cruisespeed;
            }
        });
        // The gamepad's right stick aims as a quick mouse move does, the cursor shown where it
        // points.
        guard([&] {
            if (in.padaimx == 0 && in.padaimy == 0) return;
            objrec& s = own();
            const double cx = static_cast<double>(s.x - w.shakex + 50);
            const double cy = static_cast<double>(s.y - w.shakey + 50);
            w.curx = cx + 150 * in.padaimx;
            w.cury = cy + 150 * in.padaimy;
            in.aimtimer = 90;
            s.aimdir = sanimp(cx, cy, w.curx, w.cury);
        });
        guard([&] {
            if (in.aimtimer > 0) in.aimtimer = static_cast<int16_t>(in.aimtimer - 2);
            if (in.aimtimer > 10) mouseaim(g, w.owni);
        });
    }
    // Idle: the cursor waits 15 steps ahead of the ship's centre.
    guard([&] {
        if (flying && in.aimtimer < 10) {
            const objrec& s = own();
            const dirstep& d = at(dirtab, s.heading);
            w.curx = static_cast<double>(s.x - w.shakex - 15 * d.dx + 50);
            w.cury = static_cast<double>(s.y - w.shakey - 15 * d.dy + 50);
        }
    });
    // While the left button is held the ship fires, while the right one is held it thrusts (and
    // while the second press of a double click is held).
    guard([&] {
        if (w.mo == kModeGame && w.menuopen) return;
        if (int64_t(w.butt2) & 1) ctl().fire = kTrue;
        if (int64_t(w.butt2) & 2) own().thrust = own().cruisespeed;
    });
    // A press the load page's list did not use this frame is gone.
    w.butt = 0;
    // The widgets do their own hover and click tests when they are drawn.
    guard([&] {
        DDblendframe(g, g.render.pt.pics[kPicCursor], g.render.pt.picrects[kPicCursor], w.curx - 25, w.cury - 25, 1,
                     50, false, true, false, 0, 0);
    });
    guard([&] {
        in.prevcurx = static_cast<int16_t>(roundeven(w.curx));
        in.prevcury = static_cast<int16_t>(roundeven(w.cury));
    });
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
