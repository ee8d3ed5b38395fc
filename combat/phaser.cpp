// The phaser: a beam from a ship towards its target that probes for hits every ten steps and
// stops at the first. The beam is drawn as it probes (its glows take the game's random numbers),
// so the frame runs it through `frameweapons`.
#include <algorithm>
#include <cmath>

#include "combat/combat.h"
#include "core/geometry.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

// Paints one mark at its stored screen point moved by (dx, dy). The first drawing passes 0, 0, and
// a replay passes how far the ship has moved on screen since. Glow and Bolt take their picture and
// frame from the mark, Line its width, colour and second end point.
void drawmark(Game& g, const BeamMark& m, double dx, double dy) {
    PictureTables& pt = g.render.pt;
    switch (m.kind) {
        case BeamMark::Glow:
            drawGlow(g, at(pt.firepics, m.pic), at(pt.firerects, m.pic), m.x1 + dx, m.y1 + dy, m.frame,
                     m.framewidth, true);
            break;
        case BeamMark::Bolt:
            DDblendframe(g, at(pt.firepics, m.pic), at(pt.firerects, m.pic), m.x1 + dx, m.y1 + dy, m.frame,
                         m.framewidth, false, true, m.zoomed, 0, 0);
            break;
        case BeamMark::Line:
            drawWideLine(g.render.backbuffer, m.width, m.colour, m.x1 + dx, m.y1 + dy, m.x2 + dx, m.y2 + dy);
            break;
    }
}

// Draws a mark of the tick's frame (unless it lies off this screen), and keeps it while a
// ship's beams are drawn.
void keepanddraw(Game& g, const BeamMark& m, bool draw = true) {
    BeamTrace& bt = g.render.beams;
    // Past kMaxMarks a mark is still drawn now but is missing from later replays. The trace is
    // open only inside frameweapons.
    if (bt.open && bt.marks.size() < BeamTrace::kMaxMarks) bt.marks.push_back(m);
    if (draw) drawmark(g, m, 0, 0);
}

// A glow of a beam off the rules view's screen, kept for the other players' views only.
void keepglow(Game& g, int pic, double x, double y, long frame, long framewidth) {
    keepanddraw(g, BeamMark{.kind = BeamMark::Glow, .pic = uint8_t(pic), .frame = frame,
                            .framewidth = framewidth, .x1 = x, .y1 = y},
                false);
}

}  // namespace

// Steps from P's centre towards Q two units at a time, in screen coordinates, until a hit test
// strikes or the reach is used up. Q gives only the direction: the beam can stop at another body
// before it, or run past it.
void phaserbeam(Game& g, int pi, int qi) {
    World& w = g.world;
    const objrec& P = at(w.ships, pi);
    const objrec& Q = at(w.ships, qi);
    // Beam strength 1..3 from the gun level; it divides the glow steps, so never 0.
    const int64_t v = std::clamp<int64_t>(P.mklevel / 2 + 1, 1, 3);
    const bool on = aufbildschirm(g, P.x, P.y) || aufbildschirm(g, Q.x, Q.y);
    const bool keepoff = g.render.beams.keepoff;
    // Ships at the same point give no direction, and d below would be 0 and divide by zero.
    if (P.x == Q.x && P.y == Q.y) return;
    const double ddx = double(P.x - Q.x);
    const double ddy = double(P.y - Q.y);
    const double d = double(roundeven(std::sqrt(ddx * ddx + ddy * ddy)));
    // The reach in steps: strength 1 gives 150 steps or 300 units, strength 3 gives 250 steps or
    // 500 units.
    const int64_t n = 50 * v + 100;
    const double cx = double(P.x - w.shakex) + 50;
    const double cy = double(P.y - w.shakey) + 50;
    double gx = 0, gy = 0;
    int64_t m = 0, o = 0;
    bool full = false;
    partrec& probe = w.bolts[1];
    for (int64_t i = 1;; ++i) {
        // Each point is worked out afresh from the start, so rounding errors don't add up along
        // the beam.
        gx = ddx / d * 2.0 * double(i);
        gy = ddy / d * 2.0 * double(i);
        m = roundeven(cx - gx);
        o = roundeven(cy - gy);
        if (i > n) {
            full = true;
            break;
        }
        // The team in kind makes hit pass over ships of P's own side, and the shooter id credits a
        // kill to P. lightning uses the same probe entry, so both are set here again.
        guard([&] {
            probe.x = m;
            probe.y = o;
            probe.onscreen = kTrue;
            probe.kind = P.team;
            probe.shooter = P.shipid;
        });
        if (on && w.detail < 8)
            guard([&] {
                // Two named values fix the order of the draws; as call arguments their order would
                // be unspecified.
                const int64_t r1 = roundeven(g.rnd.next());
                const int64_t r2 = roundeven(g.rnd.next());
                beamglow(g, int(v), double(m + r1), double(o + r2), i / (10 * v) + 1, 20);
            });
        else if (keepoff && w.detail < 8)
            keepglow(g, int(v), double(m), double(o), i / (10 * v) + 1, 20);  // no random numbers
        if (i % 10 == 0) {
            bool stop = false;
            guard([&] {
                // The shake offset turns the screen point back into a world point. Damage falls
                // with distance: at strength 1 it is 10 + 140 / 20 = 17 at step 10 and 10 at step
                // 150.
                hit(g, m + w.shakex, o + w.shakey, 10 * v + (150 - i) / 20, probe);
                stop = w.getroffen != 0;
            });
            if (stop) break;
        }
    }
    // A beam that struck something is drawn even with both ships off screen; one that ran its full
    // reach needs one of them in view.
    const bool drawn = !full || on;
    if (w.detail >= 8 && (drawn || keepoff)) {
        guard([&] {
            const rgbcolor& c = at(w.boltcolors, v - 1);
            // The second line ends two thirds of the way along, so the beam looks thicker near the
            // ship.
            const double ex = cx - gx / 1.5, ey = cy - gy / 1.5;
            beamline(g, 12, dimmed(c, 10), cx, cy, double(m), double(o), drawn);
            beamline(g, 8, dimmed(c, 3), cx, cy, ex, ey, drawn);
            beamline(g, 3, dimmed(c, 2), cx, cy, double(m), double(o), drawn);
            beamline(g, 1, rgb(255, 255, 255), cx, cy, double(m), double(o), drawn);
        });
    }
}

void frameweapons(Game& g, int i) {
    World& w = g.world;
    objrec& s = w.ships[i];
    // What the beams draw is kept for the frames before the next tick.
    BeamTrace& bt = g.render.beams;
    // The span notes where the ship stood on screen and where its marks begin; its end is filled
    // in once both weapons have fired.
    bt.spans.push_back(BeamSpan{i, s.x - w.shakex, s.y - w.shakey, bt.marks.size(), bt.marks.size()});
    bt.open = true;
    guard([&] {
        if (s.phaserlevel != 0 && at(w.shipctl, i).firephaser) {
            // This may change s.target, so it has to run before the beam reads it.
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
    // A failure in either weapon stays inside its guard, so the trace is closed here all the same.
    bt.open = false;
    bt.spans.back().end = bt.marks.size();
    if (bt.spans.back().end == bt.spans.back().first) bt.spans.pop_back();
}

// Spans hold indexes into marks, so the two lists must be emptied together.
void forgetbeams(Game& g) {
    BeamTrace& bt = g.render.beams;
    bt.spans.clear();
    bt.marks.clear();
    bt.open = false;
}

void beamglow(Game& g, int pic, double x, double y, long frame, long framewidth) {
    keepanddraw(g, BeamMark{.kind = BeamMark::Glow, .pic = uint8_t(pic), .frame = frame,
                            .framewidth = framewidth, .x1 = x, .y1 = y});
}

// The lightning bolt draws through here too, so its pictures land in the firing ship's span.
void beambolt(Game& g, int64_t x, int64_t y, long frame, bool zoomed) {
    keepanddraw(g, BeamMark{.kind = BeamMark::Bolt, .pic = 2, .zoomed = zoomed, .frame = frame,
                            .framewidth = 20, .x1 = double(x), .y1 = double(y)});
}

void beamline(Game& g, int width, uint32_t colour, double x1, double y1, double x2, double y2,
              bool draw) {
    keepanddraw(g, BeamMark{.kind = BeamMark::Line, .width = width, .colour = colour, .x1 = x1,
                            .y1 = y1, .x2 = x2, .y2 = y2},
                draw);
}

// Replays ship i's marks with the ship now at screen point (sx, sy): if it was at x = 400 and is
// now at 412, each mark moves 12 right. It calls drawmark directly, so nothing is recorded twice,
// no hit is tested and no random number is drawn.
void drawbeamsagain(Game& g, int i, double sx, double sy) {
    const BeamTrace& bt = g.render.beams;
    for (const BeamSpan& sp : bt.spans) {
        if (sp.ship != i) continue;
        const double dx = sx - double(sp.ox), dy = sy - double(sp.oy);
        for (size_t k = sp.first; k < sp.end; ++k) guard([&] { drawmark(g, bt.marks[k], dx, dy); });
    }
}

}  // namespace korvat
