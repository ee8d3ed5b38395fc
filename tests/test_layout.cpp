// The layout of every page at the usual screen sizes: the game runs headless over the generated
// data, each page is opened the way a player opens it, and the frame that shows it is recorded
// as it is drawn (every text with the box of its letters, every panel and picture laid over
// it). No two texts of a page overlap, no panel or picture drawn later covers a text, all of it
// lies inside the window, and the buttons one can click do not share a point.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "ui/ui.h"

using namespace korvat;

namespace {

struct ScreenCase {
    int w, h;
};

bool meet(const RECT& a, const RECT& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::string boxText(const ShownThing& t) {
    std::ostringstream o;
    o << '"' << t.what << "\" (" << t.r.Left << "," << t.r.Top << ")-(" << t.r.Right << "," << t.r.Bottom << ")";
    return o.str();
}

// What is wrong with a recorded frame of a screen w x h.
std::vector<std::string> layoutFaults(const std::vector<ShownThing>& things, const std::vector<widget*>& buttons,
                                      int w, int h) {
    std::vector<std::string> out;
    const RECT screen{0, 0, int32_t(w), int32_t(h)};
    std::vector<const ShownThing*> shown;
    for (const ShownThing& t : things) {
        // Wholly outside: a hidden page's, not shown.
        if (!meet(t.r, screen)) continue;
        if (t.r.Left < 0 || t.r.Top < 0 || t.r.Right > w || t.r.Bottom > h)
            out.push_back(boxText(t) + " is cut by the window's edge");
        shown.push_back(&t);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const ShownThing& a = *shown[i];
        if (a.kind != ShownThing::Text) continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const ShownThing& b = *shown[j];
            if (!meet(a.r, b.r)) continue;
            if (b.kind == ShownThing::Text) {
                // The same text drawn again in place (a row lit under the cursor) is one text.
                const bool again = a.what == b.what && a.r.Left == b.r.Left && a.r.Top == b.r.Top;
                if (!again) out.push_back(boxText(a) + " overlaps " + boxText(b));
            } else {
                out.push_back(boxText(a) + " is covered by the " + boxText(b) + " drawn after it");
            }
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const widget& a = *buttons[i];
        const RECT ra{int32_t(a.x), int32_t(a.y), int32_t(a.x + a.w), int32_t(a.y + a.h)};
        if (ra.Left < 0 || ra.Top < 0 || ra.Right > w || ra.Bottom > h)
            out.push_back("the button \"" + a.caption + "\" reaches out of the window");
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const widget& b = *buttons[j];
            const RECT rb{int32_t(b.x), int32_t(b.y), int32_t(b.x + b.w), int32_t(b.y + b.h)};
            if (meet(ra, rb)) out.push_back("the buttons \"" + a.caption + "\" and \"" + b.caption + "\" share points");
        }
    }
    return out;
}

// A 120-letter objective, the longest a script gives, and message lines as long as the
// campaign's.
const char* const kLongObjective =
    "Begleite den Frachter bis zum Sprungtor, halte die J\xe4ger der Kharon fern und sichere danach "
    "den Br\xfc" "ckenkopf am Riff";
const char* const kLongMessage = "Neues Ziel: Vernichte das Flaggschiff der Kharon";

struct PagesFit : ::testing::TestWithParam<ScreenCase> {
    korvat::testing::TempFolder root{korvat::testing::TempFolder::GeneratedData};
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    int pagesChecked = 0;

    void SetUp() override {
        g.files.root = root.path();
        Options o;
        o.headless = true;
        o.noLauncher = true;
        o.fast = true;
        o.modeW = GetParam().w;
        o.modeH = GetParam().h;
        std::string error;
        ASSERT_TRUE(startup(g, o, error)) << error;
        ASSERT_EQ(g.world.SWidth, GetParam().w);
        setPainting(g, false);
        // Every mission of the campaign reached: the new game page at its fullest.
        markReached(g, "velmora", 9);
    }
    void TearDown() override { g.log.close(); }

    void ticks(int n) {
        for (int i = 0; i < n && !g.shell.quit; ++i) runTick(g);
    }
    // A click on the entry, and the ticks a player's next click takes at least.
    void act(int64_t a) {
        g.ui.menuaction = a;
        dispatchAction(g);
        ticks(3);
    }
    // The page settles, then its frame is drawn and checked.
    void check(const std::string& page, int settle = 60) {
        ticks(settle);
        // The cursor rests in a corner, on nothing.
        g.world.curx = 1;
        g.world.cury = 1;
        setPainting(g, true);
        g.render.shown.things.clear();
        g.render.shown.on = true;
        runTick(g);
        g.render.shown.on = false;
        setPainting(g, false);
        ++pagesChecked;
        const std::vector<ShownThing>& things = g.render.shown.things;
        int texts = 0;
        for (const ShownThing& t : things) texts += t.kind == ShownThing::Text;
        EXPECT_GT(texts, 0) << page << ": nothing was drawn";
        for (const std::string& f : layoutFaults(things, shownWidgets(g), GetParam().w, GetParam().h))
            ADD_FAILURE() << GetParam().w << "x" << GetParam().h << " " << page << ": " << f;
    }
};

TEST_P(PagesFit, MenuPages) {
    World& w = g.world;
    check("Hauptmen\xfc", 120);
    act(kActNewGamePage);
    check("Neues Spiel");
    act(kActBack);
    act(kActMultiplayer);
    check("Mehrspieler");
    act(kActNetLeave);
    act(kActHighscore);
    ASSERT_EQ(w.mo, kModeGameOver);
    check("Highscore");
    act(kActBack);
    act(kActOptions);
    check("Optionen");
    for (auto [action, name] : {std::pair{kActAudio, "Audio"}, {kActVideo, "Video"}, {kActControls, "Steuerung"},
                                {kActKeyPage, "Tastenbelegung"}}) {
        act(action);
        check(std::string("Optionen, ") + name);
    }
    act(kActBack);
    ASSERT_EQ(w.mo, kModeMenu);
    // A file that could not be written is told at the top of a menu page, clear of the page.
    const std::string notice = "Einstellungen nicht gespeichert: kein Platz auf dem Datentr\xe4ger";
    tellPlayer(g, notice);
    setPainting(g, true);
    ticks(70);
    setPainting(g, false);
    check("Hauptmen\xfc mit Hinweis", 0);
    bool told = false;
    for (const ShownThing& t : g.render.shown.things) told |= t.kind == ShownThing::Text && t.what == notice;
    EXPECT_TRUE(told);
    act(kActLoadPage);
    check("Laden (leer)");
    EXPECT_EQ(pagesChecked, 11);
}

TEST_P(PagesFit, GamePages) {
    World& w = g.world;
    GameStart s;
    s.save = "velmora";
    ASSERT_TRUE(beginGame(g, s));
    ticks(5);
    ASSERT_EQ(w.mo, kModeGame);
    // The running game's replay is being recorded: the in-game menu offers to save it.
    g.replay.recording = true;
    g.missions.objective = kLongObjective;
    newmessage(g, kLongMessage, true);
    newmessage(g, "Sie haben ein Schiff verloren!", false);
    check("Flug", int(std::string(kLongMessage).size()) + 2);
    // A mission won before: its summary at the start of this one.
    g.persist.summary = {"Mission 1 erf\xfcllt: Patrouille am Rand", "Punkte: 12500", "Abschüsse: 14, Verluste: 2",
                         "Zeit: 3:25", "Weiter mit: Der Konvoi nach Ardeen"};
    g.persist.missionbegan = g.shell.tickcount;
    check("Flug mit der Bilanz", 2);
    escape(g);
    ticks(3);
    check("Spielmen\xfc");
    act(kActSave);
    check("Spielmen\xfc nach dem Speichern", 20);
    act(kActSaveReplay);
    check("Spielmen\xfc nach der Aufzeichnung", 20);
    for (int i = 0; i < 30; ++i) newmessage(g, std::string(kLongMessage) + " und kehre danach zur Station zur\xfc" "ck " + std::to_string(i), false);
    act(kActMessages);
    check("Nachrichten");
    act(kActMessages);
    for (auto [action, name] : {std::pair{kActAudio, "Audio"}, {kActVideo, "Video"}, {kActControls, "Steuerung"},
                                {kActKeyPage, "Tastenbelegung"}}) {
        act(action);
        check(std::string("Spielmen\xfc, ") + name);
    }
    act(kActBack);
    ASSERT_TRUE(g.ui.quitasked);
    check("Mission verlassen?");
    act(kActQuitNo);
    act(kActResume);
    // The mission fails: the last ship is lost.
    w.mo = kModeFailed;
    check("Mission gescheitert");
    act(kActFailMenu);
    act(kActBack);
    act(kActLoadPage);
    check("Laden");
}

INSTANTIATE_TEST_SUITE_P(Screens, PagesFit,
                         ::testing::Values(ScreenCase{800, 600}, ScreenCase{1024, 768}, ScreenCase{1280, 720},
                                           ScreenCase{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
