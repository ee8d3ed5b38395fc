// The campaign "velmora": mission folders with their worlds (written with the game's own save
// code), scripts, story pages and pictures, the campaign's sectors and its highscore table.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "assetgen.h"
#include "persist/persist.h"

namespace assetgen {
namespace {

// Copies a text file, turning line ends into CR LF.
void copyText(const fs::path& from, const fs::path& to) {
    // Both streams are binary, so no library translation is added to the one done here. Each CR is
    // dropped and one is put back before each LF, so sources with LF and with CR LF give the same
    // result, and copying a copy changes nothing.
    std::ifstream in(from, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (char c : s) {
        if (c == '\r') continue;
        if (c == '\n') out += '\r';
        out += c;
    }
    fs::create_directories(to.parent_path());
    std::ofstream o(to, std::ios::binary | std::ios::trunc);
    o.write(out.data(), static_cast<std::streamsize>(out.size()));
}

// The value of key=value in a description line; `fallback` when the key is missing.
long field(const std::string& line, const std::string& key, long fallback) {
    // The line is split at white space, so a value cannot contain a blank, and the first matching
    // token wins. A key with no number behind its equals sign makes std::stol throw; the fallback
    // serves only for a missing key.
    std::istringstream in(line);
    std::string tok;
    while (in >> tok) {
        // Searching backwards from position 0 tests just the start of the token: with key "x", the
        // token "vx=3" is passed over and "x=3" gives 3.
        if (tok.rfind(key + "=", 0) == 0) return std::stol(tok.substr(key.size() + 1));
    }
    return fallback;
}

// One ship at the start of a mission.
void placeShip(korvat::objrec& s, const std::string& line, int slot) {
    // Clears whatever the record held before, so a field that is not set below keeps the default
    // of objrec.
    s = korvat::objrec{};
    const long x = field(line, "x", 0), y = field(line, "y", 0);
    const int type = int(field(line, "typ", 1));
    const int heading = int(field(line, "kurs", 16));
    s.active = korvat::kTrue;
    s.shiptype = type;
    s.rigtype = type;
    s.team = field(line, "team", 1);
    s.x = x;
    s.y = y;
    // The box has its upper left corner at x, y and spans one 100 x 100 sprite: x=500 gives 500 to
    // 600. It has to be set together with x and y so that the two agree in the saved world.
    s.bleft = x;
    s.btop = y;
    s.bright = x + 100;
    s.bbottom = y + 100;
    s.heading = heading;
    // The 60 headings share the circle in steps of 6 degrees, so the default heading 16 gives 96.
    s.angle = heading * 6;
    s.aimdir = heading;
    // The first ship of the description starts with target 1, the others with 0. Ids begin at 4:
    // slot 0 gets 4 and slot 2 gets 6.
    s.target = slot == 0 ? 1 : 0;
    s.shipid = slot + 4;
    s.shield = 1000;
    s.hull = 1000;
    s.charge = 1000;
    s.powerreserve = 5000;
    s.energy = 1000;
    s.thrust = 3;
    s.cruisespeed = 5;
    s.mklevel = field(line, "mk", 1);
    s.shieldlevel = field(line, "schild", 1);
    s.missiles = field(line, "raketen", 1);
    s.admissiles = field(line, "zweitraketen", 1);
    s.missilekind = 2;
    s.detpacks = field(line, "pakete", 0);
    s.egun = field(line, "eblitz", 0);
    s.phaserlevel = field(line, "phaser", 0);
    s.gunport = 1;
    s.animdiv = 1;
    s.launchtick = 1;
    s.aistate = 1;
}

// Works like placeShip, but with a box 200 wide and high. Without vx and vy in the line the
// asteroid starts with no speed.
void placeAsteroid(korvat::objrec& a, const std::string& line) {
    a = korvat::objrec{};
    const long x = field(line, "x", 0), y = field(line, "y", 0);
    a.active = korvat::kTrue;
    a.x = x;
    a.y = y;
    a.bleft = x;
    a.btop = y;
    a.bright = x + 200;
    a.bbottom = y + 200;
    a.vx = field(line, "vx", 0);
    a.vy = field(line, "vy", 0);
    a.heading = 1;
}

// Writes the save folder of one mission from its world description.
void makeMissionWorld(const fs::path& description, const fs::path& root) {
    // Each mission gets a fresh Game, so no ship or asteroid of the world built before it can leak
    // into this one.
    auto game = std::make_unique<korvat::Game>();
    korvat::Game& g = *game;
    g.files.root = root;
    korvat::World& w = g.world;
    w.shipmax = 20;  // every record is written, so any ship count reads a whole world
    std::ifstream in(description);
    std::string line;
    int ship = 0, asteroid = 0;
    while (std::getline(in, line)) {
        // std::getline leaves the CR of a CR LF line in place; it is taken off here so that both
        // kinds of line end parse alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The blank behind the word makes it match as a whole word. A line that begins with
        // neither "schiff " nor "asteroid " is passed over, so notes may stand between the
        // entries. The order of the ship lines decides their slots.
        if (line.rfind("schiff ", 0) == 0) {
            // The test comes before the slot is used: slots 0 to 20 can be filled, and a 22nd ship
            // line throws. Asteroids are counted separately under the same limit.
            if (ship > 20) throw std::runtime_error(description.string() + ": too many ships");
            placeShip(w.ships[size_t(ship)], line, ship);
            ++ship;
        } else if (line.rfind("asteroid ", 0) == 0) {
            if (asteroid > 20) throw std::runtime_error(description.string() + ": too many asteroids");
            placeAsteroid(w.asteroids[size_t(asteroid)], line);
            ++asteroid;
        }
    }
    if (ship == 0) throw std::runtime_error(description.string() + ": no ship for the player");
    // The file name without its extension names the mission: a description m1.txt ends up in
    // saves/m1.
    const std::string name = description.stem().string();
    korvat::savegame(g, name);
    // Success is judged by the file itself: without ships.dat in the new folder the run stops here
    // instead of leaving a mission that has no world. The trimming below can only follow the save,
    // since it works on the folder the save has filled.
    if (!fs::exists(root / "saves" / name / "ships.dat"))
        throw std::runtime_error("the save folder " + name + " was not written");
    keepOnlyTheWorld(root / "saves" / name);
}

// ---- pictures ----

// A lit sphere with a cloudy surface and a thin atmosphere.
Img planetPic(int size, Col dark, Col light, Col air, uint32_t seed) {
    Img img(size, size);
    // The radius is 0.42 of the size and the atmosphere reaches out to 1.12 radii, which is 0.47
    // of the size. It therefore ends before the border at 0.5 and is never cut off.
    const float r = size * 0.42f, c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Positions are measured in planet radii from the centre, so d2 < 1 is the disc.
            const float dx = (x - c) / r, dy = (y - c) / r, d2 = dx * dx + dy * dy;
            if (d2 < 1) {
                // dx, dy and z together form the unit normal of the sphere at this pixel, with z
                // pointing at the viewer. The next line weighs it against a light from the upper
                // left front; the centre, where z is 1, gets 0.15 + 0.9 * 0.6 = 0.69.
                const float z = std::sqrt(1 - d2);
                const float lit = clamp01(0.15f + 0.9f * (-0.6f * dx - 0.5f * dy + 0.6f * z));
                // The noise is sampled in radii and not in pixels, so one seed gives the same
                // clouds at every size. The title, the end picture and the sector all show one
                // planet this way, with seed 702.
                const float n = fbm(dx * 3 + 7, dy * 3 + 3, seed, 5);
                // 1 - z grows from 0 in the middle to 1 at the edge, so the haze thickens towards
                // the rim.
                img.at(x, y) = mix(dark, light, n) * lit + air * (0.35f * (1 - z) * lit);
            }
            const float rim = std::sqrt(d2);
            // The halo overlaps the disc a little to hide its hard edge. Its strength is 1 at the
            // rim itself and falls to 0 at 1.12 radii; it is added, so the surface beneath stays
            // visible.
            if (rim >= 0.95f && rim < 1.12f) {
                const float a = 1 - std::fabs(rim - 1.0f) / 0.12f;
                const float lit = clamp01(0.3f - 0.6f * dx - 0.5f * dy);
                img.at(x, y) = img.at(x, y) + air * (a * a * lit);
            }
        }
    // This has to come last: the additions above can push a channel past 1, and near-black pixels
    // must become exactly black or stay clearly visible before the picture is used with a colour
    // key.
    cleanKey(img);
    return img;
}

// Glowing gas fading to black at the edges.
Img nebulaPic(int w, int h, Col a, Col b, uint32_t seed) {
    Img img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x - w * 0.5f) / (w * 0.5f), v = (y - h * 0.5f) / (h * 0.5f);
            // The factor is 1 in the centre and 0 on the ellipse that touches the borders, so the
            // gas never ends in a straight cut.
            const float edge = clamp01(1 - (u * u + v * v));
            const float n = fbm(x * 0.012f, y * 0.012f, seed, 6);
            // Noise below 0.35 leaves the pixel black, which opens gaps in the cloud; 0.575 lies
            // halfway and gives 0.5 before the edge factor.
            const float dens = smoothstep(0.35f, 0.8f, n) * edge;
            // The colour has its own noise with seed + 1, so the hue changes independently of the
            // density. Octave seeds lie 101 apart in fbm, so the two never share a lattice.
            img.at(x, y) = mix(a, b, fbm(x * 0.02f + 9, y * 0.02f, seed + 1, 4)) * (dens * 0.7f);
        }
    cleanKey(img);
    return img;
}

// A shipyard: a long girder with docks and lights.
Img shipyardPic() {
    Img img(300, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 300; ++x) {
            const V2 p{float(x), float(y)};
            // Distances are negative inside a shape, and the minimum of several joins them. The
            // girder covers x 10 to 290, and the four docks stand at x 40, 113, 186 and 259, each
            // 28 wide and 120 high.
            float d = sdBox(p, {150, 80}, {140, 10}, 3);
            for (int k = 0; k < 4; ++k)
                d = std::min(d, sdBox(p, {40.f + 73 * k, 80}, {14, 60}, 4));
            if (d < 0) {
                const float n = fbm(x * 0.08f, y * 0.08f, 501, 3);
                img.at(x, y) = mix(rgb(70, 80, 95), rgb(150, 160, 175), n) *
                               (0.6f + 0.4f * float(y < 80));
            }
        }
    for (int k = 0; k < 4; ++k) {
        // Added after the hull is painted, since the hull loop overwrites its pixels. The lights
        // sit just inside the two ends of each dock, which reach from y 20 to 140.
        glow(img, 40.f + 73 * k, 22, 8, rgb(255, 120, 60));
        glow(img, 40.f + 73 * k, 138, 8, rgb(90, 200, 255));
    }
    cleanKey(img);
    return img;
}

// A solid block of ice or rock.
Img rockPic(int w, int h, Col dark, Col light, uint32_t seed) {
    Img img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x - w * 0.5f) / (w * 0.5f), v = (y - h * 0.5f) / (h * 0.5f);
            // Noise moves the limit of the ellipse between 0.62 and 0.8, which makes the outline
            // uneven. Pixels outside it are skipped and stay as the new image holds them.
            const float wob = 0.18f * fbm(x * 0.03f, y * 0.03f, seed, 4);
            if (u * u + v * v > 0.8f - wob) continue;
            const float n = fbm(x * 0.06f, y * 0.06f, seed + 2, 5);
            const float lit = clamp01(0.55f - 0.45f * u - 0.35f * v);
            img.at(x, y) = mix(dark, light, n) * (0.3f + 0.8f * lit);
        }
    // With the ice colours used below, the darkest pixel still has a blue of about 0.3 * 120 = 36
    // of 255. That is above the floor of 20, so the key cannot tear holes into the rock.
    cleanKey(img, 10.f / 255, 20.f / 255);
    return img;
}

// The fortress wall of the enemy's core.
Img wallPic() {
    Img img(640, 140);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 640; ++x) {
            // This noise varies with x alone, so each column has one top edge, between 18 and 28.
            const float top = 18 + 10 * fbm(x * 0.02f, 0, 611, 3);
            if (y < top || y > 130) continue;
            const float n = fbm(x * 0.05f, y * 0.05f, 612, 4);
            // Vertical joints are 3 wide and repeat every 80 pixels. The horizontal ones are
            // counted from the top edge, so the courses follow its bumps; y is at least top here,
            // which keeps the remainder from going negative.
            const bool seam = x % 80 < 3 || (y - int(top)) % 36 < 2;
            img.at(x, y) = mix(rgb(60, 30, 35), rgb(130, 70, 60), n) * (seam ? 0.5f : 1.f);
        }
    // The eight lamps start at x 40 and stand 80 apart, midway between the vertical joints.
    for (int k = 0; k < 8; ++k) glow(img, 40.f + 80 * k, 30, 7, rgb(255, 60, 30));
    cleanKey(img, 10.f / 255, 20.f / 255);
    return img;
}

// A red giant with its corona.
Img redSunPic() {
    Img img(420, 420);
    // The corona is laid first because the disc below replaces pixels instead of adding to them.
    // Only the light beyond 120 pixels from the centre remains.
    glow(img, 210, 210, 200, rgb(120, 30, 10), 1.5f);
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 420; ++x) {
            const float dx = (x - 210) / 120.f, dy = (y - 210) / 120.f;
            if (dx * dx + dy * dy < 1) {
                const float n = fbm(x * 0.03f, y * 0.03f, 621, 5);
                img.at(x, y) = mix(rgb(200, 50, 20), rgb(255, 190, 90), n);
            }
        }
    cleanKey(img);
    return img;
}

// A picture recoloured towards ice (the keyed black stays black).
void icyCopy(const fs::path& from, const fs::path& to) {
    Img img;
    if (!readBmp(from, img)) return;  // no picture to recolour: the script's check reports it
    for (Col& c : img.p) {
        const float l = (c.r + c.g + c.b) / 3;
        // Keyed pixels must be left out before the recolouring, since the added 0.05 of blue would
        // turn the transparent ground into a visible colour.
        if (keyedAway(c)) continue;
        // The mean brightness is spread towards blue: 0.4 becomes 0.3, 0.38 and 0.55.
        c = Col{l * 0.75f, l * 0.95f, std::min(1.f, l * 1.25f + 0.05f)};
    }
    cleanKey(img);
    writeBmp(img, to);
}

// The story pictures: a scene with lettering. lettering: the title's line, the gate's, the
// core's and the end's, in the language of the folder.
void storyPictures(const fs::path& dir, const std::array<const char*, 4>& lettering) {
    {
        Img img(720, 420);
        // The nebula fills the whole canvas and may be copied with its black. The planet goes on
        // top with the key, so the gas remains visible around it.
        img.blit(nebulaPic(720, 420, rgb(30, 60, 140), rgb(110, 40, 130), 701), 0, 0);
        img.blitKeyed(planetPic(300, rgb(20, 60, 120), rgb(80, 170, 140), rgb(120, 200, 255), 702), 390, 110);
        letter(img, "VELMORA", 84, 300, 150, rgb(230, 240, 255), rgb(90, 140, 220), rgb(60, 120, 255));
        letter(img, lettering[0], 30, 300, 240, rgb(255, 220, 160), rgb(200, 120, 60), rgb(255, 120, 40), 0.6f);
        cleanKey(img);
        writeBmp(img, dir / "titel.bmp");
    }
    {
        Img img(640, 420);
        for (int y = 0; y < 420; ++y)
            for (int x = 0; x < 640; ++x) {
                // Stretching y by 1.3 before taking the length flattens the circle: the ring is
                // 150 wide from centre to middle line and about 115 high.
                const float d = len(V2{x - 320.f, (y - 190.f) * 1.3f});
                const float ring = std::fabs(d - 150) < 16 ? 1.f : 0.f;
                if (ring > 0) img.at(x, y) = mix(rgb(60, 70, 90), rgb(160, 170, 190), fbm(x * 0.05f, y * 0.05f, 711, 3));
            }
        glow(img, 320, 190, 135, rgb(60, 120, 255), 1.2f);
        letter(img, lettering[1], 34, 320, 385, rgb(220, 235, 255), rgb(100, 140, 220), rgb(60, 120, 255), 0.7f);
        cleanKey(img);
        writeBmp(img, dir / "tor.bmp");
    }
    {
        Img img(720, 420);
        // Back to front: the wall covers the lower sun, while its keyed ground above the
        // battlement lets the sun show through.
        img.blitKeyed(redSunPic(), 150, 0);
        img.blitKeyed(wallPic(), 40, 250);
        letter(img, lettering[2], 40, 360, 390, rgb(255, 210, 170), rgb(200, 80, 50), rgb(255, 60, 30), 0.8f);
        cleanKey(img);
        writeBmp(img, dir / "kern.bmp");
    }
    {
        Img img(720, 420);
        img.blitKeyed(planetPic(360, rgb(20, 60, 120), rgb(80, 170, 140), rgb(120, 200, 255), 702), 180, 20);
        letter(img, lettering[3], 44, 360, 380, rgb(240, 250, 255), rgb(120, 200, 160), rgb(80, 220, 160), 0.8f);
        cleanKey(img);
        writeBmp(img, dir / "ende.bmp");
    }
}

// The table of the best pilots the campaign ships with.
void makeScores(const fs::path& root) {
    auto game = std::make_unique<korvat::Game>();
    korvat::Game& g = *game;
    g.files.root = root;
    // The names are single-byte Windows-1252 text, with xe4 and xf6 as the umlauts; they are
    // written as they stand.
    const char* names[10] = {"Kommandantin Aril", "Jessa Vorn",  "Tomek",   "B\xe4r",
                             "Lio Hartmann",     "M\xf6we",      "Ilka S.", "Rekrut Jansen",
                             "Quint",            "Nils"};
    const long scores[10] = {42000, 31500, 24800, 18000, 12600, 9000, 6400, 3200, 1500, 500};
    std::string out;
    for (int i = 0; i < 10; ++i) {
        out += names[i];
        out += "\r\n";
        // Each pilot takes two lines, the plain name and then the score passed through semikrypto
        // as decimal text. The list is already in falling order and is not sorted here.
        out += korvat::semikrypto(g, std::to_string(scores[i]));
        out += "\r\n";
    }
    // The stream creates no folder, so saves/velmora has to exist by now; makeCampaign therefore
    // calls this at the very end.
    std::ofstream o(root / "saves" / "velmora" / "score.sco", std::ios::binary | std::ios::trunc);
    o.write(out.data(), static_cast<std::streamsize>(out.size()));
}

}  // namespace

void makeCampaign(const fs::path& campaign, const fs::path& root) {
    if (!fs::is_directory(campaign)) throw std::runtime_error("no campaign sources in " + campaign.string());
    // The worlds first: saving makes each folder anew.
    std::vector<fs::path> worlds;
    for (auto& e : fs::directory_iterator(campaign / "worlds"))
        if (e.is_regular_file() && e.path().extension() == ".txt") worlds.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes each run work through the files in the
    // same sequence.
    std::sort(worlds.begin(), worlds.end());
    fs::create_directories(root / "saves");
    for (const auto& wpath : worlds) makeMissionWorld(wpath, root);
    // Scripts, story pages and sector descriptions.
    std::vector<fs::path> texts;
    for (auto& e : fs::recursive_directory_iterator(campaign))
        if (e.is_regular_file()) texts.push_back(e.path());
    std::sort(texts.begin(), texts.end());
    for (const auto& f : texts) {
        const fs::path rel = fs::relative(f, campaign);
        // World descriptions are input for makeMissionWorld and do not belong in the program
        // folder. All other regular files keep their relative path and pass through copyText, so
        // only text may be stored among these sources.
        if (*rel.begin() == "worlds") continue;
        copyText(f, root / rel);
    }
    // Pictures of the campaign's sectors, its asteroids and its story screens.
    const fs::path objs = root / "objs";
    for (const char* sector : {"velmora", "velmorariff", "velmorakern"})
        fs::create_directories(objs / sector);
    writeBmp(nebulaPic(560, 420, rgb(40, 90, 170), rgb(60, 160, 150), 801), objs / "velmora" / "velnebel.bmp");
    writeBmp(planetPic(380, rgb(20, 60, 120), rgb(80, 170, 140), rgb(120, 200, 255), 702), objs / "velmora" / "velmora.bmp");
    writeBmp(shipyardPic(), objs / "velmora" / "werft.bmp");
    writeBmp(nebulaPic(600, 450, rgb(80, 150, 190), rgb(200, 230, 255), 811), objs / "velmorariff" / "riffnebel.bmp");
    writeBmp(rockPic(240, 320, rgb(60, 90, 120), rgb(190, 220, 240), 812), objs / "velmorariff" / "eisfels.bmp");
    writeBmp(redSunPic(), objs / "velmorakern" / "rotsonne.bmp");
    writeBmp(wallPic(), objs / "velmorakern" / "wall.bmp");
    fs::create_directories(root / "velmora");
    // Both source pictures must already lie in the program folder; if one is missing, its icy copy
    // is silently left out.
    icyCopy(root / "ast.bmp", root / "velmora" / "eisast.bmp");
    icyCopy(root / "miniast.bmp", root / "velmora" / "eisminiast.bmp");
    fs::create_directories(root / "story" / "velmora");
    // The last literal is split behind xfc because the b that follows is a hex digit and would be
    // read as part of the escape.
    storyPictures(root / "story" / "velmora",
                  {"Die Grenze brennt", "Das Sprungtor von Tessar", "Der Kern der Kharon", "Frieden \xfc" "ber Velmora"});
    // The same in English, which the story pages show when the player reads English.
    fs::create_directories(root / "locale" / "en" / "story" / "velmora");
    // Same scenes and seeds as above, so the two sets differ only in their lettering.
    storyPictures(root / "locale" / "en" / "story" / "velmora",
                  {"The Border Burns", "The Jump Gate of Tessar", "The Heart of the Kharon", "Peace over Velmora"});
    makeScores(root);
}

}  // namespace assetgen
