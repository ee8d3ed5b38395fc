// The phaser: a beam from a ship towards its target that probes for hits every ten steps and
// stops at the first. The beam is drawn as it probes (its glows take the game's random numbers),
// so the frame runs it through `frameweapons`.
#include <algorithm>
#include <cmath>

#include "combat/combat.h"
#include "core/geometry.h"
#include "render/render.h"

namespace korvat {

void phaserbeam(Game& g, int pi, int qi) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    const objrec& P = at(w.ships, pi);
    const objrec& Q = at(w.ships, qi);
    // Beam strength 1..3 from the gun level; it divides the glow steps, so never 0.
    const int64_t v = std::clamp<int64_t>(P.mklevel / 2 + 1, 1, 3);
    const bool on = aufbildschirm(g, P.x, P.y) || aufbildschirm(g, Q.x, Q.y);
    if (P.x == Q.x && P.y == Q.y) return;
    const double ddx = double(P.x - Q.x);
    const double ddy = double(P.y - Q.y);
    const double d = double(roundeven(std::sqrt(ddx * ddx + ddy * ddy)));
    const int64_t n = 50 * v + 100;
    const double cx = double(P.x - w.shakex) + 50;
    const double cy = double(P.y - w.shakey) + 50;
    double gx = 0, gy = 0;
    int64_t m = 0, o = 0;
    bool full = false;
    partrec& probe = w.bolts[1];
    for (int64_t i = 1;; ++i) {
        gx = ddx / d * 2.0 * double(i);
        gy = ddy / d * 2.0 * double(i);
        m = roundeven(cx - gx);
        o = roundeven(cy - gy);
        if (i > n) {
            full = true;
            break;
        }
        guard([&] {
            probe.x = m;
            probe.y = o;
            probe.onscreen = kTrue;
            probe.kind = P.team;
            probe.shooter = P.shipid;
        });
        if (on && w.detail < 8)
            guard([&] {
                const int64_t r1 = roundeven(g.rnd.next());
                const int64_t r2 = roundeven(g.rnd.next());
                drawGlow(g, at(pt.firepics, v), at(pt.firerects, v), double(m + r1),
                         double(o + r2), i / (10 * v) + 1, 20, true);
            });
        if (i % 10 == 0) {
            bool stop = false;
            guard([&] {
                hit(g, m + w.shakex, o + w.shakey, 10 * v + (150 - i) / 20, probe);
                stop = w.getroffen != 0;
            });
            if (stop) break;
        }
    }
    if (w.detail >= 8 && (!full || on)) {
        guard([&] {
            const rgbcolor& c = at(w.boltcolors, v - 1);
            drawWideLine(bb, 12, dimmed(c, 10), cx, cy, double(m), double(o));
            drawWideLine(bb, 8, dimmed(c, 3), cx, cy, cx - gx / 1.5, cy - gy / 1.5);
            drawWideLine(bb, 3, dimmed(c, 2), cx, cy, double(m), double(o));
            drawWideLine(bb, 1, rgb(255, 255, 255), cx, cy, double(m), double(o));
        });
    }
}

void frameweapons(Game& g, int i) {
    World& w = g.world;
    objrec& s = w.ships[i];
    guard([&] {
        if (s.phaserlevel != 0 && at(w.shipctl, i).firephaser) {
            if (i == w.owni) guard([&] { firetarget(g); });
            phaserbeam(g, i, s.target);
        }
    });
    guard([&] {
        if (s.egun != 0 && at(w.shipctl, i).fireegun) {
            const objrec& t = at(w.ships, s.target);
            const int h = sanimp(double(s.x), double(s.y), double(t.x), double(t.y));
            lightning(g, i, h, static_cast<int>(s.team));
        }
    });
}

}  // namespace korvat
