// The platform: SDL keys and typed text in the game's terms, mouse positions through the
// letterbox, the headless clock, and events from the window back end on SDL's dummy driver.
#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/platform.h"

using namespace korvat;

// SDL's key codes for letters are those of the small letters, the expected ones those of the
// capitals: SDLK_a is 97 and must give 65. Keys that come in pairs, such as the two shifts or the
// two enter keys, share one code, and a key without a code gives 0.
TEST(Keys, SdlKeysBecomeTheGamesKeyCodes) {
    struct Case { int sdl; int vk; };
    for (auto c : {Case{SDLK_BACKSPACE, 8}, Case{SDLK_TAB, 9}, Case{SDLK_RETURN, 13},
                   Case{SDLK_KP_ENTER, 13}, Case{SDLK_LSHIFT, 16}, Case{SDLK_RSHIFT, 16},
                   Case{SDLK_LCTRL, 17}, Case{SDLK_RCTRL, 17}, Case{SDLK_ESCAPE, 27},
                   Case{SDLK_SPACE, 32}, Case{SDLK_LEFT, 37}, Case{SDLK_UP, 38},
                   Case{SDLK_RIGHT, 39}, Case{SDLK_DOWN, 40}, Case{SDLK_0, 48}, Case{SDLK_9, 57},
                   Case{SDLK_a, 65}, Case{SDLK_z, 90}, Case{SDLK_F1, 112}, Case{SDLK_F9, 120},
                   Case{SDLK_F12, 123}, Case{SDLK_KP_0, 96}, Case{SDLK_KP_9, 105},
                   Case{0xFC /* ü */, 186}, Case{SDLK_VOLUMEUP, 0}})
        EXPECT_EQ(virtualKey(c.sdl), c.vk) << c.sdl;
}

// Each character becomes one code, however many bytes it has: the three bytes of the euro sign
// give the single 0x80. Bytes that yield no code must not swallow their neighbours, so the z after
// the invalid 0xFF still arrives as 122.
TEST(Keys, TypedTextBecomesWindows1252) {
    struct Case { std::string utf8; std::vector<int> codes; };
    for (const auto& c : {Case{"a", {97}}, Case{"H\xC3\xBClle", {72, 0xFC, 108, 108, 101}},
                          Case{"\xC3\x9F\xC3\x84", {0xDF, 0xC4}},  // ßÄ
                          Case{"\xE2\x82\xAC", {0x80}},            // €
                          Case{"x\xE6\x97\xA5y", {120, 121}},      // no code: dropped
                          Case{"\xC3", {}},                        // cut-off sequence
                          Case{"\xFFz", {122}}})
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.codes) << c.utf8;
    EXPECT_EQ(cp1252ToUtf8("Hauptmen\xFC \x80"), "Hauptmen\xC3\xBC \xE2\x82\xAC");
}

// The picture keeps its shape, so the smaller of the two scales counts. For 1280x1024 that is
// 1280/1024 = 1.25; the picture is 960 high, with bars of 32 above and below. Row 1000 gives (1000
// - 32) / 1.25 = 774.4, which is held at the last row, 767.
TEST(Mouse, WindowPixelsMapToBackBufferThroughTheLetterbox) {
    struct Case { int wx, wy, winW, winH, bufW, bufH; double bx, by; };
    for (auto c : {
             Case{0, 0, 1024, 768, 1024, 768, 0, 0},          // same size: unchanged
             Case{1023, 767, 1024, 768, 1024, 768, 1023, 767},
             Case{512, 384, 1024, 768, 1024, 768, 512, 384},
             Case{512, 384, 2048, 1536, 1024, 768, 256, 192},  // twice the size
             Case{256, 0, 2048, 768, 1024, 768, 0, 0},         // bars left and right
             Case{1536, 384, 2048, 768, 1024, 768, 1023, 384},
             Case{10, 10, 2048, 768, 1024, 768, 0, 10},         // on the left bar: clamped
             Case{640, 32, 1280, 1024, 1024, 768, 512, 0},      // bars above and below
             Case{640, 20, 1280, 1024, 1024, 768, 512, 0},
             Case{640, 1000, 1280, 1024, 1024, 768, 512, 767},
         }) {
        // No case expects -1, so a result that was never written shows up.
        double bx = -1, by = -1;
        windowToBuffer(c.wx, c.wy, c.winW, c.winH, c.bufW, c.bufH, bx, by);
        EXPECT_EQ(bx, c.bx) << c.wx << "," << c.wy << " in " << c.winW << "x" << c.winH;
        EXPECT_EQ(by, c.by) << c.wx << "," << c.wy << " in " << c.winW << "x" << c.winH;
    }
    // At scale 1 the picture is 1024 wide in a window of 2048, which leaves (2048 - 1024) / 2 =
    // 512 on each side.
    Letterbox lb = letterbox(2048, 768, 1024, 768);
    EXPECT_EQ(lb.x, 512);
    EXPECT_EQ(lb.w, 1024);
}

TEST(Headless, FastClockMovesOnlyByWaiting) {
    auto p = makeHeadlessPlatform(true);
    PlatformEvent ev;
    EXPECT_EQ(p->ticks(), 0);
    EXPECT_FALSE(p->pollEvent(ev));
    // With no event to deliver, the wait returns false and moves the clock by its full 45; the
    // poll before it must leave the clock at 0.
    EXPECT_FALSE(p->waitEvent(ev, 45));
    EXPECT_EQ(p->ticks(), 45);
    p->present(nullptr, 0, 0);
}

// The window back end on SDL's dummy video driver: SDL events come out in the game's terms.
TEST(SdlWindow, EventsAreTranslated) {
    // SDL picks its video driver when video starts, so this must come before the platform is made.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    WindowOptions wo;
    auto p = makeSdlPlatform(wo, error);
    ASSERT_TRUE(p) << error;
    std::vector<uint32_t> frame(1024 * 768, 0x00FF00);
    p->present(frame.data(), 1024, 768);
    p->setCaption("Korvat (WARTET)");

    // SDL_PushEvent copies the event into the queue, so the same variable can be changed and
    // pushed again.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RSHIFT;
    push(e);
    // Backspace brings no typed text from SDL, yet a Char 8 is expected right after its KeyDown.
    e.key.keysym.sym = SDLK_BACKSPACE;
    push(e);
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_F9;
    push(e);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "\xC3\xA4!");
    push(t);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 200;
    // SDL's masks for these buttons are 1 and 4, together 5; the event must carry 3 instead.
    m.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    push(m);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONUP;
    b.button.button = SDL_BUTTON_LEFT;
    b.button.clicks = 1;
    b.button.x = 5;
    b.button.y = 6;
    push(b);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);

    std::vector<PlatformEvent> got;
    PlatformEvent ev;
    // Quit was pushed last and ends the loop; without it, the first wait that brings nothing does.
    while (p->waitEvent(ev, 50)) {
        got.push_back(ev);
        if (ev.type == PlatformEvent::Quit) break;
    }
    struct Want { PlatformEvent::Type type; int value; };
    // Seven pushed events become ten: backspace, the two typed characters and the button release
    // each add one.
    std::vector<Want> want = {{PlatformEvent::KeyDown, 16}, {PlatformEvent::KeyDown, 8},
                              {PlatformEvent::Char, 8},  {PlatformEvent::KeyUp, 120},
                              {PlatformEvent::Char, 0xE4},  {PlatformEvent::Char, '!'},
                              {PlatformEvent::MouseMove, 3}, {PlatformEvent::MouseUp, 0},
                              {PlatformEvent::Click, 1},
                              {PlatformEvent::Quit, 0}};
    // The dummy driver may add window events of its own; the game's events keep their order.
    std::vector<PlatformEvent> mine;
    for (const auto& g : got)
        if (g.type != PlatformEvent::MouseMove || g.x == 100) mine.push_back(g);
    // Stops here on a different count, since the loop and the checks of entry 6 index both lists
    // by position.
    ASSERT_EQ(mine.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(mine[i].type, want[i].type) << i;
        // The field that holds the value depends on the type; MouseUp and Quit are compared by
        // key, which stays 0.
        int v = mine[i].type == PlatformEvent::Char ? mine[i].ch
              : (mine[i].type == PlatformEvent::MouseMove || mine[i].type == PlatformEvent::Click)
                  ? mine[i].button
                  : mine[i].key;
        EXPECT_EQ(v, want[i].value) << i;
    }
    EXPECT_EQ(mine[6].x, 100);
    EXPECT_EQ(mine[6].y, 200);
}
