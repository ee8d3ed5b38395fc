// The title dissolve and the overlays laid over every frame.
#include <algorithm>

#include "render/render.h"
#include "shell/game.h"

namespace korvat {

namespace {

// A black line one pixel high across the title from x 0 to 1024.
void blackenRow(Surface& s, int64_t y) {
    if (y < 0 || y >= s.h) return;
    const int n = std::min(s.w, 1024);
    std::fill_n(s.px.begin() + y * s.w, n, 0u);
}

// Copies one row, x 0 to w, from the clean title back into the title.
void restoreRow(Surface& dst, const Surface& src, int64_t y, int64_t w) {
    if (y < 0 || y >= dst.h || y >= src.h) return;
    const int64_t n = std::min<int64_t>({w, dst.w, src.w});
    if (n <= 0) return;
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
