// Presenting: the back buffer becomes the front surface and goes through the gamma ramp to the
// window; the kept frame of smooth motion.
#include "render/drawing.h"

#include <cstring>
#include <exception>

#include "context/game.h"
#include "platform/platform.h"

namespace korvat {

namespace {

// The frame straight into the window's memory (the window's own pixels, or the texture a
// renderer draws) through the gamma ramp, blank left black in the same pass, and shown: the
// one pass over the frame on its way out. False when the window takes no frame that way.
bool writeToWindow(Game& g, const uint32_t* shown, int w, int h, uint32_t* blank) {
    if (!g.platform) return false;
    int pitch = 0;
    uint32_t* target = g.platform->frameTarget(w, h, pitch);
    if (!target || pitch < w) return false;
    gammaFrame(g.render.gammaramp, shown, target, static_cast<size_t>(pitch), w, h, blank);
    g.platform->showFrame();
    return true;
}

}  // namespace

void present(Game& g, Surface& s, bool keep, bool swap) {
    auto& r = g.render;
    r.backblack = false;
    if (!validSurface(s) || s.ghost) return;
    const size_t n = s.px.size();
    const bool sized = r.frontsurface.w == s.w && r.frontsurface.h == s.h &&
                       r.frontsurface.px.size() == n;
    if (keep && &s != &r.frontsurface) {
        if (!sized) {
            TextState t = r.frontsurface.text;
            r.frontsurface = makeSurface(s.w, s.h);
            r.frontsurface.text = t;
        }
        r.frontsurface.runs.reset();
        if (swap) {
            r.frontsurface.px.swap(s.px);
            s.runs.reset();
        } else {
            std::memcpy(r.frontsurface.px.data(), s.px.data(), n * sizeof(uint32_t));
        }
    }
    // What is shown now sits in the front surface (or in s when it is not kept).
    const uint32_t* shown = (keep ? r.frontsurface : s).px.data();
    // s holds an older frame after a swap, to be cleared before it is drawn on: it is left
    // black by the pass to the window, and the clear finds nothing to do.
    const bool older = keep && swap && &s != &r.frontsurface;
    if (writeToWindow(g, shown, s.w, s.h, older ? s.px.data() : nullptr)) {
        if (older) markBlack(s);
        return;
    }
    const uint32_t* out = shown;
    if (!identityRamp(r.gammaramp)) {
        if (r.presentbuf.size() != n) r.presentbuf.assign(n, 0);
        if (older) {
            gammaBlanking(r.gammaramp, shown, r.presentbuf.data(), s.px.data(), n);
            markBlack(s);
        } else {
            applyGamma(r.gammaramp, shown, r.presentbuf.data(), n);
        }
        out = r.presentbuf.data();
    }
    if (g.platform) g.platform->present(out, s.w, s.h);
}

void DDflip(Game& g) {
    try {
        g.render.held = false;  // a page shown in between drops a kept frame
        present(g, g.render.backbuffer, true);
    } catch (const std::exception& e) {
        logError(g, "DDflip", e);
    }
}

void flipFrame(Game& g) {
    try {
        // The frame loop clears the view before it draws; the swap needs the view to be the
        // whole back buffer, else the part outside it would show an older frame.
        const Surface& b = g.render.backbuffer;
        const bool whole = g.world.viewwidth >= b.w && g.world.viewheight >= b.h;
        g.render.held = false;  // a frame shown drops a kept one
        present(g, g.render.backbuffer, true, whole);
    } catch (const std::exception& e) {
        logError(g, "DDflip", e);
    }
}

void holdFrame(Game& g) {
    auto& r = g.render;
    r.backblack = false;
    Surface& b = r.backbuffer;
    if (!validSurface(b) || b.ghost) return;
    if (r.heldframe.px.size() != b.px.size()) {
        r.heldframe.px.assign(b.px.size(), 0);
        r.heldframe.runs.reset();
    }
    r.heldframe.w = b.w;
    r.heldframe.h = b.h;
    r.heldframe.set = true;
    r.heldframe.px.swap(b.px);
    r.heldframe.runs.swap(b.runs);
    r.held = true;
}

void showHeldFrame(Game& g) {
    auto& r = g.render;
    r.backblack = false;
    if (!r.held) return;
    r.held = false;
    if (r.heldframe.px.size() != r.backbuffer.px.size()) return;
    r.heldframe.px.swap(r.backbuffer.px);
    r.heldframe.runs.swap(r.backbuffer.runs);
    flipFrame(g);
}

void flipBetween(Game& g) {
    auto& r = g.render;
    Surface& b = r.backbuffer;
    const bool whole = validSurface(b) && !b.ghost && g.world.viewwidth >= b.w &&
                       g.world.viewheight >= b.h;
    int pitch = 0;
    uint32_t* target = whole && g.platform ? g.platform->frameTarget(b.w, b.h, pitch) : nullptr;
    if (target && pitch >= b.w) {
        // Straight to the window, the back buffer left black behind the reading for the next
        // in-between frame. The front surface keeps the last frame of a tick.
        gammaFrame(r.gammaramp, b.px.data(), target, static_cast<size_t>(pitch), b.w, b.h, b.px.data());
        markBlack(b);
        r.backblack = true;
        g.platform->showFrame();
        return;
    }
    if (!whole || identityRamp(r.gammaramp)) {
        const bool held = r.held;
        flipFrame(g);
        r.held = held;
        return;
    }
    // Through the gamma ramp straight to the window, the back buffer left black behind the
    // reading for the next in-between frame: one pass over the frame instead of two. The front
    // surface keeps the last frame of a tick.
    try {
        const size_t n = b.px.size();
        if (r.presentbuf.size() != n) r.presentbuf.assign(n, 0);
        applyGammaClearing(r.gammaramp, b.px.data(), r.presentbuf.data(), n);
        markBlack(b);
        r.backblack = true;
        if (g.platform) g.platform->present(r.presentbuf.data(), b.w, b.h);
    } catch (const std::exception& e) {
        logError(g, "DDflip", e);
    }
}

bool takeBlackBack(Game& g) {
    const bool black = g.render.backblack;
    g.render.backblack = false;
    return black && validSurface(g.render.backbuffer);
}

void presentFront(Game& g) {
    dropOnError([&] { present(g, g.render.frontsurface, false); });
}

void setPainting(Game& g, bool on) {
    g.render.paint = on;
    g.render.backbuffer.runs.reset();
    g.render.backbuffer.ghost = !on;
    g.render.frontsurface.ghost = !on;
}

}  // namespace korvat
