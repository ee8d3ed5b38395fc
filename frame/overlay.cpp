// The title dissolve and the overlays laid over every frame.
#include <algorithm>
#include <cmath>

#include "frame/frame.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "ui/ui.h"

namespace korvat {

namespace {

// A black line one pixel high across the title from x 0 to 1024.
void blackenRow(Surface& s, int64_t y) {
    if (y < 0 || y >= s.h) return;
    const int n = std::min(s.w, 1024);
    // Black is keyed: the row's runs end before n.
    if ((s.keylo & 0xFFFFFF) == 0) blankRunsRow(s, y, n);
    else s.runs.reset();
    std::fill_n(s.px.begin() + y * s.w, n, 0u);
}

// Copies one row, x 0 to w, from the clean title back into the title.
void restoreRow(Surface& dst, const Surface& src, int64_t y, int64_t w) {
    if (y < 0 || y >= dst.h || y >= src.h) return;
    const int64_t n = std::min<int64_t>({w, dst.w, src.w});
    if (n <= 0) return;
    if (n == dst.w && n == src.w) copyRunsRow(dst, src, y);
    else dst.runs.reset();
    std::copy_n(src.px.begin() + y * src.w, n, dst.px.begin() + y * dst.w);
}

}  // namespace

void nextblend(Game& g) {
    ScreenState& s = g.render.screen;
    Surface& title = g.render.pt.titlepic;
    const double H = static_cast<double>(g.world.SHeight);
    const int64_t W = g.world.SWidth;
    int64_t b = s.blendstep;
    if (b > 0 && b < H / 4) {
        ++b;
        blackenRow(title, 4 * b + 1);
        blackenRow(title, static_cast<int64_t>(H) - 4 * b - 1);
    }
    if (H / 4 <= b && b < H / 2) {
        ++b;
        blackenRow(title, roundeven((b - H / 4) * 4));
        blackenRow(title, roundeven(H - (b - H / 4) * 4 - 2));
    }
    if (b == H / 2) b = 0;
    if (b - 1 >= H / 2) {
        ++b;
        restoreRow(title, g.render.pt.titleclean, roundeven((b - H / 2) * 4 - 1), W);
        restoreRow(title, g.render.pt.titleclean, roundeven(H - (b - H / 2) * 4 + 1), W);
    }
    if (b >= H) b = 0;
    s.blendstep = static_cast<int16_t>(b);
}

}  // namespace korvat

namespace korvat {

namespace {

// The game's web address, shown in the lower letterbox bar.
constexpr const char* kWebAddress = "korvat.example";

// How long the summary of the mission won before stands at the next one's start: 12 seconds.
constexpr long kSummaryTicks = 200;

// The summary of the mission just won, on a panel in the upper middle of the view: its title,
// points, kills, losses and time, and the mission that follows.
void drawMissionSummary(Game& g) {
    const World& w = g.world;
    const PersistState& p = g.persist;
    Surface& bb = g.render.backbuffer;
    const double s = std::clamp(double(w.viewheight) / 768.0, 0.75, 1.6);
    const int big = int(std::lround(22 * s)), small = int(std::lround(15 * s));
    int widest = 0, tw = 0, th = 0;
    for (size_t i = 0; i < p.summary.size(); ++i) {
        setFont(bb, "Arial", i == 0 ? big : small, i == 0);
        textSize(g, bb, p.summary[i], tw, th);
        widest = std::max(widest, tw);
    }
    const long pad = long(std::lround(16 * s)), gap = long(std::lround(10 * s));
    const long panelw = widest + 2 * pad;
    const long panelh = 2 * pad + big + gap + long(p.summary.size() - 1) * (small + gap);
    // Under the objective and the top message line.
    const long x = long(w.viewwidth / 2) - panelw / 2,
               y = std::min(std::max<long>(long(w.viewheight) / 5, long(g.render.screen.objectivebottom) + 56),
                            long(w.viewheight) / 2 - 16 - panelh);
    DDfillrect(bb, x, y, x + panelw, y + panelh, rgbPixel(rgb(0, 24, 40)));
    noteShown(g, ShownThing::Panel, x, y, x + panelw, y + panelh, "summary");
    long ty = y + pad;
    for (size_t i = 0; i < p.summary.size(); ++i) {
        setFont(bb, "Arial", i == 0 ? big : small, i == 0);
        setTextColor(bb, i == 0 ? rgb(120, 200, 255) : i + 1 == p.summary.size() ? rgb(255, 230, 150) : rgb(230, 240, 255));
        drawText(g, bb, x + pad, ty, p.summary[i]);
        ty += (i == 0 ? big : small) + gap;
    }
    setFont(bb, "Arial", 12, false);
}

}  // namespace

void drawOverlays(Game& g) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    ScreenState& ss = g.render.screen;
    const double gd = w.grdivi.toDouble() > 0 ? w.grdivi.toDouble() : 1;

    const bool pages = w.demomode || w.menuopen;
    if (ss.blendstep != 0 || pages)
        guard([&] {
            if (!pages) {
                DDdrawframe(g, pt.titlepic, pt.titlerect, 0, 0, 1, roundeven(pt.titlepic.w / gd),
                            true, true, false, false, false);
                return;
            }
            // Behind the menu pages the title stands dimmed, centred and enlarged with the
            // page, so that it never covers a caption.
            const PageView v = pageView(g);
            const RECT d{int32_t(v.ox), int32_t(v.oy), int32_t(roundeven(v.ox + pt.titlepic.w * v.s)),
                         int32_t(roundeven(v.oy + pt.titlepic.h * v.s))};
            drawPictureScaled(bb, d, pt.titlepic, RECT{0, 0, pt.titlepic.w, pt.titlepic.h}, 2);
        });
    if (pages) {
        guard([&] { drawWidgets(g); });
        // The title pictures of the menu pages, wherever their anchors stand, enlarged with
        // the page.
        const double s = pageView(g).s;
        const int titles[4] = {kPicTitleMain, kPicTitleLoad, kPicTitleOptions, kPicTitleScores};
        for (int page = 0; page < 4; ++page)
            guard([&] {
                long x = 0, y = 0;
                if (!titleAnchor(g, page, x, y)) return;
                const Surface& pic = pt.pics[static_cast<size_t>(titles[page])];
                const RECT d{int32_t(x), int32_t(y), int32_t(x + roundeven(pic.w * s)),
                             int32_t(y + roundeven(pic.h * s))};
                drawPictureScaled(bb, d, pic, RECT{0, 0, pic.w, pic.h}, 0);
                noteShown(g, ShownThing::Picture, d.Left, d.Top, d.Right, d.Bottom, "title");
            });
    }
    if (w.mo == kModeMenu) {
        setTextColor(bb, rgb(255, 255, 255));
        setFont(bb, "Arial", ss.hiddenfontsize, true);
    }
    // The highscore table is the mode's own page, drawn once after the frame (shell/loop.cpp).
    if (w.mo == kModeFailed || w.mo == kModeWon) guard([&] { drawFailure(g); });
    if (w.mo == kModeGame && !w.menuopen && !g.persist.summary.empty() &&
        g.shell.tickcount - g.persist.missionbegan < kSummaryTicks)
        guard([&] { drawMissionSummary(g); });
    if (g.ui.messagelogopen && (w.mo == kModeGame || w.mo == kModeFailed)) guard([&] { drawMessageLog(g); });
    // The chat line being typed in a game for several.
    guard([&] { drawChatLine(g); });
    guard([&] { drawNetWait(g); });
    if (w.loading) DDfillrect(bb, 0, 0, w.SWidth, w.SHeight, 0);
    setTextColor(bb, rgb(255, 255, 255));
    setFont(bb, "Arial", ss.hiddenfontsize, true);

    // Letterbox bars of the film mode: they grow to 91 pixels and shrink away to nothing.
    if (w.demomode) g.missions.moviemode = false;
    if (g.missions.moviemode) {
        ss.barheight = static_cast<int16_t>(ss.barheight + (100 - ss.barheight) / 10);
    } else {
        int step = -ss.barheight / 10;
        if (step == 0 && ss.barheight > 0) step = -1;
        ss.barheight = static_cast<int16_t>(ss.barheight + step);
    }
    if (g.missions.moviemode || ss.barheight > 2) {
        const int64_t vw = w.viewwidth, vh = w.viewheight;
        DDfillrect(bb, 0, 0, vw, ss.barheight, 0);
        DDfillrect(bb, 0, vh - ss.barheight, vw, vh, 0);
        setTextColor(bb, rgb(10, 45, 10));
        ss.barfontsize = 20;
        setFont(bb, "Arial", ss.barfontsize, true);
        guard([&] { drawText(g, bb, vw - 350, vh - ss.barheight + 10, kWebAddress); });
        setFont(bb, "Arial", 12, false);
    }
}

}  // namespace korvat
