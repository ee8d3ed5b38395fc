// The load page (mode 6): the save folders as a list; pointing previews a game behind the page,
// pressing the button starts it.
#include <algorithm>
#include <filesystem>

#include "audio/audio.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"

namespace korvat {

void laden(Game& g) {
    World& w = g.world;
    PersistState& m = g.persist;
    guard([&] {
        std::vector<std::string> names;
        std::error_code ec;
        std::filesystem::directory_iterator it(gameFile(g, "\\saves\\"), ec);
        if (ec) raiseError(kErrPathNotFound, "\\saves\\");
        for (const auto& e : it)
            // Hidden folders are a save still being written, not a game.
            if (e.is_directory(ec) && e.path().filename().string().rfind('.', 0) != 0)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // Folders beyond the list's room are not shown; rows not overwritten keep their names.
        for (size_t i = 0; i < names.size() && i < m.savelist.size(); ++i) m.savelist[i] = names[i];
    });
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

void gmenuedraw(Game& g) {
    World& w = g.world;
    PersistState& m = g.persist;
    Surface& bb = g.render.backbuffer;
    const long x = m.listx, y = m.listy, wd = m.listw;
    setTextColor(bb, rgb(0, 100, 2));
    setFillMode(bb, false);
    for (size_t i = 0; i < m.savelist.size(); ++i) {
        const std::string& name = m.savelist[i];
        const long rowy = y + 20 * long(i);
        setTextColor(bb, rgb(0, 100, 5));
        drawText(g, bb, x + 10, rowy, " " + name);
        if (!(x < w.curx && w.curx < x + wd && rowy < w.cury && w.cury < rowy + 20)) continue;
        setTextColor(bb, rgb(0, 250, 70));
        drawText(g, bb, x + 10, rowy, " " + name);
        std::string& typed = g.input.typedtext;
        if (w.butt2 == 3 && name != typed) {
            // A click previews the game behind the page.
            typed = name;
            pp(g);
            if (!name.empty()) {
                loadgame(g, name);
                w.mo = kModeLoadPage;
            }
            typed = name;
        }
        if (w.butt == 1 && !name.empty()) {
            w.butt = 0;  // the press is used
            pp(g);
            loadgame(g, name);
            w.mo = kModeGame;
            guard([&] { startRecording(g, name, g.shell.kipertick, true); });
            g.render.screen.blendstep = static_cast<int16_t>(g.render.screen.blendstep + 2);
        }
    }
}

}  // namespace korvat
