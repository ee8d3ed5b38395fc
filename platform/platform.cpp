/*
 * Fits the back buffer into a window of another shape and takes mouse positions back:
 * windowToBuffer asks letterbox for the picture's place, then reverses its offset and scale.
 * Messages go to standard error unless a back end overrides that.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvat {

void Platform::messageBox(std::string_view title, std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()),
                 text.data());
}

Letterbox letterbox(int winW, int winH, int bufW, int bufH) {
    Letterbox lb;
    if (winW <= 0 || winH <= 0 || bufW <= 0 || bufH <= 0) return lb;
    // The smaller ratio wins, so both sides fit: 1024 x 768 in 1920 x 1080 scales by 1.40625 to
    // 1440 x 1080, at x 240.
    double scale = std::min(double(winW) / bufW, double(winH) / bufH);
    lb.w = std::clamp(int(std::lround(bufW * scale)), 1, winW);
    lb.h = std::clamp(int(std::lround(bufH * scale)), 1, winH);
    lb.x = (winW - lb.w) / 2;
    lb.y = (winH - lb.h) / 2;
    return lb;
}

void windowToBuffer(int winX, int winY, int winW, int winH, int bufW, int bufH, double& bx,
                    double& by) {
    Letterbox lb = letterbox(winW, winH, bufW, bufH);
    if (lb.w <= 0 || lb.h <= 0) {
        bx = winX;
        by = winY;
        return;
    }
    // Whole pixels, as the mouse events of a window report them.
    long px = long(winX - lb.x) * bufW / lb.w;
    long py = long(winY - lb.y) * bufH / lb.h;
    if (winX < lb.x) px = 0;
    if (winY < lb.y) py = 0;
    bx = double(std::clamp<long>(px, 0, bufW - 1));
    by = double(std::clamp<long>(py, 0, bufH - 1));
}

}  // namespace korvat
