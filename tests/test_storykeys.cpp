// A story page that waits for a key uses that key up: the press that turns the page does not
// also act in the game on the next tick (Escape does not open the in-game menu behind it).
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "control/control.h"
#include "input/input.h"
#include "missions/missions.h"
#include "net/session.h"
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

namespace {

// A Game showing a text page that waits for a key, in a game for several of `session`.
struct NetPageGame {
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    ScriptedWindow win;
    explicit NetPageGame(std::unique_ptr<net::Session> session, uint32_t tick) {
        Game& g = *gp;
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
        g.render.screen.fademode = "text";
        g.render.screen.fadefile = "\\missing.txt";
        g.render.screen.fadephase = 295;
        g.net.session = std::move(session);
        g.net.running = true;
        g.net.nexttick = tick;
    }
    ~NetPageGame() {
        gp->net.running = false;
        gp->platform = nullptr;
    }
};

}  // namespace

// In a game for several a page does not hold the game: nobody pressing, it turns after 20 s;
// the host's key turns it for everyone.
TEST(StoryPage, InAGameForSeveralThePageTurnsByItselfOrByTheHostsKey) {
    std::string error;
    auto host = net::Session::host(0, "Anna", {}, error);
    ASSERT_TRUE(host) << error;
    auto guest = net::Session::join("127.0.0.1:" + std::to_string(host->port()), "Bert", {}, error);
    ASSERT_TRUE(guest) << error;
    for (int i = 0; i < 5000 && (host->players().size() < 2 || guest->localSlot() < 0); ++i) {
        host->service(1);
        guest->service(1);
    }
    host->start("start");
    for (int i = 0; i < 5000 && !guest->started(); ++i) {
        host->service(1);
        guest->service(1);
    }
    ASSERT_TRUE(guest->started());
    net::Session* h = host.get();
    net::Session* c = guest.get();
    {
        // The host's page, nobody pressing: 2 s of fading in, then 20 s.
        NetPageGame p(std::move(host), 9);
        fadeinfo(*p.gp, " ");
        EXPECT_GE(p.win.now, 22000);
        EXPECT_LT(p.win.now, 23500);
        EXPECT_TRUE(h->pageTurned(9));
        host = std::move(p.gp->net.session);
    }
    {
        // The host presses a key at 5 s: its page turns, and the guest hears of it.
        NetPageGame p(std::move(host), 30);
        p.win.events.push_back({5000, key(PlatformEvent::KeyDown, 'A')});
        fadeinfo(*p.gp, " ");
        EXPECT_GE(p.win.now, 5000);
        EXPECT_LT(p.win.now, 6500);
        EXPECT_TRUE(h->pageTurned(30));
        host = std::move(p.gp->net.session);
    }
    for (int i = 0; i < 5000 && !c->pageTurned(30); ++i) {
        host->service(1);
        guest->service(1);
    }
    ASSERT_TRUE(c->pageTurned(30));
    {
        // The guest's page of that tick turns at once.
        NetPageGame p(std::move(guest), 30);
        fadeinfo(*p.gp, " ");
        EXPECT_LT(p.win.now, 3000);
        guest = std::move(p.gp->net.session);
    }
    {
        // A later page of the guest waits for the host, or 20 s.
        NetPageGame p(std::move(guest), 31);
        fadeinfo(*p.gp, " ");
        EXPECT_GE(p.win.now, 22000);
        guest = std::move(p.gp->net.session);
    }
}
