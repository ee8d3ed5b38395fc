// Files and scripts with hostile values: nothing read from outside crashes, hangs or floods the
// game, and the game's own errors stand in for library exceptions.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "core/durable.h"
#include "core/paths.h"
#include "core/readfile.h"
#include "core/records.h"
#include "core/shipfile.h"
#include "missions/missions.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "render/render.h"
#include "shell/shell.h"
#include "flight_fixture.h"
#include "temp_folder.h"

namespace korvat {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A game over an empty program folder of its own, with a small screen and three ships.
struct HostileFixture : ::testing::Test {
    TempFolder root;
    std::unique_ptr<Game> gp = std::make_unique<Game>();
    Game& g = *gp;
    World& w = g.world;

    void SetUp() override {
        fs::create_directories(root / "saves");
        g.files.root = root;
        g.log.open(root / "log.log");
        w.SWidth = 400;
        w.SHeight = 300;
        w.viewwidth = 400;
        w.viewheight = 300;
        g.render.backbuffer = makeSurface(400, 300);
        g.render.screenrect = RECT{0, 0, 400, 300};
        w.mo = kModeGame;
        w.shakex = 1000;
        w.shakey = 1000;
        w.shipmax = 5;
        w.owni = 0;
        for (int i = 0; i <= 2; ++i) {
            w.ships[i].active = kTrue;
            w.ships[i].team = i == 2 ? 2 : 1;
            w.ships[i].x = 1100 + 300 * i;
            w.ships[i].y = 1100;
            w.ships[i].heading = 1;
            w.ships[i].shiptype = 1;
        }
    }
    std::string logText() {
        g.log.close();
        return root.read("log.log");
    }
    // Runs a script to its end, one line per tick.
    void runScript(const std::string& text) {
        root.write("saves/m/ini.korvats", text);
        openScript(g, "\\saves\\m\\ini.korvats");
        for (int t = 0; t < 100 && g.missions.scriptpos < g.missions.scripttext.size(); ++t) {
            w.scriptrun = kTrue;
            guard([&] { scriptStep(g); });
        }
    }
};

// --- Gun levels that would divide by zero or leave the tables ---

TEST_F(HostileFixture, PhaserOfAnyGunLevelDrawsWithoutDividingByZero) {
    w.ships[0].phaserlevel = 3;
    w.ships[0].target = 1;
    w.shipctl[0].firephaser = kTrue;
    for (int64_t level : {-32768, -4, -3, -2, -1, 0, 1, 6, 7, 32767}) {
        for (int64_t detail : {0, 8}) {
            SCOPED_TRACE("gun level " + std::to_string(level) + ", detail " + std::to_string(detail));
            w.detail = detail;
            w.ships[0].mklevel = level;
            frameweapons(g, 0);
            phaserbeam(g, 0, 1);
        }
    }
}

// The gun and shield levels a script gives a template are clamped where they enter, so a ship
// inserted from it carries only levels the weapons can use.
TEST_F(HostileFixture, ScriptLevelsAreClampedWhereTheyEnter) {
    struct Case {
        const char* line;
        int64_t mk, shield;
    };
    const Case cases[] = {
        {"primaryweapon = -2", 0, 1},  {"primaryweapon = -3", 0, 1},
        {"primaryweapon = 4", 4, 1},   {"primaryweapon = 40", 6, 1},
        {"shild = -1", 1, 0},          {"shild = 7", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        runScript(std::string("editshipconfig 3\n") + c.line + "\nphup = 3\ninsertship 3\n");
        const pickuprec& t = at(g.world.shiptemplates, 3);
        EXPECT_EQ(int64_t(t.mklevel), c.mk);
        EXPECT_EQ(int64_t(t.shieldlevel), c.shield);
        const objrec& s = at(w.ships, g.world.insertedslot);
        EXPECT_EQ(int64_t(s.mklevel), c.mk);
        EXPECT_EQ(int64_t(s.shieldlevel), c.shield);
        w.shipctl[size_t(g.world.insertedslot)].firephaser = kTrue;
        frameweapons(g, static_cast<int>(g.world.insertedslot));
        at(w.ships, g.world.insertedslot).active = kFalse;
    }
}

// A save's ships come in with their levels clamped; every other field as stored.
TEST_F(HostileFixture, SavedGunLevelsAreClampedOnLoading) {
    std::vector<uint8_t> bytes(kObjrecSize * 3);
    const int64_t levels[] = {-2, -3, 5};
    for (int i = 0; i < 3; ++i) {
        objrec r{};
        r.active = kTrue;
        r.mklevel = levels[i];
        r.shieldlevel = i == 0 ? -1 : 2;
        r.phaserlevel = 3;
        r.x = 1234 + i;
        packObjrec(r, bytes.data() + i * kObjrecSize);
    }
    root.write("saves/bad/ships.dat", std::string(bytes.begin(), bytes.end()));
    root.write("saves/bad/ini.korvats", "");
    w.shipmax = 2;
    loadgame(g, "bad");
    EXPECT_EQ(int64_t(w.ships[0].mklevel), 0);
    EXPECT_EQ(int64_t(w.ships[1].mklevel), 0);
    EXPECT_EQ(int64_t(w.ships[2].mklevel), 5);
    EXPECT_EQ(int64_t(w.ships[0].shieldlevel), 0);
    EXPECT_EQ(int64_t(w.ships[1].shieldlevel), 2);
    EXPECT_EQ(int64_t(w.ships[2].x), 1236);
    w.ships[0].target = 1;
    w.shipctl[0].firephaser = kTrue;
    frameweapons(g, 0);
}

// The effect tables' cursors at the end of a save's stand.dat are read where they enter: one
// outside its table (-2, -1, the table's size) starts the table anew, and the battle runs on
// without writing outside a table.
TEST_F(HostileFixture, SavedCursorsOutsideTheirTablesStartTheTableAnew) {
    for (const int bad : {-2, -1, 5000}) {
        SCOPED_TRACE(bad);
        // Marks that find the cursors in the file.
        w.smokecursor = 0x5A5A01;
        w.hitflarecursor = 0x5A5A02;
        savegame(g, "kaputt");
        std::string dat = root.read("saves/kaputt/stand.dat");
        for (int mark : {0x5A5A01, 0x5A5A02}) {
            const std::string m{char(mark & 0xFF), char((mark >> 8) & 0xFF), char((mark >> 16) & 0xFF), 0};
            const size_t at = dat.find(m);
            ASSERT_NE(at, std::string::npos);
            for (int i = 0; i < 4; ++i) dat[at + size_t(i)] = char(uint32_t(bad) >> (8 * i));
        }
        root.write("saves/kaputt/stand.dat", dat);
        loadgame(g, "kaputt");
        EXPECT_EQ(w.smokecursor, 0);
        EXPECT_EQ(w.hitflarecursor, 0);
        // Smoke of missiles and shield flares: the tables the cursors point into.
        for (int t = 0; t < 3; ++t) {
            w.ships[1].shield = 1000;
            hit(g, long(w.ships[1].x) + 50, long(w.ships[1].y) + 50, 40, w.crashrec);
            rauch(g, long(w.ships[0].x), long(w.ships[0].y));
        }
    }
}

TEST_F(HostileFixture, ScriptCheckReportsLevelsOutOfRange) {
    root.write("saves/m/ini.korvats",
               "editshipconfig 3\nprimaryweapon = -2\nshild = -1\nprimaryweapon = 6\nshild = 3\n");
    ::testing::internal::CaptureStdout();
    const int faults = checkScripts(g);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(faults, 2) << out;
    EXPECT_NE(out.find("ini.korvats:2:"), std::string::npos) << out;
    EXPECT_NE(out.find("ini.korvats:3:"), std::string::npos) << out;
}

// --- Library exceptions become the game's errors ---

TEST(LibraryErrors, GuardsTurnLibraryExceptionsIntoTheGamesErrors) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        int number;
    };
    const Case cases[] = {
        {"name too long", [] { throw fs::filesystem_error("x", std::make_error_code(std::errc::filename_too_long)); }, kErrBadFileName},
        {"no such file", [] { throw fs::filesystem_error("x", std::make_error_code(std::errc::no_such_file_or_directory)); }, kErrFileNotFound},
        {"not a folder", [] { throw fs::filesystem_error("x", std::make_error_code(std::errc::not_a_directory)); }, kErrPathNotFound},
        {"no access", [] { throw std::system_error(std::make_error_code(std::errc::permission_denied)); }, kErrPermissionDenied},
        {"no memory", [] { throw std::bad_alloc(); }, kErrOutOfMemory},
        {"vector at", [] { std::vector<int>().at(3); }, kErrSubscript},
        {"game error", [] { raiseError(kErrOverflow); }, kErrOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int failed = 0;
        EXPECT_FALSE(guard(c.fail, &failed));
        EXPECT_EQ(failed, c.number);
        int seen = 0;
        EXPECT_FALSE(guardProc(c.fail, [&](const GameError& e) { seen = e.number(); }));
        EXPECT_EQ(seen, c.number);
    }
}

// A save name far beyond what a file name may hold: a message line and a log entry, the game
// goes on.
TEST_F(HostileFixture, OverlongSaveNameIsAnErrorNotACrash) {
    const std::string name(300, 'x');
    EXPECT_NO_THROW(loadgame(g, name));
    EXPECT_NO_THROW(guard([&] { runScript("loadgame " + name + "\n"); }));
    EXPECT_NE(logText().find("loadgame " + name.substr(0, 20)), std::string::npos);
}

// --- Positions at the ends of the Long range ---

// A ship or an asteroid at the far edge of the world is still hit where its box is: the hit
// grid marks its whole box, with and without the grid.
TEST_F(HostileFixture, BodiesAtTheEndsOfTheRangeAreHitInTheirBoxes) {
    const int64_t top = 2147483647, bottom = -2147483648LL;
    struct Case {
        const char* what;
        int64_t x, y;
    };
    const Case cases[] = {
        {"near the top", top - 60, top - 60},
        {"near the bottom", bottom, bottom},
        {"x top, y bottom", top - 60, bottom + 5},
        {"x bottom, y top", bottom + 5, top - 60},
    };
    for (const Case& c : cases) {
        for (bool grid : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (grid ? ", grid" : ", no grid"));
            for (classrec& k : w.shipclasses) {
                k.classshield = 100;
                k.classhull = 10;
                k.mass = 30;
            }
            g.combat.grid.enabled = grid;
            objrec& s = w.ships[2];
            s.x = c.x;
            s.y = c.y;
            s.hull = 1000;
            s.shield = 1000;
            w.asteroids[0].active = kTrue;
            w.asteroids[0].x = c.x;
            w.asteroids[0].y = c.y;
            w.asteroids[0].shipid = 999;
            // Probes inside the boxes, as far as the Long range reaches.
            const int64_t px = std::min<int64_t>(c.x + 50, top), py = std::min<int64_t>(c.y + 50, top);
            partrec p{};
            p.kind = 1;
            p.shooter = 77;
            p.range = 100;
            p.active = kTrue;
            HitScan scan(g);
            hit(g, long(px), long(py), 5, p);
            EXPECT_NE(w.getroffen, 0);
            EXPECT_LT(int64_t(s.shield), 1000);
        }
    }
}

// --- Names the game cannot write under ---

TEST_F(HostileFixture, ScreenshotNeverTakesThePlaceOfAFolder) {
    fs::create_directories(root / "bild");
    Surface s = makeSurface(4, 3);
    EXPECT_FALSE(writeScreenshotBmp(s, root / "bild"));
    EXPECT_TRUE(fs::is_directory(root / "bild"));
    EXPECT_TRUE(writeScreenshotBmp(s, root / "bild.bmp"));
    EXPECT_TRUE(fs::is_regular_file(root / "bild.bmp"));

    Options o;
    std::string error;
    const std::string dir = (root / "bild").string();
    const char* argv[] = {"korvat", "--screenshot-at", "5", dir.c_str()};
    EXPECT_FALSE(parseCommandLine(4, argv, o, error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

// Save names that cannot be saved are refused with a message line and a log entry, and no
// folder is made for them; a name just short enough saves and loads.
TEST_F(HostileFixture, UnsavableNamesAreRefusedWithAMessage) {
    struct Case {
        std::string name;
        bool saves;
    };
    const Case cases[] = {
        {".versteckt", false},
        {".~spiel.neu", false},
        {std::string(250, 'n'), false},
        {std::string(300, 'n'), false},
        {std::string(249, 'k'), true},
        {"spiel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20) + " (" + std::to_string(c.name.size()) + ")");
        g.render.screen.topmsg.text.clear();
        EXPECT_EQ(savegame(g, c.name), c.saves);
        std::error_code ec;
        EXPECT_EQ(fs::is_directory(root / "saves" / c.name, ec), c.saves);
        EXPECT_EQ(g.render.screen.topmsg.text.find("Speichern fehlgeschlagen") != std::string::npos, !c.saves)
            << g.render.screen.topmsg.text;
    }
    EXPECT_NE(logText().find("savegame .versteckt"), std::string::npos);
}

TEST_F(HostileFixture, LoadingKeepsTheCurrentSaveUntilANameIsAccepted) {
    root.write("saves/gut/ini.korvats", "");
    g.persist.cursave = "vorher";
    for (const std::string& bad : {std::string("fehlt"), std::string(".x"), std::string(300, 'y'),
                                   std::string("../saves/gut")}) {
        loadgame(g, bad);
        EXPECT_EQ(g.persist.cursave, "vorher") << bad.substr(0, 20);
    }
    loadgame(g, "gut");
    EXPECT_EQ(g.persist.cursave, "gut");
}

// The demonstration battle from a save whose ships and asteroids sit at the ends of the Long
// range (the sanitizer build of the tests runs it too: no undefined behaviour on the way),
// painted every frame.
TEST(ExtremeWorld, BattleAtTheEndsOfTheRangeRunsThrough) {
    TempFolder folder(TempFolder::GeneratedData);
    const int64_t top = 2147483647, bottom = -2147483648LL;
    const std::pair<int64_t, int64_t> spots[] = {{top - 60, top - 60}, {bottom, bottom}, {top, bottom},
                                                 {bottom, top},        {top - 89, top - 199}, {top, top},
                                                 {bottom + 5, top - 10}, {top - 150, bottom + 150}};
    fs::copy(folder / "saves" / "movie", folder / "saves" / "extrem", fs::copy_options::recursive);
    for (const char* file : {"ships.dat", "bigast.dat"}) {
        std::string bytes = folder.read(fs::path("saves") / "extrem" / file);
        for (size_t i = 0; (i + 1) * kObjrecSize <= bytes.size(); ++i) {
            objrec r{};
            auto* at = reinterpret_cast<uint8_t*>(bytes.data()) + i * kObjrecSize;
            unpackObjrec(at, r);
            r.x = spots[i % 8].first;
            r.y = spots[i % 8].second;
            if (i % 3 == 0) r.shieldlevel = -1;
            if (i % 4 == 0) r.mklevel = -3;
            packObjrec(r, at);
        }
        folder.write(fs::path("saves") / "extrem" / file, bytes);
    }
    auto g = std::make_unique<Game>();
    std::string error;
    ASSERT_TRUE(korvat::testing::startHeadless(*g, folder.path(), "extrem", error)) << error;
    LoopOptions lo;
    lo.maxTicks = 600;
    runMainLoop(*g, lo);
    EXPECT_GE(g->shell.tickcount, 600);
}

// --- Saves killed at any moment ---

// The bytes of a save's ship records.
std::string shipBytes(const TempFolder& root, const std::string& name) {
    return root.read(fs::path("saves") / name / "ships.dat");
}

// The hidden names a save leaves in "\saves\" while it is replaced.
std::vector<std::string> hiddenSaves(const TempFolder& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root / "saves"))
        if (e.path().filename().string().rfind('.', 0) == 0) out.push_back(e.path().filename().string());
    return out;
}

// A save is replaced while the process dies before its k-th rename or unlink, for every k. The
// next load (or start) finds the old game or the new one, with nothing hidden left behind; the
// steps are counted through the test seam of the file functions.
TEST_F(HostileFixture, SaveKilledAtEveryRenameAndUnlinkLoadsAsOldOrNew) {
    w.shipmax = 3;
    w.ships[1].x = 111;
    savegame(g, "spiel");
    const std::string before = shipBytes(root, "spiel");
    ASSERT_EQ(before.size(), 4 * kObjrecSize);
    w.ships[1].x = 222;
    w.shipmax = 4;  // the new game has one ship more
    int steps = 0;
    std::vector<std::string> seen;
    for (int k = 1; k < 100; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int n = 0;
            setFileStepHook([&](std::string_view, const fs::path&) {
                if (++n == k) _exit(3);
            });
            savegame(g, "spiel");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool killed = WEXITSTATUS(status) == 3;
        // Before the next load: the interrupted replacement is finished or rolled back.
        recoverSaves(g);
        EXPECT_TRUE(hiddenSaves(root).empty());
        const std::string now = shipBytes(root, "spiel");
        EXPECT_TRUE(now == before || now.size() == 5 * kObjrecSize) << now.size();
        seen.push_back(now == before ? "alt" : "neu");
        w.shipmax = 4;
        loadgame(g, "spiel");
        EXPECT_EQ(g.persist.cursave, "spiel");
        EXPECT_EQ(int64_t(w.ships[1].x), now == before ? 111 : 222);
        EXPECT_EQ(int64_t(w.shipmax), now == before ? 3 : 4);  // the save's own ship count
        w.ships[1].x = 222;
        w.shipmax = 4;
        // Back to the old game for the next round.
        if (now != before) {
            w.shipmax = 3;
            w.ships[1].x = 111;
            savegame(g, "spiel");
            ASSERT_EQ(shipBytes(root, "spiel"), before);
            w.shipmax = 4;
            w.ships[1].x = 222;
        }
        if (!killed) {
            steps = k - 1;
            break;
        }
    }
    // Renames of the temporary folder and of the old and new copies, and the unlinks of the old
    // copy's files: every one of them was a place to die.
    EXPECT_GE(steps, 8);
    EXPECT_EQ(seen.front(), "alt");
    EXPECT_EQ(seen.back(), "neu");
}

// Folders left by the former way of saving, and by every stage of an interrupted one: the
// next start finishes what is complete and rolls back the rest, the newest complete copy wins,
// each step is logged, and the data check reports them until then.
TEST_F(HostileFixture, InterruptedReplacementsAreFinishedOrRolledBack) {
    w.shipmax = 3;
    w.ships[1].x = 111;
    savegame(g, "a");
    const std::string oldBytes = shipBytes(root, "a");
    w.ships[1].x = 222;
    savegame(g, "b");
    const std::string newBytes = shipBytes(root, "b");
    auto copyAs = [&](const std::string& from, const std::string& to) {
        fs::copy(root / "saves" / from, root / "saves" / to, fs::copy_options::recursive);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> layout;  // (copy of, as)
        const char* expect;                                       // "old", "new"
    };
    const Case cases[] = {
        {"between the renames", {{"a", ".~x.alt"}, {"b", ".~x.neu"}}, "new"},
        {"before the first rename", {{"a", "x"}, {"b", ".~x.neu"}}, "new"},
        {"old copy not yet removed", {{"b", "x"}, {"a", ".~x.alt"}}, "new"},
        {"only the old copy", {{"a", ".~x.alt"}}, "old"},
        {"still being written", {{"a", "x"}, {"b", ".~x.tmp"}}, "old"},
        {"incomplete new copy", {{"a", ".~x.alt"}, {"b", ".~x.neu"}, {"", ".~x.neu/q.dat"}}, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const char* n : {"x", ".~x.alt", ".~x.neu", ".~x.tmp"}) fs::remove_all(root / "saves" / n, ec);
        for (const auto& [from, to] : c.layout) {
            if (from.empty()) fs::resize_file(root / "saves" / to, 10);
            else copyAs(from, to);
        }
        ::testing::internal::CaptureStdout();
        checkData(g);
        const std::string report = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(report.find("\\saves\\.~x."), std::string::npos) << report;
        recoverSaves(g);
        EXPECT_EQ(shipBytes(root, "x"), std::string(c.expect) == "new" ? newBytes : oldBytes);
        for (const char* n : {".~x.alt", ".~x.neu", ".~x.tmp"}) EXPECT_FALSE(fs::exists(root / "saves" / n));
    }
    EXPECT_NE(logText().find("Spielstand x: "), std::string::npos);
}

// The settings, the highscores, the campaign progress and a replay are replaced by a rename too:
// a write that dies before it leaves the old file whole. A replay never replaces another file.
TEST_F(HostileFixture, RewrittenFilesAreOldOrNewWhenKilled) {
    root.write("conf.dat", "alt\r\n");
    g.persist.cursave = "spiel";
    fs::create_directories(root / "saves" / "spiel");
    root.write("saves/spiel/score.sco", "alt\r\n");
    root.write("saves/fortschritt.ini", "velmora=2\r\n");
    // A replay written over the last one.
    g.replay.rec.start.save = "spiel";
    g.replay.rec.frames.resize(5);
    std::string error;
    ASSERT_TRUE(writeReplayFile(g, root / "r.kvr", error)) << error;
    const std::string replay = root.read("r.kvr");
    g.replay.rec.frames.resize(9);
    struct Case {
        const char* what;
        const char* file;  // what must be whole after the kill
        std::function<void()> write;
    };
    const Case cases[] = {
        {"settings", "conf.dat", [&] { savesettings(g); }},
        {"highscores", "saves/spiel/score.sco", [&] { Scoresave(g); }},
        {"progress", "saves/fortschritt.ini", [&] { markReached(g, "velmora", 3); }},
        {"replay", "r.kvr", [&] { std::string e; writeReplayFile(g, root / "r.kvr", e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = root.read(c.file);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setFileStepHook([](std::string_view, const fs::path&) { _exit(3); });
            c.write();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(root.read(c.file), before);
    }
    EXPECT_EQ(root.read("r.kvr"), replay);
    // A file that is no replay is never replaced by one.
    root.write("notiz.txt", "meine Notizen");
    EXPECT_FALSE(writeReplayFile(g, root / "notiz.txt", error));
    EXPECT_NE(error.find("keine Aufzeichnung"), std::string::npos) << error;
    EXPECT_EQ(root.read("notiz.txt"), "meine Notizen");
    savesettings(g);
    EXPECT_NE(root.read("conf.dat"), "alt\r\n");
}

// A write that fails (here at the file size limit, as on a full disk) keeps the old file whole
// and tells the player on the message line why, instead of the success line.
TEST_F(HostileFixture, FailedWritesKeepTheOldFileAndSayWhy) {
    root.write("conf.dat", "alt\r\n");
    g.persist.cursave = "spiel";
    fs::create_directories(root / "saves" / "spiel");
    root.write("saves/spiel/score.sco", "alt\r\n");
    root.write("saves/fortschritt.ini", "velmora=2\r\n");
    ASSERT_TRUE(savegame(g, "spiel"));
    const std::string saved = root.read("saves/spiel/ships.dat");
    g.replay.recording = true;
    g.replay.rec.start.save = "spiel";
    g.replay.rec.frames.resize(5);
    g.render.frontsurface = makeSurface(400, 300);
    struct Case {
        const char* said;  // the start of the message line
        const char* file;  // what must stay as it was (none: a new file)
        std::function<void()> write;
    };
    const Case cases[] = {
        {"Einstellungen nicht gespeichert: ", "conf.dat", [&] { savesettings(g); }},
        {"Bestenliste nicht gespeichert: ", "saves/spiel/score.sco", [&] { Scoresave(g); }},
        {"Fortschritt nicht gespeichert: ", "saves/fortschritt.ini", [&] { markReached(g, "velmora", 3); }},
        {"Speichern fehlgeschlagen: ", "saves/spiel/ships.dat", [&] { EXPECT_FALSE(savegame(g, "spiel")); }},
        {"Aufzeichnung nicht gespeichert: ", nullptr, [&] { saveRunningReplay(g); }},
        {"Bildschirmfoto nicht gespeichert: ", nullptr, [&] { shotscreen(g); }},
    };
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string before = c.file ? root.read(c.file) : "";
        g.render.screen.topmsg.text.clear();
        c.write();
        if (c.file) {
            EXPECT_EQ(root.read(c.file), before);
        }
        EXPECT_EQ(g.render.screen.topmsg.text, std::string(c.said) + "die Datei ist zu gro\xdf");
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(root.read("saves/spiel/ships.dat"), saved);
    // Nothing half-written is left beside the files.
    for (const auto& e : fs::recursive_directory_iterator(root.path()))
        EXPECT_EQ(e.path().filename().string().find(".neu"), std::string::npos) << e.path();
}

// --- Bounded readers ---

// Every reader refuses a pipe under its file's name at once (opening one for reading would wait
// for a writer forever), and a file beyond its kind's size limit, with the reason in the log or
// the error.
TEST_F(HostileFixture, ReadersRefusePipesAndHugeFiles) {
    fs::create_directories(root / "saves" / "p");
    fs::create_directories(root / "ships");
    fs::create_directories(root / "objs" / "o");
    struct Case {
        const char* file;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"saves/p/ini.korvats", [&] { openScript(g, "\\saves\\p\\ini.korvats"); }},
        {"conf.dat", [&] { loadsettings(g); }},
        {"saves/p/score.sco", [&] { g.persist.cursave = "p"; Scoreload(g); }},
        {"saves/p/ships.dat", [&] { loadgame(g, "p"); }},
        {"ships/so.spo", [&] { classrec r{}; readShipfile(root / "ships" / "so.spo", r); }},
        {"objs/o/stern", [&] { readObjectFile(g, "\\objs\\o\\stern", 0); }},
        {"log2.log", [&] { LogFile l; l.open(root / "log2.log"); l.writeLn("x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(::mkfifo((root / c.file).c_str(), 0600), 0);
        guard(c.read);  // returns: nothing waits on the pipe
        fs::remove(root / c.file);
    }
    // A script of 17 MB (sparse: it takes no room) is refused before it is read.
    {
        std::FILE* f = std::fopen((root / "saves" / "p" / "ini.korvats").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        fs::resize_file(root / "saves" / "p" / "ini.korvats", 17u << 20);
        int failed = 0;
        EXPECT_FALSE(guard([&] { openScript(g, "\\saves\\p\\ini.korvats"); }, &failed));
        EXPECT_EQ(failed, kErrPathFileAccess);
        EXPECT_TRUE(g.missions.scripttext.size() < 1000);
        ::testing::internal::CaptureStdout();
        checkScripts(g);
        const std::string report = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(report.find("zu gross"), std::string::npos) << report;
    }
    EXPECT_NE(logText().find("zu gross"), std::string::npos);
}

TEST(BoundedFiles, ReadWholeFileReadsRegularFilesUpToTheLimit) {
    TempFolder root;
    root.write("a.txt", "12345");
    EXPECT_EQ(readWholeFile(root / "a.txt", 5), "12345");
    int failed = 0;
    EXPECT_FALSE(guard([&] { readWholeFile(root / "a.txt", 4); }, &failed));
    EXPECT_EQ(failed, kErrPathFileAccess);
    EXPECT_FALSE(guard([&] { readWholeFile(root / "fehlt.txt", 4); }, &failed));
    EXPECT_EQ(failed, kErrFileNotFound);
    EXPECT_FALSE(guard([&] { readWholeFile(root.path(), 4); }, &failed));
    EXPECT_EQ(failed, kErrPathFileAccess);
    EXPECT_FALSE(guard([&] { readWholeFile("/dev/zero", kMaxTextFile); }, &failed));
    EXPECT_EQ(failed, kErrPathFileAccess);
}

// A large scale in the settings: a picture's surface stays within its area bound (a blank
// picture and a log line instead of gigabytes), and the scale a real file uses still loads.
TEST_F(HostileFixture, ScaledPicturesAreBoundedByArea) {
    Surface bmp = makeSurface(200, 200);
    for (auto& p : bmp.px) p = 0x123456;
    ASSERT_TRUE(writeScreenshotBmp(bmp, root / "bild.bmp"));
    for (double scale : {40.0, 1000.0, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        w.grdivi = scale;
        Surface pic;
        RECT r{};
        DDcreatesurface(g, pic, "\\bild.bmp", r, 0, true);
        EXPECT_LE(int64_t(pic.w) * pic.h, kMaxSurfacePixels);
        if (scale <= 2) {
            EXPECT_EQ(pic.w, int(200 * scale));
        }
    }
}

// All pictures together stay within the picture budget: one beyond it is not made, and the
// message line says which.
TEST_F(HostileFixture, PicturesTogetherStayWithinTheBudget) {
    Surface bmp = makeSurface(64, 64);
    ASSERT_TRUE(writeScreenshotBmp(bmp, root / "bild.bmp"));
    w.grdivi = 1;
    Surface pic;
    RECT r{};
    DDcreatesurface(g, pic, "\\bild.bmp", r, 0, true);
    EXPECT_EQ(pic.w, 64);
    const int64_t per = kMaxSurfacePixels;
    for (size_t i = 0; int64_t(i + 1) * per <= kMaxPicturePixels; ++i) g.render.pt.pics[i].px.resize(size_t(per));
    EXPECT_GT(picturePixels(g.render.pt) + 64 * 64, kMaxPicturePixels);
    DDcreatesurface(g, pic, "\\bild.bmp", r, 0, true);
    EXPECT_EQ(pic.w, 1);
    EXPECT_EQ(g.render.screen.msg.text, "Zu wenig Speicher f\xfcr das Bild \\bild.bmp");
    for (Surface& s : g.render.pt.pics) s = Surface{};
}

// A save folder's file that is a link out of the game's folders is not read, and a dangling
// one makes no file where it points: a load creates nothing.
TEST_F(HostileFixture, LoadsFollowNoLinkOutAndMakeNoFile) {
    const TempFolder outside;
    outside.write("fremd.dat", std::string(74 * 100, '\x01'));
    ASSERT_TRUE(savegame(g, "spiel"));
    fs::remove(root / "saves" / "spiel" / "q.dat");
    fs::create_symlink(outside / "neu.dat", root / "saves" / "spiel" / "q.dat");
    EXPECT_TRUE(loadgame(g, "spiel"));
    EXPECT_FALSE(fs::exists(outside / "neu.dat"));
    fs::remove(root / "saves" / "spiel" / "ships.dat");
    fs::create_symlink(outside / "fremd.dat", root / "saves" / "spiel" / "ships.dat");
    EXPECT_FALSE(loadgame(g, "spiel"));
    // A link inside the game's folders is read as the file.
    fs::remove(root / "saves" / "spiel" / "ships.dat");
    root.write("saves/schiffe.dat", root.read("saves/spiel/bigast.dat"));
    fs::create_symlink(root / "saves" / "schiffe.dat", root / "saves" / "spiel" / "ships.dat");
    EXPECT_TRUE(loadgame(g, "spiel"));
}

// --- Tools find their data as the game does ---

TEST(ProgramFolders, FoundAsTheGameFindsThem) {
    TempFolder t;
    fs::create_directories(t / "bin" / "data");
    fs::create_directories(t / "inst" / "bin");
    fs::create_directories(t / "inst" / "share" / "korvat" / "data");
    fs::create_directories(t / "build" / "editor");
    fs::create_directories(t / "build" / "data");
    struct Case {
        const char* what;
        std::string root;
        const char* env;
        fs::path exeDir, buildData, expect;
    };
    const Case cases[] = {
        {"--root first", "/r", "/e", t / "bin", {}, "/r"},
        {"then KORVAT_ROOT", "", "/e", t / "bin", {}, "/e"},
        {"then data beside the program", "", nullptr, t / "bin", t / "build" / "data", t / "bin" / "data"},
        {"then an installed game", "", "", t / "inst" / "bin", {}, t / "inst" / "share" / "korvat" / "data"},
        {"then the build's data", "", nullptr, t / "build" / "editor", t / "build" / "data", t / "build" / "data"},
        {"else beside the program", "", nullptr, t / "build" / "editor", {}, t / "build" / "editor" / "data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findProgramFolder(c.root, c.env, c.exeDir, c.buildData), c.expect) << c.what;
}

#ifdef KORVAT_BUILD_DIR
// The data generator without --content: it finds the content as the game finds its data, or
// stops with an error before writing anything.
TEST(DataGenerator, FindsItsContentOrStops) {
    TempFolder t;
    const std::string tool = std::string(KORVAT_BUILD_DIR) + "/tools/assetgen/korvat-assets";
    ASSERT_TRUE(fs::exists(tool));
    const std::string out = (t / "out").string();
    const std::string quiet = " > /dev/null 2>&1";
    EXPECT_NE(std::system(("KORVAT_CONTENT=" + (t / "fehlt").string() + " " + tool + " --out " + out + quiet).c_str()), 0);
    EXPECT_FALSE(fs::exists(t / "out"));
    EXPECT_NE(std::system((tool + " --out " + out + " --content " + (t / "fehlt").string() + quiet).c_str()), 0);
    EXPECT_FALSE(fs::exists(t / "out"));
    // The source tree's content, found without being named.
    EXPECT_EQ(std::system(("env -u KORVAT_CONTENT " + tool + " --out " + out + " --only content" + quiet).c_str()), 0);
    EXPECT_TRUE(fs::is_regular_file(t / "out" / "saves" / "movie" / "ini.korvats"));
}
#endif

}  // namespace
}  // namespace korvat
