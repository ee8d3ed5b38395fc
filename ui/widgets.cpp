// The widget toolkit: hit test and sliding, the five looks, the buttons' light trails, sliders,
// key capture and the per-frame widget pass.
#include <algorithm>
#include <cmath>

#include "core/texts.h"
#include "audio/audio.h"
#include "core/geometry.h"
#include "input/input.h"
#include "render/draw.h"
#include "render/render.h"
#include "ui/ui.h"

namespace korvat {

namespace {

// The button picture (three frames of 160) and the light strip (frames of 20).
constexpr int kLightStrip = 3;

// The glow colour: bright while hovered, fading to (0, 185, 85) ten frames later, which still
// reads on the dark backing.
uint32_t glowColour(int64_t glow) { return rgb(0, 255 - 7 * glow, 155 - 7 * glow); }

// A caption with its backing: the backing spans the widget's box, widened to the text.
// Returns the text's top so that it sits in the middle of the box.
long captionBacking(Game& g, const widget& wd, std::string_view text, long tx, bool centre) {
    Surface& bb = g.render.backbuffer;
    int tw = 0, th = 0;
    textSize(g, bb, text, tw, th);
    const double s = pageView(g).s;
    // A lower box (a row of a list) has a lower margin, so that the rows' backings keep apart.
    const double fill = std::min(1.0, double(wd.h) / (50 * s));
    const long mx = long(roundeven(12 * s)), my = long(std::ceil(18 * s * fill));
    const long x1 = long(wd.x), y1 = long(wd.y);
    const long x2 = std::max<long>(long(wd.x + wd.w), tx + tw);
    // A button's caption stands near its top, above the light trails that run beneath it.
    const long ty = centre ? y1 + long(roundeven(2 * s)) : y1;
    const long y2 = std::max<long>(long(wd.y + wd.h), ty + th);
    backing(g, x1 - mx, y1 - my, x2 + mx, y2 + my);
    return ty;
}

// A look other than the button is drawn while it stands within 400 pixels of the screen.
bool nearScreen(const Game& g, const widget& wd, long margin) {
    const World& w = g.world;
    return -margin < wd.x && wd.x < w.SWidth + margin && -margin < wd.y &&
           wd.y < w.SHeight + margin;
}

// The caption as drawn, in the player's language: never empty.
std::string_view shownCaption(const widget& wd) {
    return wd.caption.empty() ? std::string_view(" ") : tr(std::string_view(wd.caption));
}

// The glow of a drawn frame: hovered it stays bright, otherwise it fades by one step.
void stepGlow(widget& wd) {
    if (wd.hover)
        wd.glow = 1;
    else
        wd.glow = std::min<int64_t>(wd.glow + 1, 10);
}

// One dot of the light strip, OR-blended and clipped.
void lightDot(Game& g, long x, long y, long frame) {
    PictureTables& pt = g.render.pt;
    DDblendframe(g, pt.firepics[kLightStrip], pt.firerects[kLightStrip], double(x), double(y),
                 frame, 20, false, true, false, 0, 0);
}

}  // namespace

void hitWidget(Game& g, widget& wd) {
    UiState& ui = g.ui;
    const InputState& in = g.input;
    wd.hover = kFalse;
    if (wd.action < ui.actionmin) ui.actionmin = int64_t(wd.action);
    if (wd.action > ui.actionmax) ui.actionmax = int64_t(wd.action);
    if (wd.x < in.curx && in.curx < wd.x + wd.w && wd.y < in.cury && in.cury < wd.y + wd.h) {
        if (ui.menuaction != wd.action) guard([&] { pp(g); });
        ui.menuaction = int64_t(wd.action);
    }
    if (wd.action == ui.menuaction) {
        wd.glow = 1;
        wd.hover = kTrue;
    }
    if (ui.menuaction > ui.actionmax) ui.menuaction = int64_t(ui.actionmin);
    if (ui.menuaction < ui.actionmin) ui.menuaction = int64_t(ui.actionmax);
}

void updateWidget(Game& g, widget& wd) {
    hitWidget(g, wd);
    if (!wd.moving) return;
    // A seventh of the way; the last few pixels at once, so that a widget stands exactly where
    // its page puts it, whichever side it came from.
    auto slide = [](Integer& v, int64_t to) {
        const int64_t step = idiv(to - v, 7);
        if (step == 0)
            v = to;
        else
            v += step;
    };
    slide(wd.x, wd.tx);
    slide(wd.y, wd.ty);
    slide(wd.w, wd.tw);
    slide(wd.h, wd.th);
}

void drawButton(Game& g, widget& wd) {
    const World& w = g.world;
    if (!(-200 < wd.x && wd.x < w.SWidth + 200 && -200 < wd.y && wd.y < w.SHeight + 200)) return;
    Surface& bb = g.render.backbuffer;
    setTextColor(bb, rgb(0, 255, 50));
    setLineWidth(bb, 3);
    setFillMode(bb, false);
    setFillColor(bb, rgb(0, 255, 255));
    stepGlow(wd);
    const std::string_view text = shownCaption(wd);
    const long tx = long(wd.x) + long(roundeven(10 * pageView(g).s));
    const long ty = captionBacking(g, wd, text, tx, true);
    // The light trails first: the caption stands on top of them.
    md(g, long(wd.x), long(wd.y), 1, 1, long(wd.glow));
    setTextColor(bb, glowColour(wd.glow));
    drawText(g, bb, tx, ty, text);
}

void drawCheckbox(Game& g, widget& wd) {
    if (!nearScreen(g, wd, 400)) return;
    Surface& bb = g.render.backbuffer;
    stepGlow(wd);
    // The switch says where it stands after its name: "3D-Sound: an".
    std::string& text = g.ui.switchline;
    text.assign(shownCaption(wd));
    if (wd.state == 1)
        (text += ' ') += tr("an");
    else if (wd.state == 0)
        (text += ' ') += tr("aus");
    const long ty = captionBacking(g, wd, text, long(wd.x), false);
    setTextColor(bb, glowColour(wd.glow));
    drawText(g, bb, long(wd.x), ty, text);
}

void drawLabel(Game& g, widget& wd) {
    if (!nearScreen(g, wd, 400)) return;
    Surface& bb = g.render.backbuffer;
    stepGlow(wd);
    const std::string_view text = shownCaption(wd);
    int tw = 0, th = 0;
    textSize(g, bb, text, tw, th);
    const long m = long(roundeven(6 * pageView(g).s));
    backing(g, long(wd.x) - m, long(wd.y) - m / 2, long(wd.x) + tw + m, long(wd.y) + th + m / 2);
    // White; the label selected (under the mouse or by the keys) lights up as the buttons do.
    setTextColor(bb, wd.hover ? glowColour(wd.glow) : rgb(255, 255, 255));
    drawText(g, bb, long(wd.x), long(wd.y), text);
}

// The value a slider shows beside its track, in percent.
std::string sliderValue(const widget& wd) { return std::to_string(int64_t(wd.state) * 2) + " %"; }

void drawSlider(Game& g, widget& wd) {
    if (!nearScreen(g, wd, 400)) return;
    Surface& bb = g.render.backbuffer;
    stepGlow(wd);
    const double s = pageView(g).s;
    const std::string_view text = shownCaption(wd);
    captionBacking(g, wd, text, long(wd.x), false);
    setTextColor(bb, glowColour(wd.glow));
    drawText(g, bb, long(wd.x), long(wd.y), text);
    const long x = long(wd.x), y = long(wd.y) - 3;
    auto dotx = [&](long i) { return x + long(roundeven(s * double(153 + 3 * i))); };
    for (long i = 0; i <= 50; ++i) lightDot(g, dotx(i), y, 10);
    for (long i = 0; i <= wd.state; ++i) lightDot(g, dotx(i), y, 9);
    lightDot(g, dotx(long(wd.state) + 1), y, 8);
    // The value stands right of the track.
    drawText(g, bb, dotx(52) + long(roundeven(14 * s)), long(wd.y), sliderValue(wd));
}

void drawKeyRow(Game& g, widget& wd) {
    if (!nearScreen(g, wd, 400)) return;
    Surface& bb = g.render.backbuffer;
    stepGlow(wd);
    const double s = pageView(g).s;
    const std::string_view text = shownCaption(wd);
    const size_t tab = text.find('\t');
    const long x = long(wd.x), y = long(wd.y);
    if (tab == std::string_view::npos || tab + 1 == text.size()) {
        // The heading.
        setTextColor(bb, rgb(120, 255, 170));
        drawText(g, bb, x, y, text.substr(0, tab));
        return;
    }
    setTextColor(bb, glowColour(10));
    drawText(g, bb, x, y, text.substr(0, tab));
    setTextColor(bb, rgb(255, 255, 255));
    drawText(g, bb, x + long(roundeven(280 * s)), y, text.substr(tab + 1));
}

void drawFrame(Game& g, widget& wd) {
    if (!nearScreen(g, wd, 400)) return;
    Surface& bb = g.render.backbuffer;
    const long x1 = long(wd.x), y1 = long(wd.y), x2 = long(wd.x + wd.w), y2 = long(wd.y + wd.h);
    setFillMode(bb, false);
    setTextColor(bb, rgb(0, 50, 0));
    setLineWidth(bb, 5);
    drawRoundBox(bb, x1, y1, x2, y2, 25, 25);
    setTextColor(bb, rgb(0, 100, 0));
    setLineWidth(bb, 2);
    drawRoundBox(bb, x1, y1, x2, y2, 25, 25);
}

void md(Game& g, long x, long y, int t, int t2, long glow) {
    UiState& ui = g.ui;
    PictureTables& pt = g.render.pt;
    if (glow == 0) glow = 10;
    if (!ui.trailsdone) {
        ui.trailgrow += 1;
        if (ui.trailgrow > 200) {
            ui.trailgrow = 200;
            ui.trailsdone = kTrue;
        }
    }
    if (g.world.detail >= 7) {
        DDdrawframe(g, pt.pics[kPicButton], pt.picrects[kPicButton], double(x - 10),
                    double(y - 10), 3 - idiv(glow, 4), 160, true, true, false, false, false);
        return;
    }
    if (t2 != 1) return;
    // Two trails of 20 dots bending away from the button's corners; while they grow, each
    // dot's light follows the growth counter.
    auto trail = [&](long px, long py, int base, double scale) {
        int k = 0;
        for (long n = 1; n <= 20; ++n) {
            if (k < 14) k += 2;
            const dirstep& d = dirtab[size_t(base - k)];
            py = long(roundeven(double(py) - scale * double(int64_t(d.dy))));
            px = long(roundeven(double(px) - scale * double(int64_t(d.dx))));
            long f = glow;
            if (!ui.trailsdone) {
                if (n < ui.trailgrow) return;
                f = std::clamp<long>(n - long(ui.trailgrow), 1, 10);
            }
            lightDot(g, px, py, f);
            if (t == 1) lightDot(g, px, py, glow);
        }
    };
    trail(x - 10, y + 10, 30, 0.3);
    trail(x + long(roundeven(130 * pageView(g).s)), y, 60, 0.25);
}

void setSlider(Game& g, widget& wd) {
    World& w = g.world;
    const int64_t v = roundeven(((g.input.curx - double(wd.x)) / pageView(g).s - 153) / 3);
    wd.state = std::clamp<int64_t>(v, 0, 50);
    if (wd.action == kActVolume) w.volume = wd.state * 40 - 2000;
    if (wd.action == kActQuality) {
        w.detail = 10 - roundeven(double(wd.state) / 5);
        g.ui.qualitystate = wd.state;
    }
}

void captureKey(Game& g, widget& wd) {
    UiState& ui = g.ui;
    // A click during the capture does not start a second one.
    if (ui.capturing) return;
    ui.capturing = true;
    ui.capturedkey = 0;
    int captured = 0;
    int capturedpad = -1;
    // The Enter that opened the capture from the keys is still held then: it is taken only once
    // it has been let go and pressed again.
    bool opener = keyheld(g, kVkReturn);
    do {
        wd.caption = N_("Bitte Taste dr\xfc"
                        "cken");
        guard([&] { drawWidgets(g); });
        modalWait(g, WaitStep::Frame);
        opener = opener && keyheld(g, kVkReturn);
        for (int code = 0; code <= 254; ++code)
            if (keyheld(g, code) && !(code == kVkReturn && opener)) captured = code;
        // A gamepad input freshly pressed binds the pad instead (the A that opened the capture
        // is still held then, and is not taken).
        for (int input = 0; input < kPadInputs && captured == 0; ++input)
            if (padpressed(g, input)) capturedpad = input;
        if (capturedpad >= 0) break;
        ui.capturedkey = captured;
        if (captured == kVkEscape) {
            ui.capturing = false;
            // The Escape was for the capture: it does not go on to close the menu as well.
            forgetkeypresses(g);
            return;
        }
        // A closed window (or no window at all, so that no key can ever come) ends the wait.
        if (g.shell.quit || !g.platform) break;
    } while (captured == 0);
    ui.capturing = false;
    // The key taken was for the capture alone: it does not act in the menu as well.
    forgetkeypresses(g);
    if (capturedpad >= 0) {
        guard([&] { at(g.input.padlayout, int64_t(wd.state)) = int8_t(capturedpad); });
        return;
    }
    if (captured == 0) return;
    guard([&] {
        at(g.input.keylayout, int64_t(wd.state)).keycode = captured;
        // Kept in the settings file for the next start.
        at(g.input.keptkeys, int64_t(wd.state)) = int16_t(captured);
    });
}

void drawWidgets(Game& g) {
    UiState& ui = g.ui;
    guard([&] {
        Surface& bb = g.render.backbuffer;
        ui.nplates = 0;
        setFont(bb, "Arial", captionSize(g), true);
        setTextTransparent(bb, true);
        // The highscore screen lays out its widgets when the mode becomes 4, however it came.
        if (g.world.mo == kModeGameOver && !ui.scorepageopen) openScorePage(g);
        if (g.world.mo != kModeGameOver && ui.scorepageopen) closeScorePage(g);
        // The failed mission's buttons likewise when the mode becomes 7.
        const bool ended = g.world.mo == kModeFailed || g.world.mo == kModeWon;
        if (ended && !ui.failpageopen) openFailPage(g);
        if (!ended && ui.failpageopen) {
            ui.retrybutton.tx = -1400;
            ui.failmenubutton.tx = 2400;
            ui.failpageopen = false;
        }

        updateWidget(g, ui.qualityslider);
        updateWidget(g, ui.panelanchor);
        drawSlider(g, ui.qualityslider);
        updateWidget(g, ui.resumebutton);
        drawButton(g, ui.resumebutton);
        updateWidget(g, ui.replaybutton);
        drawButton(g, ui.replaybutton);
        updateWidget(g, ui.listbox);
        // The load page's list stands in the sliding frame.
        g.persist.listx = long(ui.listbox.x);
        g.persist.listy = long(ui.listbox.y);
        g.persist.listw = long(ui.listbox.w);
        g.persist.listh = long(ui.listbox.h);
        drawFrame(g, ui.listbox);
        updateWidget(g, ui.backbutton);
        updateWidget(g, ui.maintitle);
        updateWidget(g, ui.optionstitle);
        updateWidget(g, ui.scoretitle);
        updateWidget(g, ui.loadtitle);
        updateWidget(g, ui.audiobutton);
        updateWidget(g, ui.sound3dbox);
        updateWidget(g, ui.quadbox);
        drawCheckbox(g, ui.sound3dbox);
        drawCheckbox(g, ui.quadbox);
        updateWidget(g, ui.smoothbox);
        drawCheckbox(g, ui.smoothbox);
        updateWidget(g, ui.fullbox);
        drawCheckbox(g, ui.fullbox);
        updateWidget(g, ui.sizebutton);
        drawButton(g, ui.sizebutton);
        updateWidget(g, ui.controlbutton);
        updateWidget(g, ui.controlleranchor);
        // The controls picture on its backing, enlarged with the page.
        if (nearScreen(g, ui.controlleranchor, 0)) {
            Surface& pic = g.render.pt.pics[kPicControls];
            const double s = pageView(g).s * controlsScale(g);
            const long x = long(ui.controlleranchor.x), y = long(ui.controlleranchor.y);
            const long pw = long(roundeven(pic.w * s)), ph = long(roundeven(pic.h * s));
            backing(g, x, y, x + pw, y + ph);
            drawPictureScaled(bb, RECT{int32_t(x), int32_t(y), int32_t(x + pw), int32_t(y + ph)},
                              pic, RECT{0, 0, pic.w, pic.h}, 0);
            noteShown(g, ShownThing::Picture, x, y, x + pw, y + ph, "controls");
        }
        for (widget& k : ui.keylabels) updateWidget(g, k);
        setFont(bb, "Arial", captionSize(g) * 0.8 * std::max(controlsScale(g), 0.85), true);
        for (widget& k : ui.keylabels) drawLabel(g, k);
        setFont(bb, "Arial", captionSize(g), true);
        // The key page.
        for (widget& r : ui.keyrows) updateWidget(g, r);
        const int64_t pitch = keyRowPitch(g);
        setFont(bb, "Arial", captionSize(g) * (pitch < 15 ? 0.55 : pitch < 19 ? 0.7 : 0.8), true);
        // The rows' backings first, touching, so that the page stands on one panel.
        for (const widget& r : ui.keyrows)
            if (nearScreen(g, r, 400))
                backing(g, long(r.x) - long(roundeven(12 * pageView(g).s)), long(r.y), long(r.x + r.w),
                        long(r.y + r.h));
        for (widget& r : ui.keyrows) drawKeyRow(g, r);
        setFont(bb, "Arial", captionSize(g), true);
        updateWidget(g, ui.videobutton);
        updateWidget(g, ui.keysbutton);
        for (widget& s : ui.scorenamewidgets) updateWidget(g, s);
        updateWidget(g, ui.volumeslider);
        drawSlider(g, ui.volumeslider);
        drawButton(g, ui.audiobutton);
        drawButton(g, ui.videobutton);
        drawButton(g, ui.controlbutton);
        drawButton(g, ui.keysbutton);
        drawButton(g, ui.backbutton);
        for (widget& r : ui.scorerows) updateWidget(g, r);
        for (widget& b : ui.mainbuttons) {
            updateWidget(g, b);
            drawButton(g, b);
        }
        for (widget* b : {&ui.savebutton, &ui.loadbutton, &ui.messagesbutton, &ui.quityes, &ui.quitno,
                          &ui.retrybutton, &ui.failmenubutton, &ui.languagebutton, &ui.difficultybutton}) {
            updateWidget(g, *b);
            drawButton(g, *b);
        }
        for (widget& b : ui.missionbuttons) {
            updateWidget(g, b);
            drawButton(g, b);
        }
        drawNetPages(g);
        if (ui.quitasked) {
            // The question above its two buttons, on the page.
            Surface& bb2 = g.render.backbuffer;
            const PageView v = pageView(g);
            const double cx = double(v.w) / 2;
            DDfillrect(bb2, pageX(v, cx - 260), pageY(v, 280), pageX(v, cx + 260), pageY(v, 356),
                       rgbPixel(rgb(0, 0, 0)));
            noteShown(g, ShownThing::Panel, pageX(v, cx - 260), pageY(v, 280), pageX(v, cx + 260), pageY(v, 356),
                      "question");
            setFont(bb2, "Arial", 22 * v.s, true);
            setTextColor(bb2, rgb(255, 230, 150));
            drawText(g, bb2, pageX(v, cx - 240), pageY(v, 288), tr("Mission verlassen?"));
            setFont(bb2, "Arial", 14 * v.s, false);
            setTextColor(bb2, rgb(230, 230, 230));
            // A game for several is never saved: it says what leaving does to the others.
            const char* what = !g.net.running ? N_("Was seit dem letzten Speichern geschah, geht verloren.")
                               : g.shell.view.slot == 0 ? N_("Das Spiel endet dann f\xfcr alle Mitspieler.")
                                                        : N_("Die anderen spielen ohne dich weiter.");
            drawText(g, bb2, pageX(v, cx - 240), pageY(v, 322), tr(what));
        }
    });
}

bool titleAnchor(const Game& g, int page, long& x, long& y) {
    const widget* a = nullptr;
    switch (page) {
        case 0: a = &g.ui.maintitle; break;
        case 1: a = &g.ui.loadtitle; break;
        case 2: a = &g.ui.optionstitle; break;
        case 3: a = &g.ui.scoretitle; break;
        default: return false;
    }
    x = long(a->x);
    y = long(a->y);
    return true;
}

}  // namespace korvat
