// A story page that waits for a key uses that key up: the press that turns the page does not
// also act in the game on the next tick (Escape does not open the in-game menu behind it).
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "control/control.h"
#include "input/input.h"
#include "missions/missions.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

using namespace korvat;

namespace {

// A window whose player presses keys at set times of a virtual clock.
class ScriptedWindow final : public Platform {
public:
    struct At {
        int64_t ms;
        PlatformEvent ev;
    };
    std::deque<At> events;
    int64_t now = 0;

    int64_t ticks() override { return now; }
    void present(const uint32_t*, int, int) override {}
    bool pollEvent(PlatformEvent& ev) override { return take(ev); }
    bool waitEvent(PlatformEvent& ev, int timeoutMs) override {
        if (take(ev)) return true;
        now += timeoutMs > 0 ? timeoutMs : 1;
        return take(ev);
    }

private:
    bool take(PlatformEvent& ev) {
        if (events.empty() || events.front().ms > now) return false;
        ev = events.front().ev;
        events.pop_front();
        return true;
    }
};

PlatformEvent key(PlatformEvent::Type t, int code) {
    PlatformEvent e;
    e.type = t;
    e.key = code;
    return e;
}

PlatformEvent pad(PlatformEvent::Type t, int input) {
    PlatformEvent e;
    e.type = t;
    e.key = input;
    return e;
}

}  // namespace

TEST(StoryPage, TheKeyThatTurnsThePageIsUsedUp) {
    struct Case {
        const char* what;
        PlatformEvent down, up;
    };
    for (const Case& k : {Case{"Escape", key(PlatformEvent::KeyDown, kVkEscape),
                               key(PlatformEvent::KeyUp, kVkEscape)},
                          Case{"pad Start", pad(PlatformEvent::PadDown, kPadStart),
                               pad(PlatformEvent::PadUp, kPadStart)}}) {
        auto gp = std::make_unique<Game>();
        Game& g = *gp;
        ScriptedWindow win;
        g.platform = &win;
        installSideDoors(g);
        initkeylayout(g);
        buildWidgets(g);
        g.world.mo = kModeGame;
        g.world.viewwidth = 64;
        g.world.viewheight = 48;
        g.render.backbuffer.w = g.render.frontsurface.w = 64;
        g.render.backbuffer.h = g.render.frontsurface.h = 48;
        g.render.backbuffer.px.assign(64 * 48, 0);
        g.render.frontsurface.px.assign(64 * 48, 0);
        // A text page: pressed and let go while it waits, after its two seconds of fading in.
        g.render.screen.fademode = "text";
        g.render.screen.fadefile = "\\missing.txt";
        g.render.screen.fadephase = 295;
        win.events.push_back({5000, k.down});
        win.events.push_back({5030, k.up});
        fadeinfo(g, " ");
        ASSERT_GE(win.now, 5000) << k.what << ": the page waited for the press";
        Steurung(g);
        EXPECT_FALSE(g.world.menuopen) << k.what;
        g.platform = nullptr;
    }
}
