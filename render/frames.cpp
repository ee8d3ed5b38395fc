// The game's frame procedures (DD...): display set-up, picture loading, drawing and blending
// frames of pictures with the game's clipping, zoom and grdivi arithmetic.
#include "render/drawing.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "context/game.h"
#include "core/readfile.h"
#include "core/texts.h"
#include "core/errors.h"
#include "core/log.h"
#include "platform/platform.h"
#include "render/render.h"

namespace korvat {

namespace {

// ---- numbers of the frame arithmetic ----------------------------------------------------------

// v / 10000 rounded to the nearest whole number, halves to even.
int64_t roundScaled(__int128 p) {
    // The division truncates toward zero, so each sign has its own correction: 35000 gives q = 3
    // with a tie and goes to 4, 25000 stays at 2, -35000 goes to -4. The 128-bit product of two
    // 64-bit numbers cannot overflow; the quotient still has to fit 64 bits.
    __int128 q = p / Currency::kScale;
    __int128 r = p % Currency::kScale;
    if (r * 2 > Currency::kScale || (r * 2 == Currency::kScale && (q & 1))) ++q;
    if (r * 2 < -Currency::kScale || (r * 2 == -Currency::kScale && (q & 1))) --q;
    if (q > INT64_MAX || q < INT64_MIN) raiseError(kErrOverflow);
    return static_cast<int64_t>(q);
}

// round(a x f): a whole number times a Currency is exact.
int64_t roundTimes(int64_t a, Currency f) {
    return roundScaled(static_cast<__int128>(a) * f.raw);
}

// round(x x f) for a position that may carry a fraction.
int64_t roundTimes(double x, Currency f) {
    // Whole positions take the exact integer path. The 1e15 limit lies below 2^53, where a double
    // still holds every whole number, so the cast loses nothing; fractions, infinities and NaN go
    // through the floating product.
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 1e15)
        return roundTimes(static_cast<int64_t>(x), f);
    return roundeven(x * f.toDouble());
}

// round(s - d / f): the clipped source edge.
int64_t clipEdge(int64_t s, int64_t d, Currency f) {
    if (f.raw == 0) raiseError(kErrDivisionByZero);
    return roundeven(static_cast<double>(s) - static_cast<double>(d) / f.toDouble());
}

// A rectangle field: Long.
int32_t L(int64_t v) { return checkedNarrow<int32_t>(v); }

// The world zoom kept within 0.1 .. 5, stored back.
void clampZoom(Game& g) {
    // raw counts ten-thousandths, so 1000 is 0.1 and 50000 is 5. Zero and negative zooms also end
    // at 0.1, which keeps clipEdge from dividing by a zero zoom.
    if (g.world.zoom.raw <= 1000) g.world.zoom = Currency::fromRaw(1000);
    else if (g.world.zoom.raw >= 50000) g.world.zoom = Currency::fromRaw(50000);
}

// The frame procedures' cheap on-screen test (aufbildschirm2) of a position that may carry a
// fraction; a position beyond any Long is off screen.
bool onScreenWide(const Game& g, double x, double y) {
    // The negated comparison also rejects NaN, for which < is false, and it runs before the casts
    // to long.
    if (!(std::fabs(x) < 2e9) || !(std::fabs(y) < 2e9)) return false;
    return aufbildschirm2(g, static_cast<long>(roundeven(x)), static_cast<long>(roundeven(y)));
}

// The frame of a picture as the frame procedures select it.
struct Frame {
    int64_t w = 0;   // frame width on the picture
    RECT S;          // source rectangle
    int64_t x = 0;   // destination position scaled by grdivi
    int64_t y = 0;
};

// Frames lie side by side on the picture and count from 1. Left and Right are written back to the
// caller's rect, while Top and Bottom are taken from it; clipping later changes only the copy in
// S. With grdivi 0.5, width 64, frame 3 and x = 100, w is 32, the source runs from 64 to 96 and x
// becomes 50.
Frame selectFrame(Game& g, RECT& rect, double x, double y, long frame, long framewidth,
                  bool unscaled) {
    const Currency gr = g.world.grdivi;
    Frame f;
    f.w = unscaled ? framewidth : roundTimes(static_cast<int64_t>(framewidth), gr);
    const int32_t left = L(f.w * (static_cast<int64_t>(frame) - 1));
    const int32_t right = L(f.w * static_cast<int64_t>(frame));
    rect.Left = left;
    rect.Right = right;
    f.S = rect;
    f.x = roundTimes(x, gr);
    f.y = roundTimes(y, gr);
    return f;
}

// Cuts destination D to the view and the source S with it, in the game's order.
// fx, fy: horizontal and vertical scale; x, y: the unzoomed position, moved to 0 when cut.
void clipToView(Game& g, RECT& D, RECT& S, Currency fx, Currency fy, int64_t* x, int64_t* y) {
    // Each side works out its source edge before the destination edge is overwritten, since the
    // overshoot is lost afterwards. Dividing by the scale turns screen pixels into picture pixels:
    // with a view 800 wide, D.Right = 820, S.Right = 64 and fx = 2, S.Right becomes 64 - 20 / 2 =
    // 54.
    const int64_t vw = g.world.viewwidth, vh = g.world.viewheight;
    if (D.Bottom > vh) {
        S.Bottom = L(clipEdge(S.Bottom, D.Bottom - vh, fy));
        D.Bottom = L(vh);
    }
    if (D.Left < 0) {
        S.Left = L(clipEdge(S.Left, D.Left, fx));
        D.Left = 0;
        // The unstretched copy in drawFrame places the picture by x and y, not by D, so they have
        // to follow the cut.
        if (x) *x = 0;
    }
    if (D.Right > vw) {
        S.Right = L(clipEdge(S.Right, D.Right - vw, fx));
        D.Right = L(vw);
    }
    if (D.Top < 0) {
        S.Top = L(clipEdge(S.Top, D.Top, fy));
        D.Top = 0;
        if (y) *y = 0;
    }
}

// DDdrawframe and DDdrawframexy; yfactor null for the plain frame.
void drawFrame(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
               long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled, bool tofront,
               Currency* yfactor) {
    clampZoom(g);
    const Currency zoom = g.world.zoom;
    const Currency fx = usezoom ? zoom : Currency(1);
    Currency fy = fx;
    if (yfactor) {
        // Zero asks for the horizontal scale. The value is stored in the caller's variable, so it
        // stays in force for a later call unless the caller resets it.
        if (yfactor->raw == 0) *yfactor = fx;
        fy = *yfactor;
    } else if (framewidth <= 100 && !onScreenWide(g, x, y)) {
        // Narrow plain frames are dropped here, before rect is written or anything is scaled.
        // Wider ones are left to the rectangle test made with clip.
        return;
    }
    Frame f = selectFrame(g, rect, x, y, frame, framewidth, unscaled);
    RECT& S = f.S;
    // Edges are scaled, not the size, so neighbours meet without a gap: at zoom 1.5 a frame from 5
    // to 10 covers 8 to 15 and the next starts at 15. S.Bottom stands in for the height, which
    // holds for a rect whose Top is 0.
    RECT D{L(roundTimes(f.x, fx)), L(roundTimes(f.y, fy)), L(roundTimes(f.x + f.w, fx)),
           L(roundTimes(f.y + S.Bottom, fy))};
    if (clip) {
        // clipToView relies on this test: it cuts each side on its own and does not notice a D
        // wholly outside the view.
        if (!hasArea(D) || !intersectrct(D, g.render.screenrect)) return;
        clipToView(g, D, S, fx, fy, &f.x, &f.y);
    }
    // Without zoom and with equal factors nothing changes size, so a plain copy at x, y is enough.
    const bool stretch = (usezoom && zoom.raw != Currency::kScale) || (fy.raw != fx.raw);
    if (stretch) {
        copyStretch(g.render.backbuffer, D, picture, S, keyed);
    } else {
        Surface& dst = tofront ? g.render.frontsurface : g.render.backbuffer;
        copyFast(dst, static_cast<long>(f.x), static_cast<long>(f.y), picture, S, keyed);
    }
}

// DDblendframe and DDblendprobe; true when blendOr worked.
bool blendFrame(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                long framewidth, bool clip, bool usezoom, long extrawidth, long extraheight) {
    if (framewidth <= 100 && !onScreenWide(g, x, y)) return false;
    Frame f = selectFrame(g, rect, x, y, frame, framewidth, false);
    clampZoom(g);
    const Currency fz = usezoom ? g.world.zoom : Currency(1);
    RECT& S = f.S;
    // The extra sizes enlarge only the destination, so the source is stretched by them; added
    // before the zoom, they grow with it.
    RECT D{L(f.x), L(f.y), L(f.x + f.w + extrawidth), L(f.y + S.Bottom + extraheight)};
    if (usezoom) {
        D = RECT{L(roundTimes(static_cast<int64_t>(D.Left), fz)),
                 L(roundTimes(static_cast<int64_t>(D.Top), fz)),
                 L(roundTimes(static_cast<int64_t>(D.Right), fz)),
                 L(roundTimes(static_cast<int64_t>(D.Bottom), fz))};
        // Small frames can vanish under the zoom: 0 to 4 at 0.1 gives 0 to 0.
        if (clip && !hasArea(D)) return false;
    }
    if (clip) {
        if (!intersectrct(D, g.render.screenrect)) return false;
        clipToView(g, D, S, fz, fz, nullptr, nullptr);
    }
    if (!picture.set) return false;
    if (blendOr(g.render.backbuffer, D, picture, S)) return true;
    blendOrSlow(g.render.backbuffer, static_cast<long>(roundeven(x)),
                static_cast<long>(roundeven(y)), D.Right - D.Left, D.Bottom - D.Top, picture,
                static_cast<long>(f.w * (static_cast<int64_t>(frame) - 1)), 0);
    // False even after the fallback, because the result tells DDblendprobe whether blendOr worked.
    return false;
}

}  // namespace

void logError(Game& g, std::string_view procedure, const std::exception& e,
              std::string_view extra) {
    // The pointer cast gives null for exceptions that are no GameError; those are logged as
    // kErrOutOfMemory, and DDinit reports them the same way.
    if (auto* ge = dynamic_cast<const GameError*>(&e)) {
        WriteLn(g, procedureErrorLine(procedure, *ge, extra));
    } else {
        WriteLn(g, procedureErrorLine(procedure, GameError(kErrOutOfMemory), extra));
    }
}

// ---- the game's drawing procedures --------------------------------------------------------------

int16_t intersectrct(const RECT& a, const RECT& b) {
    // Right and Bottom are exclusive: 0 .. 10 and 10 .. 20 share an edge but do not overlap.
    const bool overlap = hasArea(a) && hasArea(b) && a.Left < b.Right && b.Left < a.Right &&
                         a.Top < b.Bottom && b.Top < a.Bottom;
    return vb(overlap);
}

bool DDinit(Game& g) {
    auto& r = g.render;
    try {
        g.world.zoom = 1;
        const int64_t w = g.world.SWidth, h = g.world.SHeight;
        if (w <= 0 || h <= 0) raiseError(kErrInvalidCall);
        r.backbuffer = makeSurface(static_cast<int>(w), static_cast<int>(h));
        r.frontsurface = makeSurface(static_cast<int>(w), static_cast<int>(h));
        r.backrect = RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
        r.presentbuf.assign(r.backbuffer.px.size(), 0);  // no allocation when frames are shown
        setPainting(g, r.paint);
        // Must follow makeSurface: the text settings belong to the surface, so replacing the
        // surface would lose them.
        DDsetfont(g, "Calligraphic 421 BT", 0xFFFFFF);
        setTextTransparent(r.backbuffer, true);
        r.screenrect = RECT{0, 0, static_cast<int32_t>(g.world.viewwidth),
                            static_cast<int32_t>(g.world.viewheight)};
        r.initmessage.clear();
        return true;
    } catch (const std::exception& e) {
        const GameError ge = dynamic_cast<const GameError*>(&e)
                                 ? *dynamic_cast<const GameError*>(&e)
                                 : GameError(kErrOutOfMemory);
        WriteLn(g, procedureErrorLine("DDinit", ge));
        r.initmessage = "DirectDraw konnte nicht initialisiert werden.   Fehler :" +
                        std::to_string(ge.number()) + " " + ge.description();
        return false;
    }
}

void resizeDisplay(Game& g) {
    auto& r = g.render;
    const int64_t w = g.world.SWidth, h = g.world.SHeight;
    if (w <= 0 || h <= 0) return;
    // Copied out first, since the assignments below replace the surfaces together with their text
    // state; the old pixels are not carried over.
    const TextState back = r.backbuffer.text, front = r.frontsurface.text;
    r.backbuffer = makeSurface(static_cast<int>(w), static_cast<int>(h));
    r.backbuffer.text = back;
    r.frontsurface = makeSurface(static_cast<int>(w), static_cast<int>(h));
    r.frontsurface.text = front;
    r.backrect = RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    r.presentbuf.assign(r.backbuffer.px.size(), 0);
    // A held frame from before the change is dropped, as it need not match the new size.
    r.heldframe = Surface{};
    r.held = false;
    setPainting(g, r.paint);
    r.screenrect = RECT{0, 0, static_cast<int32_t>(g.world.viewwidth), static_cast<int32_t>(g.world.viewheight)};
}

void DDsetfont(Game& g, std::string_view name, uint32_t colour) {
    setFont(g.render.backbuffer, name, 12, false);
    setTextColor(g.render.backbuffer, colour);
}

// Counts the pixels held rather than w x h, so an emptied surface counts 0. DDcreatesurface adds
// the size it wants to this sum before allocating.
int64_t picturePixels(const PictureTables& pt) {
    int64_t n = 0;
    auto add = [&](const auto& surfaces) {
        for (const Surface& s : surfaces) n += int64_t(s.px.size());
    };
    add(pt.pics);
    add(pt.firepics);
    add(pt.weaponpics);
    add(pt.shipsprites);
    add(pt.shipextras);
    add(pt.objpics);
    return n + int64_t(pt.titlepic.px.size()) + int64_t(pt.titleclean.px.size());
}

void DDcreatesurface(Game& g, Surface& picture, std::string_view filename, RECT& rect,
                     uint32_t colorkey, bool /*sysmem*/) {
    const std::string name(filename);
    try {
        // The window stays alive while pictures load.
        guard([&] { modalWait(g, WaitStep::Events); });
        WriteLn(g, "lade : " + name);
        std::filesystem::path file;
        bool found = false;
        try {
            file = gameFile(g, filename);
            std::error_code ec;
            found = std::filesystem::is_regular_file(file, ec);
        } catch (const GameError&) {
        }
        if (!found) {
            WriteLn(g, "Datei existiert nicht :" + name);
            newmessage(g, tr("Bild fehlt: ") + name, false);
        }

        // Emptied before the budget is counted: a picture reloaded into the tables would otherwise
        // count with both its old and its new size.
        picture = Surface{};
        Surface bmp;
        bool loaded = false;
        try {
            // Still empty when gameFile threw above; raised here, the error is logged with the
            // name like a failed load, and the work goes on with a blank picture.
            if (file.empty()) raiseError(kErrPathNotFound);
            bmp = loadBitmapSurface(file);
            loaded = true;
        } catch (const std::exception& e) {
            logError(g, "DDcreatesurface", e, name);
        }

        const Currency gr = g.world.grdivi;
        // At least one pixel each way: a side of 1 at scale 0.4 rounds to 0 and becomes 1.
        const int64_t tw = std::max<int64_t>(1, roundTimes(static_cast<int64_t>(bmp.w), gr));
        const int64_t th = std::max<int64_t>(1, roundTimes(static_cast<int64_t>(bmp.h), gr));
        // Bounded by side and by area, and all pictures together by the picture budget: a large
        // scale in the settings or a huge picture never asks for gigabytes.
        if (tw > 32768 || th > 32768 || tw * th > kMaxSurfacePixels ||
            picturePixels(g.render.pt) + tw * th > kMaxPicturePixels) {
            newmessage(g, tr("Zu wenig Speicher f\xfcr das Bild ") + name, false);
            raiseError(kErrOutOfMemory, std::to_string(tw) + " x " + std::to_string(th) + " Pixel");
        }
        // Left and Top stay as the caller gave them. Bottom later serves as the frame height.
        rect.Right = L(tw);
        rect.Bottom = L(th);
        if (loaded && gr.raw == Currency::kScale && bmp.w == tw && bmp.h == th) {
            // The file's pixels are the picture's: no blank picture made first to be thrown away.
            picture = std::move(bmp);
        } else {
            picture = makeSurface(static_cast<int>(tw), static_cast<int>(th));
            if (loaded) {
                copyStretch(picture, RECT{0, 0, L(tw), L(th)}, bmp, RECT{0, 0, bmp.w, bmp.h},
                            false);
                picture.set = true;
            }
        }
        // The upper end lies 10 above the key in each channel as long as no channel carries: key 0
        // gives 0 .. 0x0A0A0A. The sum is made in 64 bits so that a large key is capped instead of
        // wrapping round to a small value.
        const uint64_t hi = static_cast<uint64_t>(colorkey) + 657930u;
        setColorKey(picture, colorkey, static_cast<uint32_t>(std::min<uint64_t>(hi, 0xFFFFFFFFu)));
        // Last, because the runs are made for these pixels and this key range.
        buildKeyRuns(picture);
    } catch (const std::exception& e) {
        logError(g, "DDcreatesurface", e, name);
        // A picture finished before the failure is kept; an unusable one, such as after the size
        // limit above, gives way to a single pixel with rect to match.
        if (!validSurface(picture)) {
            picture = makeSurface(1, 1);
            rect.Right = 1;
            rect.Bottom = 1;
        }
    }
}

void DDfillrect(Surface& s, long left, long top, long right, long bottom, uint32_t pixel) {
    // The narrowing stands inside the lambda, so an exception from it drops the fill instead of
    // reaching the caller.
    dropOnError([&] { fillRect(s, RECT{L(left), L(top), L(right), L(bottom)}, pixel); });
}

void DDdrawframe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                 long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled,
                 bool tofront) {
    dropOnError([&] {
        drawFrame(g, picture, rect, x, y, frame, framewidth, keyed, clip, usezoom, unscaled,
                  tofront, nullptr);
    });
}

void DDdrawframexy(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                   long framewidth, bool keyed, bool clip, bool usezoom, bool unscaled,
                   bool tofront, Currency& yfactor) {
    dropOnError([&] {
        drawFrame(g, picture, rect, x, y, frame, framewidth, keyed, clip, usezoom, unscaled,
                  tofront, &yfactor);
    });
}

void DDblendframe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool /*keyed*/, bool clip, bool usezoom, long extrawidth,
                  long extraheight) {
    dropOnError([&] {
        blendFrame(g, picture, rect, x, y, frame, framewidth, clip, usezoom, extrawidth,
                   extraheight);
    });
}

namespace {

// The light blend works: full detail, unless the player chose a picture quality (the settings
// keep it), which stays.
void blendWorks(Game& g) {
    if (g.ui.qualitystate < 0) g.world.detail = 0;
}

}  // namespace

void DDblendprobe(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool /*keyed*/, bool clip, bool usezoom, long extrawidth,
                  long extraheight) {
    dropOnError([&] {
        if (blendFrame(g, picture, rect, x, y, frame, framewidth, clip, usezoom, extrawidth,
                       extraheight))
            blendWorks(g);
    });
}

void DDblendfront(Game& g, Surface& picture, RECT& rect, double x, double y, long frame,
                  long framewidth, bool clip) {
    // There is no zoom here, so clipping shifts the source edges one to one, without clipEdge.
    dropOnError([&] {
        Frame f = selectFrame(g, rect, x, y, frame, framewidth, false);
        RECT& S = f.S;
        RECT D{L(f.x), L(f.y), L(f.x + f.w), L(f.y + S.Bottom)};
        if (clip) {
            const int64_t vw = g.world.viewwidth, vh = g.world.viewheight;
            if (D.Bottom > vh) {
                S.Bottom = L(vh - f.y);
                D.Bottom = L(vh - 1);
            }
            if (D.Left < 0) {
                S.Left = L(static_cast<int64_t>(S.Left) - D.Left);
                D.Left = 0;
            }
            if (D.Right > vw) {
                // S.Right = 64, D.Right = 820 and a view 800 wide leave 64 + 800 - 820 = 44.
                S.Right = L(static_cast<int64_t>(S.Right) + vw - D.Right);
                D.Right = L(vw);
            }
            if (D.Top < 0) {
                S.Top = L(static_cast<int64_t>(S.Top) - D.Top);
                D.Top = 0;
            }
        }
        // Leaves before the presenting too, since the front surface has not changed.
        if (!picture.set) return;
        Surface& front = g.render.frontsurface;
        if (blendOr(front, D, picture, S)) {
            blendWorks(g);
        } else {
            blendOrSlow(front, static_cast<long>(roundeven(x)), static_cast<long>(roundeven(y)),
                        D.Right - D.Left, D.Bottom - D.Top, picture,
                        static_cast<long>(f.w * (static_cast<int64_t>(frame) - 1)), 0);
        }
        // keep is false because the surface shown is the front surface itself and needs no copy.
        present(g, front, false);
    });
}

uint32_t DDgetpixel(const Surface& picture, long x, long y) { return readPixel(picture, x, y); }

}  // namespace korvat
