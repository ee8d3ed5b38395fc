// Sector scenery: planets, nebulae, tiled dust bands, a station, a horizon and a ground plane.
#include <cmath>
#include <fstream>

#include "assetgen.h"

namespace assetgen {
namespace {

// A planet lit from the upper left: surface bands and noise, terminator, atmosphere rim.
Img planet(int size, Col a, Col b, Col atmo, uint32_t seed, float bands) {
    Img img(size, size);
    float c = size / 2.f, R = size * 0.42f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f - c) / R, dy = (y + 0.5f - c) / R;
            float d = std::sqrt(dx * dx + dy * dy);
            Col col{};
            if (d < 1) {
                float nz = std::sqrt(1 - d * d);
                float l = clamp01(-0.6f * dx - 0.55f * dy + 0.58f * nz);
                float u = std::atan2(dx, nz), v = dy;
                float n = fbm(u * 3 + 10, v * 3 + bands * v, seed, 5);
                float band = 0.5f + 0.5f * std::sin(v * bands * 3 + n * 4);
                Col surf = mix(a, b, clamp01(0.3f * band + 0.7f * n));
                col = surf * (0.06f + 1.05f * std::pow(l, 0.8f));
                // atmosphere haze toward the rim on the lit side
                col = col + atmo * (std::pow(1 - nz, 3) * (0.2f + 0.8f * l));
            }
            float rim = d >= 1 ? std::exp(-(d - 1) * 18) : 0;
            float lightSide = clamp01(0.3f - 0.7f * (dx + dy) / std::max(d, 1e-3f) * 0.7f);
            col = col + atmo * (rim * lightSide);
            img.at(x, y) = col;
        }
    cleanKey(img);
    return img;
}

// A nebula of layered noise in two or three hues.
Img nebula(int w, int h, Col c1, Col c2, Col c3, uint32_t seed) {
    Img img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = x / static_cast<float>(w), v = y / static_cast<float>(h);
            float ex = (u - 0.5f) * 2, ey = (v - 0.5f) * 2;
            float fall = clamp01(1 - std::sqrt(ex * ex + ey * ey));
            float n1 = fbm(u * 4, v * 4, seed, 6), n2 = fbm(u * 6 + 3, v * 6, seed + 1, 5), n3 = fbm(u * 9, v * 9 + 7, seed + 2, 4);
            float dens = smoothstep(0.42f, 0.8f, n1) * fall;
            Col col = c1 * dens + c2 * (smoothstep(0.5f, 0.8f, n2) * fall * 0.8f) + c3 * (smoothstep(0.6f, 0.85f, n3) * fall * dens * 1.5f);
            img.at(x, y) = col;
        }
    // a few embedded stars
    for (int k = 0; k < 40; ++k) {
        float x = hash01(seed, k, 1) * w, y = hash01(seed, k, 2) * h;
        glow(img, x, y, 2.5f + 3 * hash01(seed, k, 3), rgb(220, 230, 255) * 0.8f, 3);
    }
    cleanKey(img);
    return img;
}

// A band of dust that tiles without seams.
Img dustBand(int w, int h, Col c, uint32_t seed) {
    // Drifting dust: fine grains gathered in tiling clouds. The band is drawn keyed in front of
    // the scenery, so it is made of sparse bright grains rather than flat shapes, which would
    // hide whatever lies behind them.
    Img img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float n = fbmTile(x / 64.f, y / 64.f, w / 64.f, h / 64.f, seed, 5);
            float density = smoothstep(0.45f, 0.8f, n);
            float r = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
            if (r < 0.05f * density) {
                float b = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 1);
                img.at(x, y) = c * (0.55f + 0.45f * b);
            }
        }
    return img;
}

void plate(Img& img, float x0, float y0, float x1, float y1, Col c) {
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            if (!img.inside(x, y)) continue;
            float ex = std::min(x - x0, x1 - 1 - x), ey = std::min(y - y0, y1 - 1 - y);
            float shade = 1.f;
            if (ex < 2 || ey < 2) shade = (x - x0 < 2 || y - y0 < 2) ? 1.35f : 0.55f;  // bevel, lit upper left
            float n = 0.9f + 0.2f * fbm(x * 0.2f, y * 0.2f, 71, 3);
            img.at(x, y) = c * (shade * n);
        }
}

// The space station: modules of plates, trusses, solar wings and lamps.
Img station() {
    Img img(420, 300);
    Col hull = rgb(130, 135, 145), dark = rgb(80, 85, 95), panel = rgb(40, 70, 130);
    // solar wings
    for (int s = 0; s < 2; ++s) {
        float x0 = s == 0 ? 10.f : 300.f;
        for (int k = 0; k < 4; ++k) {
            plate(img, x0, 40.f + k * 55, x0 + 110, 88.f + k * 55, panel);
            for (int y = 42 + k * 55; y < 86 + k * 55; y += 8)
                for (int x = static_cast<int>(x0) + 2; x < static_cast<int>(x0) + 108; ++x) img.at(x, y) = img.at(x, y) * 0.6f;
        }
    }
    // trusses
    for (int x = 120; x < 300; ++x)
        for (int t = 0; t < 3; ++t) img.at(x, 148 + t) = dark;
    // central modules
    plate(img, 150, 30, 270, 270, hull);
    plate(img, 120, 110, 300, 190, rgb(150, 150, 160));
    plate(img, 185, 5, 235, 40, dark);
    plate(img, 185, 260, 235, 295, dark);
    for (int k = 0; k < 6; ++k) plate(img, 160, 45.f + k * 36, 260, 70.f + k * 36, rgb(110, 115, 128));
    // windows and lamps
    for (int k = 0; k < 10; ++k) {
        float x = 130.f + k * 17;
        for (int y = 140; y < 146; ++y)
            for (int xx = static_cast<int>(x); xx < static_cast<int>(x) + 9; ++xx) img.at(xx, y) = rgb(255, 220, 140);
    }
    glow(img, 210, 8, 8, rgb(255, 60, 40), 2);
    glow(img, 210, 292, 8, rgb(60, 255, 90), 2);
    glow(img, 125, 150, 6, rgb(255, 240, 200), 2);
    glow(img, 295, 150, 6, rgb(255, 240, 200), 2);
    cleanKey(img);
    return img;
}

// The horizon of an alien world: sky running into the fill colour below, far mountains.
Img horizon() {
    Img img(1024, 300);
    Col fill = rgb(20, 5, 66);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 1024; ++x) {
            float t = y / 299.f;
            Col sky = mix(Col{}, rgb(90, 30, 120), smoothstep(0.f, 0.75f, t));
            float ridge = 200 + 60 * fbmTile(x / 128.f, 0.5f, 8, 1, 88, 5);
            if (y > ridge) sky = mix(rgb(40, 12, 80), fill, clamp01((y - ridge) / 40));
            if (y >= 290) sky = fill;
            img.at(x, y) = sky;
        }
    cleanKey(img);
    return img;
}

// The ground plane: purple rock and glowing crystal fields, seen from above.
Img ground() {
    Img img(1024, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 1024; ++x) {
            float n = fbmTile(x / 96.f, y / 96.f, 1024 / 96.f, 0, 90, 6);
            float cr = fbmTile(x / 24.f, y / 24.f, 1024 / 24.f, 0, 91, 3);
            Col c = mix(rgb(45, 20, 70), rgb(110, 70, 120), n);
            if (cr > 0.72f) c = c + rgb(60, 255, 200) * ((cr - 0.72f) * 3);
            img.at(x, y) = c * (0.6f + 0.4f * y / 300.f);
        }
    cleanKey(img);
    return img;
}

// A rock pillar standing in the way (solid).
Img pillar() {
    Img img(180, 360);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 180; ++x) {
            float wdt = 60 + 25 * fbm(y * 0.02f, 3, 95, 4) - y * 0.05f;
            float dx = (x - 90.f) / wdt;
            if (std::fabs(dx) > 1) continue;
            float l = clamp01(0.55f - 0.6f * dx);
            float n = fbm(x * 0.05f, y * 0.05f, 96, 5);
            img.at(x, y) = mix(rgb(70, 40, 90), rgb(150, 110, 160), n) * (0.25f + 0.85f * l);
        }
    cleanKey(img, 10.f / 255, 20.f / 255);
    return img;
}

}  // namespace

void makeScenery(const fs::path& root) {
    fs::path objs = root / "objs";
    writeBmp(nebula(512, 512, rgb(40, 70, 160), rgb(150, 40, 140), rgb(120, 200, 255), 301), objs / "nebel.bmp");
    writeBmp(planet(260, rgb(160, 190, 220), rgb(230, 240, 255), rgb(120, 180, 255), 302, 2.f), objs / "eismond.bmp");
    writeBmp(dustBand(512, 256, rgb(90, 70, 120), 303), objs / "staub.bmp");
    fs::path t = objs / "thetest";
    writeBmp(planet(420, rgb(150, 60, 40), rgb(230, 150, 90), rgb(255, 140, 80), 311, 6.f), t / "planet.bmp");
    writeBmp(station(), t / "station.bmp");
    writeBmp(nebula(600, 400, rgb(160, 50, 40), rgb(200, 120, 40), rgb(255, 220, 160), 312), t / "rotnebel.bmp");
    fs::path a = objs / "alienwelt";
    writeBmp(horizon(), a / "horizont.bmp");
    writeBmp(ground(), a / "boden.bmp");
    writeBmp(pillar(), a / "felsnadel.bmp");
    writeBmp(planet(300, rgb(60, 140, 90), rgb(170, 220, 140), rgb(140, 255, 180), 321, 4.f), a / "gruenplanet.bmp");
}

// Copies every text source of the content folder, turning line ends into CR LF.
void copyContent(const fs::path& content, const fs::path& root) {
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(content))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        fs::path rel = fs::relative(f, content);
        if (rel.filename() == "README.md") continue;
        if (*rel.begin() == "campaign") continue;  // written by makeCampaign
        if (*rel.begin() == "po") continue;        // the catalogs are compiled into locale/
        std::ifstream in(f, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string out;
        out.reserve(s.size() + s.size() / 16);
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r') continue;
            if (s[i] == '\n') out += '\r';
            out += s[i];
        }
        fs::create_directories((root / rel).parent_path());
        std::ofstream o(root / rel, std::ios::binary | std::ios::trunc);
        o.write(out.data(), static_cast<std::streamsize>(out.size()));
    }
}

}  // namespace assetgen
