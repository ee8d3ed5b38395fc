// The highscore table of a campaign: "score.sco" in its save folder, ten entries of a name and
// a scrambled score.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/texts.h"
#include "core/textnumbers.h"
#include "core/durable.h"
#include "core/readfile.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {
namespace {

constexpr const char* kNotPlaced = "Das geh\xf6rt hier nicht hin :";

// The game path of the current campaign's highscore file.
// A campaign's missions all enter its one table; any other game keeps the table of its folder.
std::string scoreFile(const Game& g) {
    const std::string& folder = g.persist.kampagne.empty() ? g.persist.cursave : g.persist.kampagne;
    return "\\saves\\" + folder + "\\score.sco";
}

// The decimal text of a number as the game writes it (whole numbers without a point).
std::string numberText(double v) {
    char buf[40];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Entry 10 is the current player.
void fillPlayerEntry(Game& g) {
    scoreentry& e = g.persist.scoretable[10];
    e.name = g.input.typedtext;
    e.score = at(g.world.shipstats, g.world.owni).score;
}

// The page row of rank k (0..10): 40 apart from 300; a page lower than 768 has the table
// higher and closer, so that the tenth row and the way back stay on it.
long scoreRowY(const Game& g, int k) {
    const PageView v = pageView(g);
    if (v.h >= 768) return 40L * k + 300;
    return 34L * k + 170;
}

}  // namespace

std::string semikrypto(Game& g, std::string_view s) {
    std::string out;
    const bool ok = guardProc(
        [&] {
            if (s.empty()) raiseError(kErrInvalidCall);
            const int64_t n = int64_t(s.size());
            const int64_t first = n * kScoreL + static_cast<unsigned char>(s[0]);
            out.push_back(static_cast<char>(checkedNarrow<uint8_t>(first)));
            for (char c : s) {
                if (c < '0' || c > '9') raiseError(kErrTypeMismatch);
                out.push_back(static_cast<char>(kScoreA + kScoreF * (c - '0')));
            }
        },
        [&](const GameError& e) { WriteLn(g, procedureErrorLine("readscore", e)); });
    if (!ok) out.clear();
    return out;
}

std::string semienkrypto(Game& g, std::string_view t) {
    std::string out;
    const bool ok = guardProc(
        [&] {
            if (t.empty()) raiseError(kErrInvalidCall);
            std::string p;
            for (size_t i = 1; i < t.size(); ++i) {
                const int code = static_cast<unsigned char>(t[i]);
                p += numberText(double(code - kScoreA) / kScoreF);
            }
            if (p.empty()) raiseError(kErrInvalidCall);
            const int64_t m = roundeven(
                double(static_cast<unsigned char>(t[0]) - static_cast<unsigned char>(p[0])) /
                kScoreL);
            out = m == int64_t(p.size()) ? p : std::to_string(m);
        },
        [&](const GameError& e) { WriteLn(g, procedureErrorLine("writescore", e)); });
    if (!ok) out.clear();
    return out;
}

void rankScores(Game& g) {
    PersistState& m = g.persist;
    for (scoreentry& e : m.scoretable) e.placed = false;
    for (int i = 0; i < kScoreEntries; ++i) {
        int best = -1;
        for (int j = 0; j < kScoreEntries; ++j) {
            const scoreentry& e = m.scoretable[size_t(j)];
            if (e.placed) continue;
            if (best < 0 || int64_t(e.score) > int64_t(m.scoretable[size_t(best)].score)) best = j;
        }
        scoreentry& e = m.scoretable[size_t(best)];
        m.scorenames[size_t(i)] = e.name;
        m.scorevalues[size_t(i)] = std::to_string(int64_t(e.score));
        e.placed = true;
        if (best == 10) {
            m.newrank = i;
            if (i == 10) m.scorenames[10] = kNotPlaced;
        }
    }
    // Page points (render.h's PageView): the table stands centred and enlarged with the page.
    for (int k = 0; k < kScoreEntries; ++k) {
        m.scorerowx[size_t(k)] = long(pageView(g).w) / 2 - 100;
        m.scorerowy[size_t(k)] = scoreRowY(g, k);
    }
}

void Scoreload(Game& g) {
    World& w = g.world;
    PersistState& m = g.persist;
    guard([&] {
        fillPlayerEntry(g);
        at(w.ships, w.owni).active = kFalse;
    });
    // A missing or short file reads as empty names with score 0.
    for (int i = 0; i < 10; ++i) {
        m.scoretable[size_t(i)].name.clear();
        m.scoretable[size_t(i)].score = 0;
    }
    guard([&] {
        std::string text;
        if (!guard([&] { text = readWholeFile(gameFile(g, scoreFile(g)), kMaxTextFile); })) return;
        size_t pos = 0;
        auto line = [&](std::string& out) {
            out.clear();
            if (pos >= text.size()) return false;
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            size_t stop = end;
            if (stop > pos && text[stop - 1] == '\r') --stop;
            out.assign(text, pos, stop - pos);
            pos = end + 1;
            return true;
        };
        std::string name, coded;
        for (int i = 0; i < 10; ++i) {
            if (!line(name)) break;
            scoreentry& e = m.scoretable[size_t(i)];
            e.name = name;
            if (!line(coded)) break;
            // The screen saver keeps its scores in plain digits.
            const std::string plain = g.shell.saver ? coded : semienkrypto(g, coded);
            guard([&] { e.score = Long(scriptNumber(plain)); });
        }
    });
    guard([&] { fillPlayerEntry(g); });
    rankScores(g);
    for (int i = 0; i < kScoreEntries; ++i) {
        m.scorerowx[size_t(i)] = long(pageView(g).w) / 2 - 140;
        m.scorerowy[size_t(i)] = scoreRowY(g, i);
    }
    w.mo = kModeGameOver;
    g.render.screen.blendstep = static_cast<int16_t>(roundeven(double(w.SHeight) / 2 + 2));
}

void Scoresave(Game& g) {
    PersistState& m = g.persist;
    guardProc(
        [&] {
            const std::filesystem::path file = gameFile(g, scoreFile(g));
            std::string text;
            for (int i = 0; i < kScoreEntries; ++i) {
                text += m.scorenames[size_t(i)];
                text += "\r\n";
                text += g.shell.saver ? m.scorevalues[size_t(i)]
                                      : semikrypto(g, m.scorevalues[size_t(i)]);
                text += "\r\n";
            }
            // Written beside the old table first, flushed, then renamed over it: a failed write
            // or a crash never loses it.
            replaceFile(file, text, ".neu");
        },
        [&](const GameError& e) { tellWriteFailure(g, N_("Bestenliste nicht gespeichert"), e); });
    guard([&] { at(g.world.shipstats, g.world.owni).score = 0; });
    g.world.score = 0;
}

void showTypedName(Game& g) {
    PersistState& m = g.persist;
    m.blinkcount = int64_t(m.blinkcount) >= 255 ? 255 : int64_t(m.blinkcount) + 1;
    if (m.newrank > 9) {
        m.blinkcount = 0;
        return;
    }
    std::string& row = m.scorenames[size_t(m.newrank)];
    if (m.blinkcount > 1) row = g.input.typedtext;
    if (m.blinkcount > 20) {
        if (m.blinkcount > 40) m.blinkcount = 1;
        row = g.input.typedtext;
    }
}

void gameoverdraw2(Game& g) {
    PersistState& m = g.persist;
    ScreenState& ss = g.render.screen;
    Surface& bb = g.render.backbuffer;
    guard([&] { showTypedName(g); });
    ss.hiddenfontsize = 8;
    // The table on a dark backing, centred and enlarged with the page.
    const PageView v = pageView(g);
    const double rowfont = 15 * v.s;
    {
        const long x0 = m.scorerowx[0], y0 = m.scorerowy[0], y9 = m.scorerowy[9];
        backing(g, pageX(v, double(x0) - 40), pageY(v, double(y0) - 14), pageX(v, double(x0) + 480),
                pageY(v, double(y9) + 40));
    }
    setFont(bb, "Arial", rowfont, true);
    setTextColor(bb, rgb(60, 200, 100));
    for (int i = 0; i <= 9; ++i) {
        guard([&] {
            const double x = double(m.scorerowx[static_cast<size_t>(i)]);
            const long y = pageY(v, double(m.scorerowy[static_cast<size_t>(i)]));
            const std::string& name = m.scorenames[static_cast<size_t>(i)];
            const std::string value = m.scorevalues[static_cast<size_t>(i)] + " ";
            const std::string rank = std::to_string(i + 1) + ". ";
            if (i != m.newrank) {
                drawText(g, bb, pageX(v, x), y, rank + name);
                drawText(g, bb, pageX(v, x + 300), y, value);
                return;
            }
            setFont(bb, "Arial", 18 * v.s, true);
            setTextColor(bb, rgb(120, 255, 150));
            drawText(g, bb, pageX(v, x - 20), y, rank + name + (m.blinkcount <= 20 ? "I" : ""));
            drawText(g, bb, pageX(v, x + 380), y, value);
            setFont(bb, "Arial", rowfont, true);
            setTextColor(bb, rgb(60, 200, 100));
        });
    }
}

}  // namespace korvat
