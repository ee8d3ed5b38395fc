// Mission scripts, sector folders, the load page and the highscore table.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>

#include "audio/recording.h"
#include "core/geometry.h"
#include "control/control.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "world/world.h"

using namespace korvat;
namespace fs = std::filesystem;

namespace {

// A fresh game over a program folder of its own, with the player's ship in slot 0.
struct MissionFixture : ::testing::Test {
    korvat::testing::TempFolder root;
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;

    void SetUp() override {
        fs::create_directories(root / "saves");
        g.files.root = root;
        g.log.open(root / "log.log");
        World& w = g.world;
        w.mo = kModeGame;
        w.shipmax = 5;
        w.owni = 0;
        w.ships[0].active = kTrue;
        w.ships[0].team = 1;
        w.ships[0].heading = 15;
        w.gate[0].x = 5000;
        w.gate[0].y = 5000;
    }

    void write(const fs::path& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    std::string read(const fs::path& rel) {
        std::ifstream in(root / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string logText() {
        g.log.close();
        return read("log.log");
    }
    void script(const std::string& text) {
        write("saves/m/ini.korvats", text);
        openScript(g, "\\saves\\m\\ini.korvats");
    }
    // One tick as the main loop runs it: the arrival step, then the script line.
    void tick() {
        shipsnrup(g);
        if (g.world.scriptrun != 0) guard([&] { scriptStep(g); });
    }
    // Ticks until moviemode turns on; the tick number, or 0 after `limit` ticks.
    int ticksUntilMovie(int limit = 100) {
        for (int t = 1; t <= limit; ++t) {
            tick();
            if (g.missions.moviemode) return t;
        }
        return 0;
    }
};

TEST_F(MissionFixture, KeywordsMatchExactlyAtTheStartOfTheLine) {
    struct Case {
        const char* line;
        int cmd;          // keyword index taken
        const char* arg;  // its argument
    };
    const Case cases[] = {
        {"warte 20", 12, "20"},
        {"warte20", 34, "warte20"},            // the blank belongs to the keyword
        {" warte 20", 34, " warte 20"},        // nothing is trimmed
        {"Movieoff", 15, ""},                  // not taken for "Movieon"
        {"Movieon", 14, ""},
        {"autopilotoff", 17, ""},
        {"autopiloton", 16, ""},
        {"admissiles = 3", 24, "3"},
        {"missiles = 3", 25, "3"},
        {"clearfc", 34, "clearfc"},            // "fc" means no match
        {"fadeinfo Kapitel 1", 0, " Kapitel 1"},
        {"", 34, ""},
    };
    for (const Case& c : cases) {
        script(std::string(c.line) + "\r\n");
        g.missions.scriptcmd = 0;
        scriptStep(g);
        EXPECT_EQ(g.missions.scriptcmd, c.cmd) << c.line;
        EXPECT_EQ(g.missions.scriptarg, c.arg) << c.line;
    }
}

TEST_F(MissionFixture, NewmessageTakesTheRestOfTheLine) {
    script("newmessage\r\nnewmessageHallo\r\n newmessage Hallo\r\n");
    g.render.screen.msg.text = "alt";
    scriptStep(g);
    EXPECT_EQ(g.render.screen.msg.text, "");
    scriptStep(g);
    EXPECT_EQ(g.render.screen.msg.text, "Hallo");
    scriptStep(g);  // a leading blank is no command
    EXPECT_EQ(g.render.screen.msg.text, "Hallo");
    EXPECT_EQ(g.missions.scriptcmd, 34);
}

TEST_F(MissionFixture, WarteHoldsForItsTicksAndNoLongerThanOneStep) {
    struct Case {
        const char* wait;
        int tick;  // tick on which the next command runs
    };
    for (const Case& c : {Case{"5", 6}, Case{"0", 2}, Case{"-3", 2}}) {
        g.missions.moviemode = false;
        script(std::string("warte ") + c.wait + "\r\nMovieon\r\n");
        EXPECT_EQ(ticksUntilMovie(), c.tick) << c.wait;
    }
}

TEST_F(MissionFixture, SetzoomHoldsOneTickWithAnEmptyQueue) {
    g.missions.moviemode = false;
    script("setzoom 3\r\nMovieon\r\n");
    EXPECT_EQ(ticksUntilMovie(), 2);
}

// "untilkey:" holds the script, empty queue or not, until its key comes in the first player's
// frame; another player's key does not let it go.
TEST_F(MissionFixture, UntilkeyHoldsUntilTheFirstPlayersKey) {
    World& w = g.world;
    w.players = 2;
    w.playership[1] = 1;
    w.ships[1].active = kTrue;
    w.ships[1].team = 1;
    g.missions.moviemode = false;
    script("untilkey:65\r\nMovieon\r\n");
    EXPECT_EQ(ticksUntilMovie(300), 0);
    EXPECT_EQ(g.missions.untilkeycode, 65);
    EXPECT_FALSE(w.scriptrun);
    InputFrame key{};
    key.set(kInScriptKey, true);
    g.input.others[1] = key;
    applyOtherFrames(g, FramePart::Keys);
    EXPECT_FALSE(w.scriptrun);
    EXPECT_EQ(ticksUntilMovie(30), 0);
    applyKeys(g, key);
    EXPECT_TRUE(w.scriptrun);
    EXPECT_EQ(ticksUntilMovie(), 1);
}

TEST_F(MissionFixture, ArmadaHoldsTheScriptUntilTheQueueIsEmptyThenUntilNoAlien) {
    script("insertarmada 33a\r\nuntilnoalien:\r\nMovieon\r\n");
    tick();
    EXPECT_EQ(g.world.armadaqueue, "33a");
    int arrived = 0;
    for (int t = 0; t < 60 && !g.world.armadaqueue.empty(); ++t) {
        const size_t before = g.missions.scriptpos;
        tick();
        if (!g.world.armadaqueue.empty()) {
            EXPECT_EQ(g.missions.scriptpos, before);
        }
        ++arrived;
    }
    EXPECT_TRUE(g.world.armadaqueue.empty());
    for (int t = 0; t < 20; ++t) tick();
    EXPECT_EQ(g.missions.scriptcmd, 4);  // holding: three enemies are out there
    EXPECT_FALSE(g.missions.moviemode);
    for (int i = 1; i <= 5; ++i) g.world.ships[size_t(i)].active = kFalse;
    EXPECT_GT(ticksUntilMovie(3), 0);
}

TEST_F(MissionFixture, EditshipconfigAndTheSwappedMagazines) {
    g.world.shiptemplates[3].egun = 4;
    g.world.shiptemplates[3].detpacks = 7;
    script("editshipconfig 3\r\nprimaryweapon = 4\r\nadmissiles = 6\r\nmissiles = 9\r\n"
           "editshipconfig 11\r\nprimaryweapon = 2\r\n");
    for (int i = 0; i < 4; ++i) scriptStep(g);
    const pickuprec& t = g.world.shiptemplates[3];
    EXPECT_EQ(int64_t(t.mklevel), 4);
    EXPECT_EQ(int64_t(t.missiles), 6);     // "admissiles = " fills `missiles`
    EXPECT_EQ(int64_t(t.admissiles), 9);   // "missiles = " fills `admissiles`
    EXPECT_EQ(int64_t(t.missilekind), 2);
    EXPECT_EQ(int64_t(t.shieldlevel), 1);
    EXPECT_EQ(int64_t(t.egun), 0);
    EXPECT_EQ(int64_t(t.detpacks), 0);
    EXPECT_FALSE(guard([&] { scriptStep(g); }));  // no template 11
    EXPECT_FALSE(guard([&] { scriptStep(g); }));  // and its equipment goes nowhere
    EXPECT_EQ(int64_t(g.world.shiptemplates[3].mklevel), 4);
}

TEST_F(MissionFixture, BadNumbersEndTheStepAndConsumeTheLine) {
    script("warte zehn\r\nsetfocusonship 21\r\nsetgnumships 40\r\nMovieon\r\n");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(guard([&] { scriptStep(g); }));
    EXPECT_EQ(int64_t(g.world.shipmax), 5);
    EXPECT_EQ(int64_t(g.world.focusship), 0);
    scriptStep(g);
    EXPECT_TRUE(g.missions.moviemode);
}

TEST_F(MissionFixture, ClearRemovesEveryoneButThePlayer) {
    for (int i = 1; i <= 3; ++i) {
        g.world.ships[size_t(i)].active = kTrue;
        g.world.ships[size_t(i)].mklevel = 5;
    }
    g.world.pickups[7].active = kTrue;
    g.world.armadaqueue = "999";
    gegnerweg(g);
    EXPECT_TRUE(g.world.ships[0].active);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(g.world.ships[size_t(i)].active);
        EXPECT_EQ(int64_t(g.world.ships[size_t(i)].mklevel), 1);
    }
    EXPECT_FALSE(g.world.pickups[7].active);
    EXPECT_EQ(g.world.armadaqueue, "");
}

TEST_F(MissionFixture, PathsLeavingTheProgramFolderAreRefused) {
    script("fadegrafik \\..\\..\\etc\\passwd.bmp\r\nloadgame ..\\..\\x\r\nloadmap \\..\\up\\\r\n");
    g.world.ships[0].x = 123;
    for (int i = 0; i < 3; ++i) guard([&] { scriptStep(g); });
    EXPECT_EQ(g.render.screen.fadephase, 0);
    EXPECT_EQ(g.render.screen.fadefile, "");
    const std::string log = logText();
    EXPECT_NE(log.find("abgelehnt: \\..\\..\\etc\\passwd.bmp"), std::string::npos) << log;
    EXPECT_NE(log.find("abgelehnt: \\saves\\..\\..\\x"), std::string::npos) << log;
    EXPECT_NE(log.find("abgelehnt: \\..\\up\\"), std::string::npos) << log;
}

TEST_F(MissionFixture, ScriptEndStopsTheGoOnFlag) {
    script("Movieon");  // the last line may lack its line end
    scriptStep(g);
    EXPECT_TRUE(g.missions.moviemode);
    g.world.scriptrun = kTrue;
    scriptStep(g);
    EXPECT_FALSE(g.world.scriptrun);
}

TEST_F(MissionFixture, SectorFolderPicturesAndDescriptions) {
    for (const char* p : {"a.bmp", "b.BMP", "c.bmp"}) write(fs::path("objs/s1") / p, "BM");
    write("objs/s1/planet", "x = 100\r\ny = -20\r\nz = 4\r\nType = 3\r\nlayer = 2\r\n"
                            "filename = \\objs\\s1\\b.BMP\r\nfby = 9\r\nunknown line\r\nfbx = 7");
    write("objs/s1/zwall", "Type = 1\r\nfilename = \\objs\\s1\\nicht.bmp");
    EXPECT_EQ(listFolderFiles(g, "\\objs\\s1\\", true),
              (std::vector<std::string>{"a.bmp", "b.BMP", "c.bmp"}));
    // The pictures as the sector loading would have named them.
    g.render.pt.objpicnames = {"", "\\objs\\s1\\a.bmp", "\\objs\\s1\\b.BMP", "\\objs\\s1\\c.bmp"};
    loadSectorObjects(g, "\\objs\\s1\\");
    const auto& o = g.missions.sectorobjs;
    ASSERT_EQ(o.size(), 3u);
    EXPECT_TRUE(o[0].active);
    EXPECT_EQ(int64_t(o[0].x), 100);
    EXPECT_EQ(int64_t(o[0].y), -20);
    EXPECT_EQ(int64_t(o[0].z), 4);
    EXPECT_EQ(int64_t(o[0].objtype), 3);
    EXPECT_EQ(int64_t(o[0].layer), 2);
    EXPECT_EQ(int64_t(o[0].picindex), 2);  // kept after "fby = "
    EXPECT_EQ(int64_t(o[0].fby), 9);
    EXPECT_EQ(int64_t(o[0].fbx), 7);
    EXPECT_TRUE(o[1].active);
    EXPECT_EQ(int64_t(o[1].picindex), 0);  // its picture is not loaded
    EXPECT_FALSE(o[2].active);
    EXPECT_EQ(int64_t(o[2].objtype), 0);
}

TEST_F(MissionFixture, ABadNumberEndsTheReadingOfTheSector) {
    write("objs/s2/a", "x = 5\r\ny = weit\r\nz = 1\r\n");
    write("objs/s2/b", "x = 8\r\n");
    g.missions.sectorobjs.assign(7, sectorobj{});
    g.world.ships[0].heading = 15;
    jumptogal(g, "\\objs\\s2\\");
    const auto& o = g.missions.sectorobjs;
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(int64_t(o[0].x), 5);
    EXPECT_EQ(int64_t(o[0].z), 0);
    EXPECT_FALSE(o[0].active);
    EXPECT_EQ(int64_t(o[1].x), 0);  // not read
    // The player still arrives at warp, ten steps behind the origin.
    EXPECT_TRUE(g.world.shipctl[0].warp);
    EXPECT_EQ(int64_t(g.world.ships[0].x), -10 * int64_t(dirtab[15].dx));
}

TEST_F(MissionFixture, ScoreScramblingRoundTripAndHandEdits) {
    for (const char* s : {"0", "7", "1234", "2147483647"}) {
        const std::string t = semikrypto(g, s);
        EXPECT_EQ(t.size(), std::string(s).size() + 1);
        EXPECT_EQ(semienkrypto(g, t), s);
        for (char c : t) EXPECT_TRUE(c != '\r' && c != '\n' && c != 0);
    }
    // One more digit typed into the file: the length check gives the digit count instead.
    std::string t = semikrypto(g, "500");
    t += t.back();
    EXPECT_EQ(semienkrypto(g, t), "3");
    EXPECT_EQ(semikrypto(g, "-5"), "");
    EXPECT_EQ(semienkrypto(g, ""), "");
    const std::string log = logText();
    EXPECT_NE(log.find("Fehler in Procedure readscore : 13"), std::string::npos) << log;
    EXPECT_NE(log.find("Fehler in Procedure writescore : "), std::string::npos) << log;
}

TEST_F(MissionFixture, HighscoresRankTiesInFileOrderAndRoundTrip) {
    g.persist.cursave = "velmora";
    std::string file;
    const int scores[10] = {900, 800, 800, 500, 400, 300, 200, 100, 50, 50};
    for (int i = 0; i < 10; ++i)
        file += "P" + std::to_string(i) + "\r\n" + semikrypto(g, std::to_string(scores[i])) + "\r\n";
    write("saves/velmora/score.sco", file);
    g.input.typedtext = "Neu";
    g.world.shipstats[0].score = 800;
    Scoreload(g);
    EXPECT_EQ(g.world.mo, 4);
    EXPECT_FALSE(g.world.ships[0].active);
    EXPECT_EQ(g.persist.newrank, 3);  // behind both 800s of the file
    EXPECT_EQ(g.persist.scorenames[1], "P1");
    EXPECT_EQ(g.persist.scorenames[2], "P2");
    EXPECT_EQ(g.persist.scorenames[10], "P9");
    g.input.typedtext = "Ilka";
    showTypedName(g);
    showTypedName(g);
    EXPECT_EQ(g.persist.scorenames[3], "Ilka");
    Scoresave(g);
    EXPECT_EQ(int64_t(g.world.shipstats[0].score), 0);
    // Read back without a new score: same order.
    g.world.shipstats[0].score = 0;
    Scoreload(g);
    const char* order[] = {"P0", "P1", "P2", "Ilka", "P3", "P4", "P5", "P6", "P7", "P8"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.persist.scorenames[size_t(i)], order[i]) << i;
    EXPECT_EQ(g.persist.newrank, 10);
    EXPECT_EQ(g.persist.scorenames[10], "Das geh\xf6rt hier nicht hin :");
}

TEST_F(MissionFixture, MissingOrShortScoreFileAndNegativeScores) {
    g.persist.cursave = "leer";
    g.world.shipstats[0].score = -5;
    g.input.typedtext = "Minus";
    Scoreload(g);  // no file: ten empty names with 0 points
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.persist.scorevalues[size_t(i)], "0");
    EXPECT_EQ(g.persist.newrank, 10);
    fs::create_directories(root / "saves" / "leer");
    g.world.shipstats[0].score = 0;
    write("saves/leer/score.sco", "Eins\r\n" + semikrypto(g, "42") + "\r\nZwei\r\n");
    Scoreload(g);
    EXPECT_EQ(g.persist.scorenames[0], "Eins");
    EXPECT_EQ(g.persist.scorevalues[0], "42");
    EXPECT_EQ(g.persist.scorevalues[1], "0");
    // A negative score is logged and written as an empty line.
    g.persist.scorevalues[0] = "-5";
    Scoresave(g);
    const std::string saved = read("saves/leer/score.sco");
    EXPECT_EQ(saved.substr(0, 8), "Eins\r\n\r\n");
    EXPECT_NE(logText().find("Fehler in Procedure readscore : "), std::string::npos);
}

// The load page lists the player's saves, not the mission folders or the demonstration (folders
// with a script); saves of one moment stand in byte order.
TEST_F(MissionFixture, LoadPageListsSavesNotMissions) {
    for (const char* d : {"velmora", "Zeta", "alpha", "movie"}) fs::create_directories(root / "saves" / d);
    write("saves/velmora/ini.korvats", "warte 1\r\n");
    write("saves/movie/ini.korvats", "warte 1\r\n");
    write("saves/datei.txt", "x");
    const auto moment = fs::last_write_time(root / "saves" / "alpha");
    fs::last_write_time(root / "saves" / "Zeta", moment);
    g.persist.savelist[5] = "alt";
    laden(g);
    EXPECT_EQ(g.world.mo, 6);
    const auto& l = g.persist.savelist;
    EXPECT_EQ(l[0], "Zeta");
    EXPECT_EQ(l[1], "alpha");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(l[5], "alt");  // rows not overwritten keep their names
}

// Forty saves: the wheel and the arrow keys reach the oldest, Enter starts the one chosen, and
// saves of one minute (the quick saves) are told apart by the second and by their own name.
TEST_F(MissionFixture, LoadPageScrollsThroughEverySave) {
    const auto now = fs::file_time_type::clock::now();
    auto name = [](int i) { return std::string(i < 10 ? "spielstand0" : "spielstand") + std::to_string(i); };
    for (int i = 0; i < 40; ++i) {
        write("saves/" + name(i) + "/stand.ini", "titel=Mission 1: Probe\r\nzeit=14.12.2026 19:40\r\n");
        fs::last_write_time(root / "saves" / name(i) / "stand.ini", now - std::chrono::seconds(7 * i));
    }
    laden(g);
    PersistState& p = g.persist;
    ASSERT_EQ(p.allsaves.size(), 40u);
    EXPECT_EQ(p.savelist[0], name(0));
    EXPECT_EQ(p.savelist[17], name(17));
    // The wheel turned towards the player goes down the list, and stops at its end.
    for (int n = 0; n < 20; ++n) {
        PlatformEvent e;
        e.type = PlatformEvent::Wheel;
        e.button = -1;
        handleEvent(g, e);
    }
    EXPECT_EQ(p.savelist[17], name(39));
    EXPECT_EQ(p.savelist[0], name(22));
    PlatformEvent up;
    up.type = PlatformEvent::Wheel;
    up.button = 1;
    handleEvent(g, up);
    EXPECT_EQ(p.savelist[0], name(19));
    // The arrow keys choose row by row; the list follows the choice.
    laden(g);
    for (int n = 0; n < 45; ++n) pickSave(g, 1);
    EXPECT_EQ(p.savepick, 39);
    EXPECT_EQ(p.savelist[17], name(39));
    for (int n = 0; n < 39; ++n) pickSave(g, -1);
    EXPECT_EQ(p.savepick, 0);
    EXPECT_EQ(p.savelist[0], name(0));
    pickSave(g, 1);
    ASSERT_TRUE(startPickedSave(g));
    EXPECT_EQ(p.pending.save, name(1));
    // Rows of one minute differ by their seconds; a quick save names itself.
    EXPECT_NE(saveRowText(p.allsaves[0]), saveRowText(p.allsaves[1]));
    SaveRow quick = p.allsaves[0];
    quick.folder = "quicksave";
    EXPECT_NE(saveRowText(quick).find("(quicksave)"), std::string::npos);
    EXPECT_EQ(saveRowText(p.allsaves[0]).find("spielstand"), std::string::npos);
}

TEST_F(MissionFixture, LoadingReadsOnlyTheSlotsOfTheCurrentShipCount) {
    World& w = g.world;
    w.shipmax = 15;
    for (int i = 0; i <= 15; ++i) w.ships[size_t(i)].x = 10 * i + 1;
    savegame(g, "s15");
    for (auto& s : w.ships) s.x = 999;
    // A save with its "stand.ini" brings its own ship count back.
    w.shipmax = 5;
    loadgame(g, "s15");
    EXPECT_EQ(int64_t(w.shipmax), 15);
    for (int i = 0; i <= 15; ++i) EXPECT_EQ(int64_t(w.ships[size_t(i)].x), 10 * i + 1) << i;
    // A save of older make, without it, is read with the current count.
    fs::remove(root / "saves" / "s15" / "stand.ini");
    for (auto& s : w.ships) s.x = 999;
    w.shipmax = 5;
    loadgame(g, "s15");
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(int64_t(w.ships[size_t(i)].x), 10 * i + 1) << i;
    for (int i = 6; i <= 15; ++i) EXPECT_EQ(int64_t(w.ships[size_t(i)].x), 999) << i;
}

// A quick save keeps its mission's script at its line: loaded over another game, it goes on
// with its own next line, without a message.
TEST_F(MissionFixture, AQuickSaveGoesOnWithItsOwnScriptLine) {
    write("saves/m/ini.korvats", "newmessageeins\r\nnewmessagezwei\r\n");
    write("saves/anders/ini.korvats", "newmessageanders\r\n");
    loadgame(g, "m");
    scriptStep(g);
    g.world.ships[3].x = 77;
    savegame(g, "quicksave");
    g.world.ships[3].x = 0;
    loadgame(g, "anders");
    loadgame(g, "quicksave");
    EXPECT_EQ(int64_t(g.world.ships[3].x), 77);  // the tables were loaded
    EXPECT_EQ(g.render.screen.msg.text.find("quicksave"), std::string::npos);
    scriptStep(g);
    EXPECT_EQ(g.render.screen.msg.text, "zwei");  // its own script goes on
}

TEST_F(MissionFixture, CheckScriptsReportsEachFaultWithItsLine) {
    fs::create_directories(root / "saves" / "zwei");
    fs::create_directories(root / "objs" / "s1");
    write("story/a.txt", "Seite");
    write("saves/eins/ini.korvats",
          "fadetext \\story\\a.txt\r\nloadmap \\objs\\s1\\\r\nloadgame zwei\r\n\r\n"
          "insertarmada 12a\r\nwarte 10\r\n"  // lines 1..6 are sound
          "warte10\r\n"                       // 7: no command
          "fadegrafik \\story\\fehlt.bmp\r\n" // 8: missing picture
          "loadgame drei\r\n"                 // 9: no such save folder
          "insertarmada 1x\r\n"               // 10: unknown level
          "setfocusonship 30\r\n"             // 11: no such slot
          "ziel @tor Zum Tor\r\n"              // 12: an objective is a command
          "ziel \r\n");                        // 13: an objective needs its text
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(checkScripts(g), 6);
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* line : {":7:", ":8:", ":9:", ":10:", ":11:", ":13:"})
        EXPECT_NE(out.find(std::string("\\saves\\eins\\ini.korvats") + line), std::string::npos)
            << out;
}

}  // namespace

namespace {

// The campaign as it ships uses every command of the script language.
TEST(Campaign, EveryCommandIsUsedByTheVelmoraScripts) {
    auto gp = std::make_unique<Game>();
    std::set<int> used;
    int scripts = 0;
    const fs::path saves = fs::path(KORVAT_TEST_DIR) / ".." / "content" / "campaign" / "saves";
    for (const auto& e : fs::directory_iterator(saves)) {
        std::ifstream in(e.path() / "ini.korvats", std::ios::binary);
        if (!in) continue;
        ++scripts;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const int k = matchCommand(*gp, line);
            EXPECT_TRUE(k < kCmdNone || k == kCmdObjective) << e.path() << ": " << line;
            used.insert(k);
        }
    }
    EXPECT_GE(scripts, 8);
    for (int k = 0; k < kCmdNone; ++k) EXPECT_TRUE(used.count(k)) << scriptKeyword(k);
    EXPECT_TRUE(used.count(kCmdObjective)) << "ziel";
}

}  // namespace
