// The load page (mode 6): the player's saved games, newest first, each with its mission's title
// and the time it was saved; the mission folders and the demonstration are not games of the
// player and are not listed. Pointing shows a save's preview picture, clicking previews the game
// behind the page, pressing the button starts it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "audio/audio.h"
#include "core/texts.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

namespace {

namespace fs = std::filesystem;

// The player's saves: folders with a "stand.ini", or without a script (saves of older make).
std::vector<SaveRow> saveRows(const Game& g) {
    std::vector<SaveRow> rows;
    std::error_code ec;
    fs::directory_iterator it(gameFile(g, "\\saves\\"), ec);
    if (ec) raiseError(kErrPathNotFound, "\\saves\\");
    for (const auto& e : it) {
        const std::string name = e.path().filename().string();
        // Hidden folders are a save still being written, not a game.
        if (!e.is_directory(ec) || name.rfind('.', 0) == 0) continue;
        const bool stand = fs::is_regular_file(e.path() / "stand.ini", ec);
        if (!stand && fs::exists(e.path() / "ini.korvats", ec)) continue;  // a mission, the demonstration
        SaveRow r;
        r.folder = name;
        const fs::path marker = stand ? e.path() / "stand.ini" : e.path();
        const auto t = fs::last_write_time(marker, ec);
        // In seconds of the calendar, for the row's day and time.
        if (!ec)
            r.stamp = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::file_clock::to_sys(t).time_since_epoch())
                          .count();
        if (stand) {
            StandHead h;
            readStandHead(g, e.path(), h);
            r.title = h.titel.empty() ? name : h.titel;
            r.time = h.zeit;
        } else {
            r.title = name + tr(" (\xe4lterer Spielstand)");
        }
        rows.push_back(std::move(r));
    }
    // Newest first; saves of one second by name.
    std::sort(rows.begin(), rows.end(), [](const SaveRow& a, const SaveRow& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.folder < b.folder;
    });
    return rows;
}

}  // namespace

std::string newestSave(const Game& g) {
    std::vector<SaveRow> rows;
    guard([&] { rows = saveRows(g); });
    return rows.empty() ? std::string() : rows.front().folder;
}

std::string nextSaveName(const Game& g) {
    int highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(gameFile(g, "\\saves\\"), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string f = it->path().filename().string();
        if (f.rfind("spielstand", 0) != 0) continue;
        int n = 0;
        for (size_t i = 10; i < f.size() && n < 100000 && f[i] >= '0' && f[i] <= '9'; ++i) n = n * 10 + (f[i] - '0');
        highest = std::max(highest, n);
    }
    return "spielstand" + std::to_string(highest + 1);
}

namespace {

// The list's rows show the saves from `savefirst` on; rows beyond the saves keep their names.
void fillSaveRows(PersistState& m) {
    const std::vector<SaveRow>& rows = m.allsaves;
    for (size_t i = 0; i < m.savelist.size(); ++i) {
        const size_t k = m.savefirst + i;
        if (k < rows.size()) {
            m.savelist[i] = rows[k].folder;
            m.saverows[i] = rows[k];
        } else {
            m.saverows[i] = SaveRow{};
        }
    }
}

// A save's title as the save keeps it (German, "Mission 2: Der Konvoi nach Ardeen") in the
// player's language: the mission's number kept, its title looked up.
std::string shownSaveTitle(std::string_view title) {
    const std::string_view head = "Mission ";
    const size_t colon = title.find(": ");
    const bool numbered = title.substr(0, head.size()) == head && colon != std::string_view::npos &&
                          colon > head.size() &&
                          title.substr(head.size(), colon - head.size()).find_first_not_of("0123456789") ==
                              std::string_view::npos;
    if (!numbered) return std::string(trContent(title));
    return tr("Mission ") + std::string(title.substr(head.size(), colon - head.size())) + ": " +
           std::string(trContent(title.substr(colon + 2)));
}

}  // namespace

std::string saveRowText(const SaveRow& row) {
    std::string text = shownSaveTitle(row.title);
    // The day and the time to the second, from the folder's own time: saves of one minute (the
    // quick saves) stand apart.
    if (row.stamp > 0) {
        const std::time_t t = std::time_t(row.stamp);
        std::tm tm{};
        char buf[32];
        if (localtime_r(&t, &tm) && std::strftime(buf, sizeof buf, "%d.%m. %H:%M:%S", &tm) > 0) text += "   " + std::string(buf);
    } else if (!row.time.empty()) {
        text += "   " + row.time;
    }
    // A save of a name of its own (not "spielstand<n>"): the name says which.
    if (!row.folder.empty() && row.folder.rfind("spielstand", 0) != 0 && row.title != row.folder &&
        row.title.find(row.folder) == std::string::npos)
        text += "  (" + row.folder + ")";
    return text;
}

void scrollSaves(Game& g, long rows) {
    PersistState& m = g.persist;
    const long room = long(m.savelist.size());
    const long last = std::max(0L, long(m.allsaves.size()) - room);
    m.savefirst = size_t(std::clamp(long(m.savefirst) + rows, 0L, last));
    fillSaveRows(m);
}

void pickSave(Game& g, long step) {
    PersistState& m = g.persist;
    if (m.allsaves.empty()) return;
    const long n = long(m.allsaves.size());
    m.savepick = m.savepick < 0 ? 0 : std::clamp(m.savepick + step, 0L, n - 1);
    const long room = long(m.savelist.size());
    if (m.savepick < long(m.savefirst)) scrollSaves(g, m.savepick - long(m.savefirst));
    if (m.savepick >= long(m.savefirst) + room) scrollSaves(g, m.savepick - long(m.savefirst) - room + 1);
}

bool startPickedSave(Game& g) {
    PersistState& m = g.persist;
    if (m.savepick < 0 || m.savepick >= long(m.allsaves.size())) return false;
    pp(g);
    PendingStart s;
    s.save = m.allsaves[size_t(m.savepick)].folder;
    requestGame(g, s);
    g.render.screen.blendstep = static_cast<int16_t>(g.render.screen.blendstep + 2);
    return true;
}

void laden(Game& g) {
    World& w = g.world;
    PersistState& m = g.persist;
    m.allsaves.clear();
    m.savefirst = 0;
    m.savepick = -1;
    guard([&] {
        m.allsaves = saveRows(g);
        fillSaveRows(m);
    });
    m.previewfolder.clear();
    m.preview = Surface{};
    // The list's frame (a 600-pixel-high screen has it at the right).
    if (w.SHeight == 600) {
        m.listx = long(w.SWidth) - 330;
        m.listy = 50;
    } else {
        m.listx = long(w.SWidth) / 2 - 150;
        m.listy = 250;
    }
    m.listw = 300;
    m.listh = 370;
    w.mo = kModeLoadPage;
}

// Loads the preview picture of a save when another one is pointed at.
void showPreview(Game& g, const std::string& folder) {
    PersistState& m = g.persist;
    if (folder == m.previewfolder) return;
    m.previewfolder = folder;
    m.preview = Surface{};
    guard([&] {
        const std::string file = "\\saves\\" + folder + "\\vorschau.bmp";
        std::error_code ec;
        if (fs::is_regular_file(gameFile(g, file), ec)) DDcreatesurface(g, m.preview, file, m.previewrect, 0, false);
    });
}

void gmenuedraw(Game& g) {
    World& w = g.world;
    PersistState& m = g.persist;
    Surface& bb = g.render.backbuffer;
    const long x = m.listx, y = m.listy, wd = m.listw;
    // The rows grow with the page; the list stands on a dark backing inside its frame.
    const double s = pageView(g).s;
    const long pitch = long(std::lround(20 * s)), indent = long(std::lround(10 * s));
    backing(g, x, y, x + wd, y + m.listh);
    setFont(bb, "Arial", 13 * s, true);
    setTextColor(bb, rgb(0, 100, 2));
    setFillMode(bb, false);
    bool any = false;
    std::string pointed;
    for (size_t i = 0; i < m.savelist.size(); ++i) {
        const std::string& name = m.savelist[i];
        const SaveRow& row = m.saverows[i];
        // A row shows its mission's title and the time of the save; an unnamed row its folder.
        const std::string shown = row.folder == name && !name.empty() ? " " + saveRowText(row) : " " + name;
        any = any || !name.empty();
        const long rowy = y + pitch * long(i);
        const bool picked = m.savepick >= 0 && size_t(m.savepick) == m.savefirst + i && !name.empty();
        setTextColor(bb, picked ? rgb(150, 255, 170) : rgb(40, 190, 90));
        drawText(g, bb, x + indent, rowy, shown);
        if (picked) pointed = name;
        if (!(x < g.input.curx && g.input.curx < x + wd && rowy < g.input.cury && g.input.cury < rowy + pitch)) continue;
        setTextColor(bb, rgb(150, 255, 170));
        drawText(g, bb, x + indent, rowy, shown);
        pointed = name;
        std::string& typed = g.input.typedtext;
        if (g.input.butt2 == 3 && name != typed) {
            // A click previews the game behind the page.
            typed = name;
            pp(g);
            if (!name.empty()) {
                loadgame(g, name);
                w.mo = kModeLoadPage;
            }
            typed = name;
        }
        if (g.input.butt == 1 && !name.empty()) {
            g.input.butt = 0;  // the press is used
            pp(g);
            PendingStart s;
            s.save = name;
            requestGame(g, s);
            g.render.screen.blendstep = static_cast<int16_t>(g.render.screen.blendstep + 2);
        }
    }
    if (!any) {
        setTextColor(bb, rgb(120, 200, 120));
        drawText(g, bb, x + indent, y, tr(" Noch keine Spielst\xe4nde."));
    }
    // More saves than rows: which of them stand in the list, and how to reach the others.
    if (m.allsaves.size() > m.savelist.size()) {
        const size_t last = std::min(m.allsaves.size(), m.savefirst + m.savelist.size());
        setFont(bb, "Arial", 12 * s, false);
        setTextColor(bb, rgb(120, 200, 120));
        drawText(g, bb, x + indent, y + m.listh + long(std::lround(6 * s)),
                 " " + std::to_string(m.savefirst + 1) + tr(" bis ") + std::to_string(last) + tr(" von ") +
                     std::to_string(m.allsaves.size()) + tr("  (Mausrad oder Pfeiltasten)"));
    }
    // The preview of the save under the cursor, beside the list.
    if (!pointed.empty()) guard([&] { showPreview(g, pointed); });
    if (!m.preview.px.empty() && !pointed.empty()) {
        const long px = x + wd + long(std::lround(20 * s)), py = y;
        const long pw = long(std::lround(kPreviewW * s)), ph = long(std::lround(kPreviewH * s));
        copyStretch(bb, RECT{int32_t(px), int32_t(py), int32_t(px + pw), int32_t(py + ph)}, m.preview,
                    RECT{0, 0, int32_t(m.preview.w), int32_t(m.preview.h)}, false);
        noteShown(g, ShownThing::Picture, px, py, px + pw, py + ph, "preview");
        setLineWidth(bb, 1);
        setTextColor(bb, rgb(0, 160, 60));
        drawLine(bb, px - 1, py - 1, px + pw, py - 1);
        drawLine(bb, px + pw, py - 1, px + pw, py + ph);
        drawLine(bb, px + pw, py + ph, px - 1, py + ph);
        drawLine(bb, px - 1, py + ph, px - 1, py - 1);
    }
}

}  // namespace korvat
