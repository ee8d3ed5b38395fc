// The head-up display: the message lines, the information panel, the radar and the scanner.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/texts.h"
#include "audio/audio.h"
#include "combat/combat.h"
#include "core/geometry.h"
#include "frame/frame.h"
#include "render/draw.h"
#include "render/render.h"
#include "ui/ui.h"

namespace korvat {

void easeShownScore(Game& g) {
    World& w = g.world;
    const int64_t real = at(w.shipstats, w.owni).score;
    if (real != w.score) w.score = double(w.score) + double(real - w.score) / 10;
}

namespace {

// The weapon slots of the bar, left to right, and the number key that selects each.
constexpr int kBarSlots[5] = {1, 3, 4, 5, 6};
constexpr int kBarKeys[5] = {'1', '2', '3', '4', '5'};

// Width of the weapon bar: four slots of 40 and the selected one of 60.
constexpr int64_t kBarWidth = 4 * 40 + 60;

// A backing from (x1, y1) to (x2, y2) that leaves out those drawn before it in this frame.
void hudPanel(Game& g, std::array<RECT, 8>& done, int& n, int64_t x1, int64_t y1, int64_t x2,
              int64_t y2) {
    const RECT r{int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
    shadeRectOnce(g.render.backbuffer, r, done.data(), n);
    noteShown(g, ShownThing::Panel, x1, y1, x2, y2, "HUD");
    if (n < int(done.size())) done[size_t(n++)] = r;
}

// The friendly ships still to come in the row at the top left.
int64_t friendRowCount(const World& w) {
    int64_t shown = 0;
    guard([&] {
        const int64_t team = at(w.ships, w.owni).team;
        for (int64_t i = 0; i <= lastShip(w); ++i) {
            const objrec& s = w.ships[static_cast<size_t>(i)];
            if (i == w.owni || s.team != team) continue;
            if (s.shiptype == 1 || s.shiptype == 8 || s.shiptype == 9) ++shown;
        }
    });
    return shown;
}

}  // namespace

void hudBackings(Game& g) {
    const World& w = g.world;
    std::array<RECT, 8> done{};
    int n = 0;
    const int64_t sw = w.SWidth, sh = w.SHeight, vw = w.viewwidth, vh = w.viewheight;
    // The weapon bar, the warp indicator and the energy along the bottom edge.
    hudPanel(g, done, n, 0, vh - 80, kBarWidth + 190, vh);
    // The credits and the score at the top right, and below them the frame rate of a window.
    hudPanel(g, done, n, sw - 258, 12, vw - 80, g.shell.framerate.empty() ? 68 : 86);
    // The radar in the bottom right corner.
    hudPanel(g, done, n, sw - 212, sh - 186, sw, sh);
    // The row of friendly ships still to come.
    const int64_t shown = friendRowCount(w);
    if (shown > 0) hudPanel(g, done, n, 4, 4, 16 + 50 * shown, 66);
}

void messageBacking(Game& g, long x, long y, std::string_view text) {
    // Nothing but blanks needs no backing.
    if (text.find_first_not_of(' ') == std::string_view::npos) return;
    Surface& bb = g.render.backbuffer;
    int tw = 0, th = 0;
    textSize(g, bb, text, tw, th);
    if (tw <= 0 || th <= 0) return;
    shadeRect(bb, RECT{int32_t(x - 8), int32_t(y - 3), int32_t(x + tw + 8), int32_t(y + th + 3)});
    noteShown(g, ShownThing::Panel, x - 8, y - 3, x + tw + 8, y + th + 3, "message");
}

void infdraw(Game& g) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    ScreenState& ss = g.render.screen;
    const int16_t sel = g.input.selweapon;
    objrec& P = at(w.ships, w.owni);
    const int64_t vh = w.viewheight;

    // The information voice 0 is stopped every frame: its sounds are short calls.
    guard([&] { stopinfsound(g, 0); });
    guard([&] { P.target = w.sel; });
    setTextColor(bb, rgb(130, 130, 10));
    guard([&] {
        drawSprite(g, pt.pics[kPicCredits], pt.picrects[kPicCredits], double(w.SWidth) - 250, 18, ss.hudspin, 40,
                   false);
    });
    guard([&] { drawText(g, bb, w.viewwidth - 200, 45, " " + std::to_string(int64_t(w.score))); });
    guard([&] { if (P.missiles < 1) P.missiles = 1; });
    guard([&] { if (P.admissiles < 1) P.admissiles = 1; });
    ++ss.hudspin;
    if (ss.hudspin >= 45) ss.hudspin = 1;

    setTextColor(bb, rgb(0, 160, 10));
    std::string label;
    guard([&] {
        switch (sel) {
            case 1: label = "Mk " + std::to_string(int64_t(P.mklevel)); break;
            case 3: label = "E-Gun"; break;
            case 6: label = std::to_string(int64_t(P.missiles) - 1); break;
            case 5: label = std::to_string(int64_t(P.admissiles) - 1); break;
            case 4: label = std::to_string(int64_t(P.detpacks)); break;
            default: break;
        }
    });
    auto slottext = [&](int slot) -> std::string {
        switch (slot) {
            case 1: return "OK";
            case 3: return P.egun != 0 ? "Ok" : "-";
            case 4: return std::to_string(int64_t(P.detpacks));
            case 5: return std::to_string(int64_t(P.admissiles) - 1);
            case 6: return std::to_string(int64_t(P.missiles) - 1);
            default: return "";
        }
    };
    setTextColor(bb, rgb(245, 255, 245));
    setFont(bb, "Arial", ss.hiddenfontsize, true);

    // The weapon bar along the bottom edge; the selected weapon turns and is labelled.
    int64_t x = 0;
    for (int b = 0; b < 5; ++b) {
        const int slot = kBarSlots[b];
        // The number key that selects the slot, in the icon's top left corner.
        guard([&] {
            setTextColor(bb, slot == sel ? rgb(255, 235, 120) : rgb(170, 170, 90));
            drawText(g, bb, x + 3, vh - (slot == sel ? 76 : 50), bindingName(g, kBarKeys[b]));
        });
        Surface& pic = pt.weaponpics[static_cast<size_t>(slot)];
        RECT& rect = pt.weaponrects[static_cast<size_t>(slot)];
        if (slot != sel) {
            setTextColor(bb, rgb(0, 170, 30));
            guard([&] {
                if (w.detail > 5)
                    drawSprite(g, pic, rect, double(x + 10), double(vh - 30), 1, 30, false);
                else
                    drawGlow(g, pic, rect, double(x + 10), double(vh - 50), 1, 60, false, -20, -20);
            });
            guard([&] { drawText(g, bb, x + 20, vh - 30, slottext(slot) + " "); });
            x += 40;
        } else {
            guard([&] {
                drawSprite(g, pic, rect, double(x + 10), double(vh - 70), ss.hudspin, 60, false);
            });
            setTextColor(bb, rgb(245, 255, 245));
            guard([&] { drawText(g, bb, x + 20, vh - 30, label + " "); });
            x += 60;
        }
    }

    // The friendly ships still to come, in a row at the top left.
    int64_t count = 0;
    int64_t n = 0;
    for (int64_t i = 0; i <= lastShip(w); ++i) {
        const objrec& s = w.ships[static_cast<size_t>(i)];
        if (i == w.owni || s.team != P.team) continue;
        ++count;
        const int64_t t = s.shiptype;
        if (t == 1 || t == 8 || t == 9) {
            guard([&] {
                drawSprite(g, pt.pics[kPicFriendShips], pt.picrects[kPicFriendShips], double(10 + 50 * n), 10,
                           t == 1 ? 1 : t == 8 ? 2 : 3, 50, true);
            });
            ++n;
        }
    }

    setTextColor(bb, rgb(0, 100, 0));
    guard([&] {
        const long frame = at(w.shipctl, w.owni).warp ? 2 : 1;
        if (w.detail > 5)
            drawSprite(g, pt.pics[kPicWarp], pt.picrects[kPicWarp], double(x + 50), double(vh - 70), frame, 60,
                       false);
        else
            drawGlow(g, pt.pics[kPicWarp], pt.picrects[kPicWarp], double(x + 50), double(vh - 70), frame, 60,
                     false);
    });
    guard([&] {
        if (P.energy.toDouble() > 1000) P.energy = 1000;
        drawText(g, bb, x + 130, vh - 50,
                 std::to_string(roundeven(P.energy.toDouble()) / 10) + "%");
    });
    // The player's side holds more than half of the slots: the others get armed.
    if (w.shipmax - count < count) guard([&] { armenemies(g); });
}

void radardraw(Game& g) {
    World& w = g.world;
    Surface& bb = g.render.backbuffer;
    const double SW = double(w.SWidth), SH = double(w.SHeight);
    auto dot = [&](double x, double y, double bound, int width, uint32_t colour) {
        const double rx = (x - double(w.shakex)) / 50 + SW - 100;
        const double ry = (y - double(w.shakey)) / 50 + SH - 100;
        if (rx > SW - bound && ry > SH - bound) {
            setLineWidth(bb, width);
            setTextColor(bb, colour);
            const int64_t px = roundeven(rx), py = roundeven(ry);
            drawLine(bb, px, py, px + 1, py + 1);
        }
    };
    setLineWidth(bb, 2);
    const int64_t team = at(w.ships, w.owni).team;
    for (int64_t i = 0; i <= lastShip(w); ++i) {
        const objrec& s = w.ships[static_cast<size_t>(i)];
        if (!s.active) continue;
        const uint32_t colour = i == w.sel       ? rgb(255, 255, 0)
                                : s.team == team ? rgb(0, 255, 0)
                                                 : rgb(255, 0, 0);
        dot(double(s.x), double(s.y), 180, i == w.owni ? 4 : 2, colour);
    }
    for (const partrec& q : w.rockets)
        if (q.active) dot(double(q.x), double(q.y), 130, 2, rgb(255, 0, 0));
    for (const pickuprec& k : w.pickups)
        if (k.active) dot(double(k.x), double(k.y), 130, 2, rgb(0, 0, 255));
    // The objective's mark: a blinking square round the ship or the gate the script names,
    // held at the radar's edge when it lies beyond.
    guard([&] {
        const int mark = g.missions.objectivemark;
        double x = 0, y = 0;
        if (mark == kMarkGate && w.gate[0].active) {
            x = double(w.gate[0].x) + 75;
            y = double(w.gate[0].y) + 100;
        } else if (mark >= 0 && mark <= lastShip(w) && at(w.ships, mark).active) {
            x = double(at(w.ships, mark).x) + 50;
            y = double(at(w.ships, mark).y) + 50;
        } else {
            return;
        }
        if ((g.render.screen.hudspin / 6) % 2 == 1) return;
        // Inside the radar's picture (200 x 140 at the bottom right).
        const double rx = std::clamp((x - double(w.shakex)) / 50 + SW - 100, SW - 202, SW - 18);
        const double ry = std::clamp((y - double(w.shakey)) / 50 + SH - 100, SH - 132, SH - 12);
        setLineWidth(bb, 2);
        setTextColor(bb, rgb(255, 200, 40));
        const int64_t px = roundeven(rx), py = roundeven(ry);
        drawLine(bb, px - 5, py - 5, px + 5, py - 5);
        drawLine(bb, px + 5, py - 5, px + 5, py + 5);
        drawLine(bb, px + 5, py + 5, px - 5, py + 5);
        drawLine(bb, px - 5, py + 5, px - 5, py - 5);
    });
}

namespace {

// Where lines stand at the top of the view: the band between the friendly ships' row and the
// score box, from y 8; when that band is narrower than a line needs, the view's whole width
// under them both.
struct TopBand {
    long left, right, y;
};
TopBand topBand(const Game& g, bool wide) {
    const World& w = g.world;
    const int64_t friends = friendRowCount(w);
    const long left = friends > 0 ? long(16 + 50 * friends) + 12 : 12;
    const long right = long(w.SWidth) - 258 - 12;
    if (!wide && right - left >= 320) return TopBand{left, right, 8};
    return TopBand{12, long(w.viewwidth) - 12, g.shell.framerate.empty() ? 76 : 94};
}

// The words of a text in lines no wider than `width` at the surface's font (a word wider than
// that stands alone), into the screen's kept list: views into the text, which must outlive them.
std::vector<std::string_view>& wrapWords(Game& g, const Surface& s, std::string_view text, long width) {
    std::vector<std::string_view>& lines = g.render.screen.wrapped;
    lines.clear();
    int space = 0, th = 0;
    textSize(g, s, "a a", space, th);
    int aw = 0;
    textSize(g, s, "aa", aw, th);
    space -= aw;
    size_t start = std::string_view::npos, end = 0;
    long linew = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t stop = text.find(' ', at);
        if (stop == std::string_view::npos) stop = text.size();
        if (stop > at) {
            int ww = 0;
            textSize(g, s, text.substr(at, stop - at), ww, th);
            if (start != std::string_view::npos && linew + space + ww > width) {
                lines.push_back(text.substr(start, end - start));
                start = std::string_view::npos;
            }
            if (start == std::string_view::npos) {
                start = at;
                linew = ww;
            } else {
                linew += space + ww;
            }
            end = stop;
        }
        at = stop + 1;
    }
    if (start != std::string_view::npos) lines.push_back(text.substr(start, end - start));
    return lines;
}

// Lines centred on the view within the band, each on a band of `fill` (or a backing when
// `fill` is negative), from y; returns the y under them.
long drawTopLines(Game& g, const std::vector<std::string_view>& lines, const TopBand& b, long y, int64_t fill,
                  const char* what) {
    Surface& bb = g.render.backbuffer;
    const long pad = 8;
    for (const std::string_view line : lines) {
        int tw = 0, th = 0;
        textSize(g, bb, line, tw, th);
        const long lw = tw + 2 * pad;
        const long x = std::max(b.left, std::min(long(g.world.viewwidth) / 2 - lw / 2, b.right - lw));
        if (fill >= 0) {
            DDfillrect(bb, x, y - 3, x + lw, y + th + 1, uint32_t(fill));
            noteShown(g, ShownThing::Panel, x, y - 3, x + lw, y + th + 1, what);
        } else {
            messageBacking(g, x + pad, y, line);
        }
        drawText(g, bb, x + pad, y, line);
        y += th + 4;
    }
    return y;
}

}  // namespace

void drawObjective(Game& g) {
    g.render.screen.objectivebottom = 0;
    const std::string& goal = g.missions.objective;
    if (goal.empty()) return;
    Surface& bb = g.render.backbuffer;
    std::string& t = g.render.screen.textbuf;
    t.assign(tr("Ziel: ")).append(trContent(goal));
    setFont(bb, "Arial", 12, true);
    // In the band beside the score box when it fits in two lines, else under the boxes.
    TopBand b = topBand(g, false);
    if (wrapWords(g, bb, t, b.right - b.left - 16).size() > 2) {
        b = topBand(g, true);
        wrapWords(g, bb, t, b.right - b.left - 16);
    }
    // A dark band behind each line, so it reads over bright scenery.
    setTextColor(bb, rgb(255, 200, 40));
    g.render.screen.objectivebottom =
        int32_t(drawTopLines(g, g.render.screen.wrapped, b, b.y, rgbPixel(rgb(0, 0, 0)), "objective"));
    setFont(bb, "Arial", 12, false);
}

void drawMessageLines(Game& g) {
    World& w = g.world;
    ScreenState& ss = g.render.screen;
    Surface& bb = g.render.backbuffer;
    setTextColor(bb, rgb(50, 250, 50));
    // Only a game in flight has its message lines: the pages of the menus stand alone.
    if (w.mo != kModeGame) return;
    // The top line under the objective, in the same band (or under the boxes).
    const bool objective = ss.objectivebottom > 0 && !g.missions.objective.empty();
    TopBand b = topBand(g, false);
    long y = objective ? long(ss.objectivebottom) + 4 : 10;
    if (objective && y > b.y + 40) {
        b = topBand(g, true);
        y = std::max(y, b.y);
    }
    // The lines as shown so far, without their leading blanks.
    auto trimmed = [](const std::string& t) {
        const size_t at = t.find_first_not_of(' ');
        return at == std::string::npos ? std::string_view() : std::string_view(t).substr(at);
    };
    const std::string_view top = trimmed(ss.topmsg.shown);
    if (wrapWords(g, bb, top, b.right - b.left - 16).size() > 2) {
        b = topBand(g, true);
        y = std::max(y, b.y);
        wrapWords(g, bb, top, b.right - b.left - 16);
    }
    y = drawTopLines(g, ss.wrapped, b, y, -1, "message");
    // The centre line: in the middle of the view, or under the top one over the in-game menu.
    const std::string_view centre = trimmed(ss.msg.shown);
    if (centre.empty()) return;
    if (w.menuopen) {
        drawTopLines(g, wrapWords(g, bb, centre, b.right - b.left - 16), b, y + 4, -1, "message");
        return;
    }
    const TopBand all{12, long(w.viewwidth) - 12, 0};
    drawTopLines(g, wrapWords(g, bb, centre, all.right - all.left - 16), all, long(w.viewheight) / 2 - 10, -1,
                 "message");
}

void drawNotice(Game& g) {
    const World& w = g.world;
    ScreenState& ss = g.render.screen;
    Surface& bb = g.render.backbuffer;
    // In flight the top message line says it.
    if (w.mo == kModeGame) return;
    const size_t at = ss.notice.shown.find_first_not_of(' ');
    if (at == std::string::npos) return;
    setTextColor(bb, rgb(50, 250, 50));
    setFont(bb, "Arial", 14, true);
    const TopBand all{12, long(w.viewwidth) - 12, 0};
    drawTopLines(g, wrapWords(g, bb, std::string_view(ss.notice.shown).substr(at), all.right - all.left - 16), all,
                 10, -1, "notice");
}

void drawMessageLog(Game& g) {
    const ScreenState& ss = g.render.screen;
    Surface& bb = g.render.backbuffer;
    const World& w = g.world;
    const long n = std::min<long>(ss.msglogcount, kMessageLog);
    // At the right, beside the in-game menu's buttons, under the lines at the top and above the
    // radar; every message whole, wrapped to the page's width, the newest at the bottom (the
    // oldest give way when they do not all fit).
    long x = std::max<long>(10, long(w.viewwidth) - 460);
    for (const widget* wd : shownWidgets(g)) x = std::max<long>(x, long(wd->x + wd->w) + 24);
    const long right = long(w.viewwidth) - 10, pw = right - x;
    const long top = std::max<long>(80, long(ss.objectivebottom) + 56), bottom = long(w.viewheight) - 200;
    setFont(bb, "Arial", 12, false);
    int tickw = 0, th = 0;
    textSize(g, bb, "Tick 000000", tickw, th);
    const long rowh = std::max(th, 14) + 3, textx = x + 16 + tickw + 10;
    // The rows of each message, newest first, as long as they fit.
    struct Row {
        long tick;  // -1 on a message's further lines
        std::string text;
    };
    std::vector<Row> rows;
    const long room = (bottom - top - 60) / rowh;
    for (long i = n - 1; i >= 0; --i) {
        const LoggedMessage& m = ss.msglog[size_t((ss.msglogcount - n + i) % kMessageLog)];
        const std::vector<std::string_view>& lines = wrapWords(g, bb, m.text, right - 12 - textx);
        if (long(rows.size() + lines.size()) > room) break;
        for (size_t k = lines.size(); k-- > 0;) rows.push_back(Row{k == 0 ? long(m.tick) : -1, std::string(lines[k])});
    }
    const long h = 60 + std::max<long>(long(rows.size()), 1) * rowh;
    DDfillrect(bb, x, top, x + pw, top + h, rgbPixel(rgb(4, 12, 8)));
    noteShown(g, ShownThing::Panel, x, top, x + pw, top + h, "message log");
    setLineWidth(bb, 2);
    setTextColor(bb, rgb(40, 160, 70));
    drawLine(bb, x, top, x + pw, top);
    drawLine(bb, x, top + h, x + pw, top + h);
    setFont(bb, "Arial", 14, true);
    setTextColor(bb, rgb(120, 255, 140));
    drawText(g, bb, x + 16, top + 10, tr("Nachrichten (N schlie\xdft)"));
    setFont(bb, "Arial", 12, false);
    if (n == 0) {
        setTextColor(bb, rgb(150, 190, 150));
        drawText(g, bb, x + 16, top + 44, tr("Noch keine Nachrichten."));
    }
    long y = top + 44;
    for (size_t k = rows.size(); k-- > 0; y += rowh) {
        const Row& r = rows[k];
        if (r.tick >= 0) {
            setTextColor(bb, rgb(110, 150, 110));
            drawText(g, bb, x + 16, y, "Tick " + std::to_string(r.tick));
        }
        setTextColor(bb, rgb(220, 255, 220));
        drawText(g, bb, textx, y, r.text);
    }
}

void drawFailure(Game& g) {
    // The failed mission's screen, and the closing screen of a won campaign.
    // On the menus' page, centred and enlarged with it; its buttons stand below (ui/menus.cpp).
    Surface& bb = g.render.backbuffer;
    const World& w = g.world;
    const PageView v = pageView(g);
    const double cx = double(v.w) / 2;
    // Team against team: the battle's end, as this machine's player's team did.
    const bool battle = teamBattle(w);
    const int slot = std::clamp(g.shell.view.slot, 0, kPlayerSlots - 1);
    const bool won = battle ? teamFlies(w, w.playerteam[size_t(slot)]) : w.mo == kModeWon;
    const char* title = battle ? (won ? N_("Gefecht gewonnen") : N_("Gefecht verloren"))
                               : (won ? N_("Kampagne gewonnen") : N_("Mission gescheitert"));
    const char* line = battle ? (won ? N_("Das andere Team hat kein Schiff mehr.") : N_("Dein Team hat kein Schiff mehr."))
                              : (won ? N_("Der Himmel \xfc" "ber Velmora ist frei. Danke, Pilot.")
                                     : N_("Dein letztes Schiff ist verloren."));
    DDfillrect(bb, pageX(v, cx - 280), pageY(v, 170), pageX(v, cx + 280), pageY(v, 330),
               rgbPixel(won ? rgb(0, 14, 30) : rgb(30, 0, 0)));
    noteShown(g, ShownThing::Panel, pageX(v, cx - 280), pageY(v, 170), pageX(v, cx + 280), pageY(v, 330), title);
    setFont(bb, "Arial", 36 * v.s, true);
    setTextColor(bb, won ? rgb(120, 200, 255) : rgb(255, 80, 60));
    drawText(g, bb, pageX(v, cx - 230), pageY(v, 190), tr(title));
    setFont(bb, "Arial", 16 * v.s, false);
    setTextColor(bb, rgb(255, 210, 200));
    drawText(g, bb, pageX(v, cx - 230), pageY(v, 250), tr(line));
    drawText(g, bb, pageX(v, cx - 230), pageY(v, 278),
             tr("Punkte: ") + std::to_string(int64_t(at(w.shipstats, w.owni).score)));
    setFont(bb, "Arial", 12, false);
}

void radarscan(Game& g) {
    World& w = g.world;
    Surface& bb = g.render.backbuffer;
    ScreenState& ss = g.render.screen;
    if (w.detail > 1) return;
    ++ss.sweep;
    if (ss.sweep > 60) ss.sweep = 1;
    const objrec& P = at(w.ships, w.owni);
    const dirstep& d = dirtab[static_cast<size_t>(ss.sweep)];
    // Corner marks round a thing at world (x, y): short arms at its top-left, the far corner at
    // (size, size) with arms of `arm`.
    auto corners = [&](double x, double y, int64_t size, int64_t arm, uint32_t colour) {
        const int64_t X = roundeven(x - double(w.shakex));
        const int64_t Y = roundeven(y - double(w.shakey));
        setLineWidth(bb, 4);
        setTextColor(bb, colour);
        drawLine(bb, X, Y, X + 20, Y);
        drawLine(bb, X, Y, X, Y + 20);
        drawLine(bb, X + size, Y + size, X + size - arm, Y + size);
        drawLine(bb, X + size, Y + size, X + size, Y + size - arm);
    };
    // One entry: fade its mark, light it when the sweep passes, draw it while bright.
    auto scan = [&](auto& mark, bool live, double x, double y, double sx, double sy) {
        if (mark > 0) mark = int64_t(mark) - 1;
        if (live && std::abs(sx - x) < 200 && std::abs(sy - y) < 200) mark = 255;
        if (mark > 0) mark = int64_t(mark) - 1;
        return int64_t(mark);
    };
    const int64_t team = P.team;
    for (int k = 1; k <= 5; ++k) {
        const double sx = double(P.x) - 2.0 * k * double(d.dx);
        const double sy = double(P.y) - 2.0 * k * double(d.dy);
        for (pickuprec& p : w.pickups)
            guard([&] {
                const int64_t m = scan(p.blip, p.active != 0, double(p.x), double(p.y), sx, sy);
                if (m > 50) corners(double(p.x), double(p.y), 50, 20, rgb(0, 0, m));
            });
        for (objrec& s : w.ships)
            guard([&] {
                if (s.team == team) return;
                const int64_t m = scan(s.blip, s.active != 0, double(s.x), double(s.y), sx, sy);
                if (m > 50) corners(double(s.x), double(s.y), 100, 30, rgb(m, 0, 0));
            });
        for (partrec& p : w.shots)
            guard([&] {
                const int64_t m = scan(p.radarmark, p.active && p.power == 8, double(p.x),
                                       double(p.y), sx, sy);
                if (m > 50) corners(double(p.x), double(p.y), 50, 20, rgb(m, 0, 0));
            });
    }
}

void shipsubrsicht(Game& g) {
    World& w = g.world;
    PictureTables& pt = g.render.pt;
    Surface& bb = g.render.backbuffer;
    guardProc(
        [&] {
            for (int t = 0; t <= 10; ++t) {
                const int64_t x = t < 5 ? 100 : t < 10 ? 450 : 700;
                const int64_t y = t < 5 ? 50 + 150 * t : t < 10 ? -700 + 150 * t : -1450 + 150 * t;
                drawSprite(g, pt.shipsprites[static_cast<size_t>(t)],
                           pt.spriterects[static_cast<size_t>(t)], double(x), double(y), 15, 100,
                           true);
                setTextColor(bb, rgb(50, 150, 50));
                const classrec& c = w.shipclasses[static_cast<size_t>(t)];
                drawText(g, bb, x + 110, y, tr("Schilde : ") + std::to_string(int64_t(c.classshield)));
                drawText(g, bb, x + 110, y + 20,
                         tr("H\xfclle   : ") + std::to_string(int64_t(c.classhull)));
                drawText(g, bb, x + 110, y + 40, tr("Speed   : ") + std::to_string(int64_t(c.classspeed)));
                drawText(g, bb, x + 110, y + 60, tr("Masse   : ") + std::to_string(int64_t(c.mass)));
            }
        },
        [](const GameError&) {});
}

}  // namespace korvat
