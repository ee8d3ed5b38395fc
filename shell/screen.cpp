// Changing the screen size and switching between window and full screen while the game runs.
// The rules read the view's size (what is on screen, where the camera centres), so a new size
// reaches the world only between two ticks, and a running game's recording keeps it as a size
// change before the tick it came at: a replay makes the same change at the same tick.
#include <string>

#include "core/texts.h"
#include "core/readfile.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace korvat {

bool screenSizeOk(int width, int height) {
    return width >= kMinScreenWidth && width <= kMaxScreenWidth && height >= kMinScreenHeight &&
           height <= kMaxScreenHeight;
}

void setViewSize(Game& g, int swidth, int sheight, int viewwidth, int viewheight) {
    World& w = g.world;
    if (!screenSizeOk(swidth, sheight) || viewwidth < 1 || viewheight < 1) return;
    if (w.SWidth == swidth && w.SHeight == sheight && w.viewwidth == viewwidth && w.viewheight == viewheight)
        return;
    w.SWidth = swidth;
    w.SHeight = sheight;
    w.ScreenWidth = swidth;
    w.ScreenHeight = sheight;
    w.viewwidth = viewwidth;
    w.viewheight = viewheight;
    resizeDisplay(g);
    guard([&] { relayPages(g); });
    WriteLn(g, "Bildgroesse " + std::to_string(swidth) + "*" + std::to_string(sheight));
}

void applyScreenChange(Game& g, bool replayTick) {
    ReplayState& r = g.replay;
    UiState& ui = g.ui;
    World& w = g.world;
    // A replay changes the view where its game did.
    if (r.playing && replayTick) {
        while (r.nextsize < r.play.sizes.size() && r.play.sizes[r.nextsize].tick <= r.next) {
            const ReplaySize& s = r.play.sizes[r.nextsize++];
            setViewSize(g, s.swidth, s.sheight, s.viewwidth, s.viewheight);
        }
    }
    if (!ui.screenwanted) return;
    ui.screenwanted = false;
    const int width = ui.wantw, height = ui.wanth;
    if (!screenSizeOk(width, height)) return;
    if (width != w.SWidth || height != w.SHeight) {
        if (r.playing) {
            // The replay's world was seen at its own size, which it keeps.
            newmessage(g, N_("Die Aufzeichnung beh\xe4lt ihre Bildgr\xf6\xdf" "e"), true);
        } else {
            setViewSize(g, width, height, width, height);
            // The recording keeps the change before the tick about to run.
            if (r.recording) {
                const uint32_t tick = uint32_t(r.rec.frames.size());
                if (!r.rec.sizes.empty() && r.rec.sizes.back().tick == tick) r.rec.sizes.pop_back();
                r.rec.sizes.push_back({tick, int32_t(width), int32_t(height), int32_t(width), int32_t(height)});
            }
        }
    }
    w.fullscreen = ui.wantfull ? 1 : 0;
    if (g.platform) {
        WindowOptions wo;
        wo.width = int(w.SWidth);
        wo.height = int(w.SHeight);
        wo.fullscreen = ui.wantfull;
        g.platform->setMode(wo);
    }
    // The choice is kept for the next start.
    savesettings(g);
}

}  // namespace korvat
