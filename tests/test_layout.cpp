// The layout of every page at the usual screen sizes: the game runs headless over the generated
// data, each page is opened the way a player opens it, and the frame that shows it is recorded
// as it is drawn (every text with the box of its letters, every panel and picture laid over
// it). No two texts of a page overlap, no panel or picture drawn later covers a text, all of it
// lies inside the window, and the buttons one can click do not share a point. Each caption stays
// within its widget (a button's text inside the button, a slider's name before its track, a key's
// action before the column of its keys), in German and in English; and in English no text the
// catalogs translate is shown in German.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "core/texts.h"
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
    Language language = Language::German;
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

// What is wrong with the captions of the widgets shown: a caption that reaches out of its widget.
// scale is the page's (pageView().s).
std::vector<std::string> captionFaults(const std::vector<ShownThing>& things, const std::vector<widget*>& widgets,
                                       const std::vector<const widget*>& keyRows, double scale) {
    std::vector<std::string> out;
    // The text drawn for a widget: it begins with the caption shown, at the widget's left.
    auto drawnFor = [&](const widget& wd, const std::string& caption) -> const ShownThing* {
        for (const ShownThing& t : things)
            if (t.kind == ShownThing::Text && t.what.rfind(caption, 0) == 0 && t.r.Left >= wd.x - 2 &&
                t.r.Left <= wd.x + 20 * scale + 2 && t.r.Top >= wd.y - 8 && t.r.Top <= wd.y + wd.h)
                return &t;
        return nullptr;
    };
    auto room = [](const ShownThing& t, double right) { return t.r.Right <= long(std::lround(right)); };
    for (const widget* wd : widgets) {
        const std::string caption(tr(std::string_view(wd->caption)));
        if (caption.find_first_not_of(' ') == std::string::npos) continue;
        const ShownThing* t = drawnFor(*wd, caption);
        if (!t) {
            out.push_back("the caption \"" + caption + "\" is not drawn at its widget");
            continue;
        }
        // A slider's name stands before its track, which begins 153 page pixels to the right.
        const bool slider = wd->action == kActVolume || wd->action == kActQuality;
        const double right = slider ? double(wd->x) + 150 * scale : double(wd->x + wd->w);
        if (!room(*t, right))
            out.push_back(boxText(*t) + " reaches out of its widget (right edge " + std::to_string(long(right)) + ")");
    }
    // A key row: the action, then from 280 page pixels on the keys, within the row.
    for (const widget* r : keyRows) {
        const std::string text(tr(std::string_view(r->caption)));
        const size_t tab = text.find('\t');
        if (tab == std::string::npos || tab + 1 == text.size()) continue;
        const ShownThing* name = drawnFor(*r, text.substr(0, tab));
        const double keys = double(r->x) + 280 * scale;
        if (!name)
            out.push_back("the key row \"" + text.substr(0, tab) + "\" is not drawn");
        else if (!room(*name, keys - 6 * scale))
            out.push_back(boxText(*name) + " runs into the column of the keys");
        for (const ShownThing& t : things)
            if (t.kind == ShownThing::Text && t.what == text.substr(tab + 1) && t.r.Top >= r->y - 8 &&
                t.r.Top <= r->y + r->h && t.r.Left >= keys - 2 && !room(t, double(r->x + r->w)))
                out.push_back(boxText(t) + " reaches out of its key row");
    }
    return out;
}

// In English: the texts shown that the catalogs would have translated, shown in German.
std::vector<std::string> germanLeft(const std::vector<ShownThing>& things) {
    std::vector<std::string> out;
    for (const ShownThing& t : things) {
        if (t.kind != ShownThing::Text) continue;
        for (const Catalog* c : {&programTexts(), &contentTexts()}) {
            const std::string* en = c->find(t.what);
            if (en && *en != t.what) out.push_back(boxText(t) + " is shown in German");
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
// The same in English, a little longer as English runs.
const char* const kLongObjectiveEn =
    "Escort the freighter to the jump gate, keep the Kharon fighters away from it and then secure the "
    "bridgehead at the reef";
const char* const kLongMessageEn = "New objective: Destroy the Kharon flagship";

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
        o.language = GetParam().language == Language::English ? 1 : 0;
        std::string error;
        ASSERT_TRUE(startup(g, o, error)) << error;
        ASSERT_EQ(g.world.SWidth, GetParam().w);
        setPainting(g, false);
        // Every mission of the campaign reached: the new game page at its fullest.
        markReached(g, "velmora", 9);
    }
    void TearDown() override {
        g.log.close();
        // The language is the process's: the next test begins in German again.
        setLanguage(Language::German);
        programTexts().clear();
        contentTexts().clear();
    }
    bool english() const { return GetParam().language == Language::English; }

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
        g.input.curx = 1;
        g.input.cury = 1;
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
        std::vector<std::string> faults = layoutFaults(things, shownWidgets(g), GetParam().w, GetParam().h);
        std::vector<const widget*> keyRows;
        for (const widget& r : g.ui.keyrows)
            if (r.x >= 0 && r.x < GetParam().w && r.y >= 0 && r.y < GetParam().h) keyRows.push_back(&r);
        for (std::string& f : captionFaults(things, shownWidgets(g), keyRows, pageView(g).s)) faults.push_back(f);
        if (english())
            for (std::string& f : germanLeft(things)) faults.push_back(f);
        for (const std::string& f : faults)
            ADD_FAILURE() << GetParam().w << "x" << GetParam().h << (english() ? " en " : " ") << page << ": " << f;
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
    const std::string longMessage = english() ? kLongMessageEn : kLongMessage;
    g.missions.objective = english() ? kLongObjectiveEn : kLongObjective;
    newmessage(g, longMessage, true);
    newmessage(g, "Sie haben ein Schiff verloren!", false);
    check("Flug", int(longMessage.size()) + 2);
    // A mission won before: its summary at the start of this one.
    if (english())
        g.persist.summary = {"Mission 1 accomplished: Patrol at the rim", "Score: 12500", "Kills: 14, losses: 2",
                             "Time: 3:25", "Next: The convoy to Ardeen"};
    else
        g.persist.summary = {"Mission 1 erf\xfcllt: Patrouille am Rand", "Punkte: 12500", "Absch\xfc" "sse: 14, Verluste: 2",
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
    for (int i = 0; i < 30; ++i)
        newmessage(g,
                   longMessage + (english() ? " and return to the station afterwards " : " und kehre danach zur Station zur\xfc" "ck ") +
                       std::to_string(i),
                   false);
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
                                           ScreenCase{1920, 1080}, ScreenCase{800, 600, Language::English},
                                           ScreenCase{1024, 768, Language::English},
                                           ScreenCase{1280, 720, Language::English},
                                           ScreenCase{1920, 1080, Language::English}),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h) +
                                    (i.param.language == Language::English ? "_en" : "");
                         });

}  // namespace
