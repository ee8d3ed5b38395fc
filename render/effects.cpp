// Screen-wide effects: light flashes and fades through the gamma ramp, the fade-info screen,
// the highscore screen and the screenshots.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/log.h"
#include "core/texts.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

// The sum arrives in 64 bits, so adding any int to a stored level cannot overflow before it is cut
// to a range that fits int16_t.
int16_t limitLevel(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -95, 255));
}

// num / den rounded to the nearest whole number, halves to even (den > 0).
int64_t divRoundEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    // C++ division truncates toward zero, so a negative remainder is moved up into 0 .. den - 1
    // and q goes down by one. For -25 / 10, q = -2 and r = -5 become -3 and 5; the tie with odd q
    // then gives -2.
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

}  // namespace

void lightmake(Game& g, int r, int gr, int b) {
    ScreenState& s = g.render.screen;
    s.lightred = limitLevel(int64_t{s.lightred} + r);
    s.lightgreen = limitLevel(int64_t{s.lightgreen} + gr);
    s.lightblue = limitLevel(int64_t{s.lightblue} + b);
}

void lightdecay(Game& g) {
    ScreenState& s = g.render.screen;
    // While fadephase is not 0, levels and ramp stay as they are.
    if (s.fadephase != 0) return;
    // Each call leaves about a tenth: 255 becomes 26, then 3, then 0.
    for (int16_t* v : {&s.lightred, &s.lightgreen, &s.lightblue})
        if (*v != 0) *v = static_cast<int16_t>(divRoundEven(*v, 10));
    SetGamma(g, s.lightred, s.lightgreen, s.lightblue);
}

void SetGamma(Game& g, int red, int green, int blue) {
    ScreenState& s = g.render.screen;
    // This limits the stored levels; the ramp is built from the arguments.
    s.lightred = limitLevel(s.lightred);
    s.lightgreen = limitLevel(s.lightgreen);
    s.lightblue = limitLevel(s.lightblue);
    const int levels[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        const int64_t v = levels[c];
        for (int i = 0; i < 256; ++i) {
            // Reading gammaorig rather than the current ramp keeps repeated calls from adding up.
            const int64_t a = g.render.gammaorig[c][i];
            int64_t out = a;
            if (v < 0)
                out = divRoundEven(a * (100 - std::abs(v)), 100);
            else if (v > 0)
                out = divRoundEven(6553500 - (65535 - a) * (100 - v), 100);
            // Levels above 100 overshoot: at 255 an entry of 0 gives 167114, cut to 65535.
            g.render.gammaramp[c][i] = static_cast<uint16_t>(std::clamp<int64_t>(out, 0, 65535));
        }
    }
}

// An empty path means that no number passed the check; shotscreen then gives up.
std::filesystem::path nextScreenshotFile(const std::filesystem::path& folder) {
    std::error_code ec;
    for (long n = 1; n < 10000000; ++n) {
        std::filesystem::path p = folder / (std::to_string(n) + ".bmp");
        if (!std::filesystem::exists(p, ec) && !ec) return p;
    }
    return {};
}

void shotscreen(Game& g) {
    // A failure loses this screenshot and says why.
    std::error_code ec;
    const std::filesystem::path folder = gameFile(g, "\\screenshots");
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return;
    const std::filesystem::path file = nextScreenshotFile(folder);
    if (file.empty()) return;
    std::string why;
    if (!writeScreenshotBmp(g.render.frontsurface, file, &why)) {
        newmessage(g, tr("Bildschirmfoto nicht gespeichert: ") + why, true);
        WriteLn(g, "Bildschirmfoto " + file.string() + " nicht gespeichert: " + why);
    }
}

}  // namespace korvat
