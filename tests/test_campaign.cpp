// The campaign as a player meets it: a new game from a seed, saves that go on exactly where they
// were, the mission's objective, a lost mission and its entry in the campaign's table, the
// difficulty, the progress and the load page's list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/texts.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/render.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"
#include "flight_fixture.h"
#include "temp_folder.h"

namespace korvat {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// One run of the game headless over a shared program folder, as the command line starts it.
struct GameRun {
    std::unique_ptr<Game> g = std::make_unique<Game>();

    // `korvat --headless --fast --new-game --seed N --autopilot`, or `--load NAME` when given.
    GameRun(const fs::path& root, long seed, const std::string& load = {}) {
        std::string error;
        if (!testing::bootHeadless(*g, root, error)) ADD_FAILURE() << error;
        GameStart s;
        s.save = load.empty() ? firstMission(*g) : load;
        if (load.empty()) s.seed = seed;
        beginGame(*g, s);
        g->world.autopilot = kTrue;
    }
    void ticks(long n) {
        LoopOptions lo;
        lo.maxTicks = g->shell.tickcount + n;
        runMainLoop(*g, lo);
    }
};

// Saving and loading in the middle of a mission changes nothing of what happens after: the run
// split in two ends in the same world as the run in one piece, script and fleets included.
TEST(Campaign, ASavedGameGoesOnAsIfItWasNeverSaved) {
    TempFolder folder{TempFolder::GeneratedData};
    const long half = 400;
    {
        GameRun whole(folder, 1);
        EXPECT_EQ(whole.g->world.mo, kModeGame);
        EXPECT_EQ(whole.g->persist.mission, "velmora");
        whole.ticks(2 * half);
        savegame(*whole.g, "a");
    }
    {
        GameRun first(folder, 1);
        first.ticks(half);
        savegame(*first.g, "s");
    }
    {
        GameRun second(folder, 1, "s");
        EXPECT_EQ(second.g->persist.kampagne, "velmora");
        second.ticks(half);
        savegame(*second.g, "b");
    }
    for (const char* file : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat", "stand.dat"}) {
        const std::string a = folder.read(std::string("saves/a/") + file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == folder.read(std::string("saves/b/") + file)) << file << " differs";
    }
    const auto stand = readIni(folder / "saves" / "s" / "stand.ini");
    EXPECT_EQ(stand.at("kampagne"), "velmora");
    EXPECT_EQ(stand.at("mission").rfind("velmora", 0), 0u);
    EXPECT_NE(stand.at("skriptzeile"), "-1");
}

// "Drücke die Eingabetaste, wenn du bereit bist.": with no key the second mission's script
// stands at its "untilkey:13" (a save keeps it there); Enter lets it go on.
TEST(Campaign, TheScriptWaitsForTheEnterKey) {
    TempFolder folder{TempFolder::GeneratedData};
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    std::string error;
    ASSERT_TRUE(testing::startHeadless(g, folder, "velmora2", error)) << error;
    auto ticks = [&](long n) {
        LoopOptions lo;
        lo.maxTicks = g.shell.tickcount + n;
        runMainLoop(g, lo);
    };
    ticks(301);
    EXPECT_EQ(g.missions.scriptcmd, kCmdUntilKey);
    EXPECT_EQ(g.missions.scriptline, "untilkey:13");
    savegame(g, "k");
    const auto stand = readIni(folder / "saves" / "k" / "stand.ini");
    EXPECT_EQ(stand.at("skriptbefehl"), "3");
    EXPECT_EQ(stand.at("skriptlaeuft"), "0");
    const long line = g.missions.scriptlines;
    ticks(300);
    EXPECT_EQ(g.missions.scriptlines, line);
    g.input.keystate[kVkReturn] = 1;
    ticks(2);
    g.input.keystate[kVkReturn] = 2;
    ticks(2);
    EXPECT_GT(g.missions.scriptlines, line);
    EXPECT_NE(g.missions.scriptcmd, kCmdUntilKey);
}

// A won mission of the campaign: the next one starts with what the player did in it (points,
// kills, time) and names itself; a mission started on its own shows nothing of the kind.
TEST(Campaign, AWonMissionShowsItsSummaryAtTheNextOnesStart) {
    TempFolder folder{TempFolder::GeneratedData};
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    std::string error;
    ASSERT_TRUE(testing::startHeadless(g, folder, "velmora", error)) << error;
    World& w = g.world;
    g.shell.tickcount = g.persist.missionbegan + 1250;  // 75 seconds
    at(w.shipstats, w.owni).score = 1500;
    at(w.shipstats, w.owni).kills = 4;
    useScript(g, "\\saves\\velmora\\ini.korvats", "loadgame velmora2\r\n");
    scriptStep(g);
    EXPECT_EQ(g.persist.mission, "velmora2");
    const std::vector<std::string>& s = g.persist.summary;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], missionTitle(g, "velmora") + " erf\xfcllt");
    EXPECT_EQ(s[1].rfind("Punkte: 1500", 0), 0u) << s[1];
    EXPECT_EQ(s[2].rfind("Absch\xfcsse: 4", 0), 0u) << s[2];
    EXPECT_NE(s[2].find("Zeit: 1:15"), std::string::npos) << s[2];
    EXPECT_EQ(s[3], "Weiter: " + missionTitle(g, "velmora2"));
    EXPECT_EQ(g.persist.missionbegan, g.shell.tickcount);
    GameStart start;
    start.save = "velmora3";
    ASSERT_TRUE(beginGame(g, start));
    EXPECT_TRUE(g.persist.summary.empty());
}

// A folder without a script (a save of older make) is loaded without a message, and the script
// of the game before it stops instead of running on inside it.
TEST(Campaign, AFolderWithoutScriptStopsTheRunningScript) {
    TempFolder folder;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    testing::layOutFlight(g, folder, 3);
    folder.write("saves/mission/ini.korvats", "newmessagedanach\r\n");
    loadgame(g, "mission");
    ASSERT_TRUE(g.missions.scriptopen);
    savegame(g, "alt");
    fs::remove(folder / "saves" / "alt" / "stand.ini");
    g.render.screen.msg.text.clear();
    loadgame(g, "alt");
    EXPECT_EQ(g.render.screen.msg.text, "");
    EXPECT_FALSE(g.missions.scriptopen);
    EXPECT_EQ(g.persist.mission, "");
    for (int i = 0; i < 3; ++i) guard([&] { scriptStep(g); });
    EXPECT_EQ(g.render.screen.msg.text, "");
}

// A game lost in a later mission enters the campaign's own table, not the mission folder's.
TEST(Campaign, ALostMissionEntersTheCampaignsTable) {
    TempFolder folder{TempFolder::GeneratedData};
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    testing::layOutFlight(g, folder, 5);
    Campaign c;
    ASSERT_TRUE(readCampaign(g, "velmora", c));
    ASSERT_GE(c.missions.size(), 3u);
    GameStart s;
    s.save = c.missions[2].folder;
    beginGame(g, s);
    EXPECT_EQ(g.persist.mission, c.missions[2].folder);
    World& w = g.world;
    w.shipstats[size_t(int64_t(w.owni))].score = 4321;
    for (int64_t i = 0; i <= w.shipmax; ++i)
        if (w.ships[size_t(i)].team == w.ships[size_t(int64_t(w.owni))].team) w.ships[size_t(i)].active = kFalse;
    g.input.typedtext = "Testpilotin";
    shipsnrup(g);
    EXPECT_EQ(w.mo, kModeFailed);
    g.ui.menuaction = kActFailMenu;
    dispatchAction(g);
    EXPECT_EQ(w.mo, kModeGameOver);
    Scoresave(g);
    const std::string table = folder.read("saves/velmora/score.sco");
    EXPECT_NE(table.find("Testpilotin\r\n" + semikrypto(g, "4321")), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "saves" / c.missions[2].folder / "score.sco"));
    // "Nochmal" starts the mission again with the score it began with.
    w.mo = kModeFailed;
    g.persist.missionscore = 100;
    g.ui.menuaction = kActRetry;
    dispatchAction(g);
    // (It starts between two ticks.)
    EXPECT_TRUE(beginRequestedGame(g));
    EXPECT_EQ(w.mo, kModeGame);
    EXPECT_EQ(g.persist.mission, c.missions[2].folder);
    EXPECT_EQ(int64_t(w.shipstats[size_t(int64_t(w.owni))].score), 100);
}

// The objective: its text, and the mark the radar gets for the gate or a ship.
TEST(Campaign, TheObjectiveCommandSetsTextAndMark) {
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    struct Case { const char* line; const char* text; int mark; };
    for (const Case& k : {Case{"ziel Vernichte die Sp\xe4her", "Vernichte die Sp\xe4her", -1},
                          Case{"ziel @tor Zum Tor", "Zum Tor", kMarkGate},
                          Case{"ziel @3 Schuetze den Frachter", "Schuetze den Frachter", 3},
                          Case{"ziel @99 Weit weg", "@99 Weit weg", -1}}) {
        g.missions.scripttext = std::string(k.line) + "\r\n";
        g.missions.scriptpos = 0;
        g.missions.scriptopen = true;
        g.world.scriptrun = kTrue;
        scriptStep(g);
        EXPECT_EQ(g.missions.scriptcmd, kCmdObjective) << k.line;
        EXPECT_EQ(g.missions.objective, k.text) << k.line;
        EXPECT_EQ(g.missions.objectivemark, k.mark) << k.line;
    }
    // "ziel" without its blank is no command.
    EXPECT_EQ(matchCommand(g, "zielX"), kCmdNone);
}

// The message log keeps the mission's messages with their ticks, a repeated one once, and a new
// mission begins it anew.
TEST(Campaign, TheMessageLogKeepsTheMissionsMessages) {
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    const ScreenState& s = g.render.screen;
    g.shell.tickcount = 7;
    newmessage(g, "Kontakt!", false);
    g.shell.tickcount = 8;
    newmessage(g, "warp antrieb aktiviert", true);
    newmessage(g, "warp antrieb aktiviert", true);
    newmessage(g, " ", false);
    ASSERT_EQ(s.msglogcount, 2);
    EXPECT_EQ(s.msglog[0].text, "Kontakt!");
    EXPECT_EQ(s.msglog[0].tick, 7);
    EXPECT_EQ(s.msglog[1].tick, 8);
    for (int i = 0; i < kMessageLog + 5; ++i) newmessage(g, "Nachricht " + std::to_string(i), false);
    EXPECT_EQ(s.msglog[size_t((s.msglogcount - 1) % kMessageLog)].text, "Nachricht 34");
    missionStarted(g, "keine", false);
    EXPECT_EQ(s.msglogcount, 0);
}

// A campaign played in English under the autopilot: every message line it shows is English (none
// that the catalogs know as a German text, no German letters), and the world runs exactly as the
// same game in German: the language never reaches the rules.
TEST(Campaign, AnEnglishCampaignShowsEnglishMessagesAndRunsAsInGerman) {
    TempFolder root(TempFolder::GeneratedData);
    GameRun german(root, 11);
    german.ticks(3000);
    GameRun run(root, 11);
    applyLanguage(*run.g, 1);
    ASSERT_EQ(language(), Language::English);
    const ScreenState& s = run.g->render.screen;
    std::vector<std::string> faults;
    long seen = 0, checked = 0;
    bool compared = false;
    for (long t = 0; t < 40000 && !run.g->shell.quit; t += 100) {
        run.ticks(100);
        if (run.g->shell.tickcount == german.g->shell.tickcount) {
            EXPECT_EQ(worldhash(*run.g), worldhash(*german.g)) << "tick " << run.g->shell.tickcount;
            compared = true;
        }
        // A new mission begins a new log.
        if (s.msglogcount < seen) seen = 0;
        for (long i = std::max<long>(seen, s.msglogcount - kMessageLog); i < s.msglogcount; ++i) {
            const std::string& text = s.msglog[size_t(i % kMessageLog)].text;
            ++checked;
            const std::string* en = programTexts().find(text);
            if (!en) en = contentTexts().find(text);
            if ((en && *en != text) || text.find_first_of("\xe4\xf6\xfc\xc4\xd6\xdc\xdf") != std::string::npos)
                faults.push_back("tick " + std::to_string(run.g->shell.tickcount) + ": " + text);
        }
        seen = s.msglogcount;
    }
    setLanguage(Language::German);
    programTexts().clear();
    contentTexts().clear();
    EXPECT_TRUE(compared);
    EXPECT_GT(checked, 10) << "the run showed hardly any messages";
    for (const std::string& f : faults) ADD_FAILURE() << "German message: " << f;
}

// Each difficulty changes what an enemy ship brings, and "Normal" nothing.
TEST(Campaign, DifficultyScalesWhatEnemyShipsBring) {
    objrec base{};
    base.mklevel = 3;
    base.shieldlevel = 2;
    base.missiles = 7;  // six missiles
    base.admissiles = 4;
    base.detpacks = 2;
    base.egun = 1;
    base.shield = 1000;
    base.hull = 1000;
    struct Case { int difficulty; int64_t mk, shieldlevel, missiles, detpacks, egun, shield, hull; };
    for (const Case& k : {Case{0, 2, 1, 3, 0, 0, kEasyShield, kEasyHull}, Case{1, 3, 2, 7, 2, 1, 1000, 1000},
                          Case{2, 4, 3, 11, 3, 1, 1000, 1000}}) {
        objrec s = base;
        scaleForDifficulty(s, k.difficulty);
        EXPECT_EQ(int64_t(s.mklevel), k.mk) << k.difficulty;
        EXPECT_EQ(int64_t(s.shieldlevel), k.shieldlevel) << k.difficulty;
        EXPECT_EQ(int64_t(s.missiles), k.missiles) << k.difficulty;
        EXPECT_EQ(int64_t(s.detpacks), k.detpacks) << k.difficulty;
        EXPECT_EQ(int64_t(s.egun), k.egun) << k.difficulty;
        EXPECT_EQ(int64_t(s.shield), k.shield) << k.difficulty;
        EXPECT_EQ(int64_t(s.hull), k.hull) << k.difficulty;
    }
    // And how many ships a fleet brings.
    struct Fleet { const char* queue; int difficulty; const char* arrives; };
    for (const Fleet& f : {Fleet{"3223", 0, "32"}, Fleet{"2", 0, "2"}, Fleet{"3223", 1, "3223"},
                           Fleet{"3223", 2, "32233"}, Fleet{"a", 2, "a"}, Fleet{"", 0, ""}})
        EXPECT_EQ(scaleFleet(f.queue, f.difficulty), f.arrives) << f.queue << " " << f.difficulty;
}

// The difficulty is chosen in the options (and on the new game page) and kept in the settings.
TEST(Campaign, TheOptionsChooseTheDifficultyOfNewGames) {
    TempFolder folder;
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    testing::layOutFlight(g, folder, 1);
    g.world.mo = kModeMenu;
    openOptions(g);
    EXPECT_GE(int64_t(g.ui.difficultybutton.tx), 0);
    EXPECT_EQ(g.ui.difficultybutton.caption, "Schwierigkeit: Normal");
    g.ui.menuaction = kActDifficulty;
    dispatchAction(g);  // Normal, Schwer, Leicht, Normal ...
    EXPECT_EQ(g.persist.difficultychoice, 2);
    EXPECT_EQ(g.ui.difficultybutton.caption, "Schwierigkeit: Schwer");
    auto hp = std::make_unique<Game>();
    hp->files.root = folder.path();
    loadsettings(*hp);
    EXPECT_EQ(hp->persist.difficultychoice, 2);
    hideOptions(g);
    EXPECT_LT(int64_t(g.ui.difficultybutton.tx), 0);
}

// The load page lists the player's saves newest first with their titles, never the mission
// folders or the demonstration; reached missions are kept in the player's progress.
TEST(Campaign, LoadPageAndProgress) {
    TempFolder folder{TempFolder::GeneratedData};
    auto gp = std::make_unique<Game>();
    Game& g = *gp;
    testing::layOutFlight(g, folder, 5);
    EXPECT_EQ(missionsReached(g, "velmora"), 1);
    Campaign c;
    ASSERT_TRUE(readCampaign(g, "velmora", c));
    GameStart s;
    s.save = c.missions[1].folder;
    beginGame(g, s);
    EXPECT_EQ(missionsReached(g, "velmora"), 2);
    markReached(g, "velmora", 1);  // never back
    EXPECT_EQ(missionsReached(g, "velmora"), 2);
    savegame(g, "erster");
    fs::last_write_time(folder / "saves" / "erster" / "stand.ini",
                        fs::last_write_time(folder / "saves" / "erster" / "stand.ini") - std::chrono::hours(1));
    savegame(g, "zweiter");
    laden(g);
    const auto& l = g.persist.savelist;
    EXPECT_EQ(l[0], "zweiter");
    EXPECT_EQ(l[1], "erster");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(g.persist.saverows[0].title, "Mission 2: " + c.missions[1].title);
    EXPECT_EQ(newestSave(g), "zweiter");
    EXPECT_EQ(nextSaveName(g), "spielstand1");
}

}  // namespace
}  // namespace korvat
