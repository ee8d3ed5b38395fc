// Save folders: a save restores the world exactly, a failed save keeps the previous one, and a
// name cannot reach outside the save folder.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "audio/recording.h"
#include "context/stand_fields.h"
#include "persist/persist.h"
#include "temp_folder.h"
#include "world/world.h"

using namespace korvat;
namespace fs = std::filesystem;

namespace {

std::vector<char> bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class SaveFolders : public ::testing::Test {
protected:
    korvat::testing::TempFolder root;
    std::unique_ptr<Game> g;

    void SetUp() override {
        fs::create_directories(root / "saves");
        std::ofstream(root / "lsg.bmp", std::ios::binary) << "BM-preview";
        g = fresh();
    }

    std::unique_ptr<Game> fresh() {
        auto n = std::make_unique<Game>();
        n->files.root = root;
        return n;
    }

    // A world with something in every field kind of the four saved tables.
    void fillWorld(World& w, int seed) {
        w.shipmax = 15;
        for (int i = 0; i <= 20; ++i) {
            objrec& s = w.ships[static_cast<size_t>(i)];
            s.active = i % 3 ? -1 : 0;
            s.x = 1000 * i - 7 + seed;
            s.y = -333 * i;
            s.shiptype = i % 11;
            s.heading = 1 + (i * 7) % 60;
            s.energy = 812.5 + i;
            s.thrust = -2.25;
            s.team = static_cast<uint8_t>(1 + i % 2);
            s.unused48 = 123456 + i;  // unnamed members are kept too
            s.blip = 255 - i;
            w.asteroids[static_cast<size_t>(i)].x = -i * 17 + seed;
            w.asteroids[static_cast<size_t>(i)].active = -1;
        }
        for (int i = 0; i < kShots; ++i) {
            partrec& p = w.shots[static_cast<size_t>(i)];
            p.x = i * 3 + seed;
            p.power = i % 9;
            p.unused3 = -i;
            p.lockdir = static_cast<uint8_t>(i % 61);
        }
        for (int i = 0; i < kRockets; ++i) w.rockets[static_cast<size_t>(i)].owner = (i + seed) % 21;
    }

    template <class Table, class Pack>
    std::vector<uint8_t> packed(const Table& t, size_t n, size_t len, Pack pack) {
        std::vector<uint8_t> b(n * len);
        for (size_t i = 0; i < n; ++i) pack(t[i], b.data() + i * len);
        return b;
    }
    void expectSameTables(const World& a, const World& b, size_t ships) {
        EXPECT_EQ(packed(a.ships, ships, kObjrecSize, packObjrec), packed(b.ships, ships, kObjrecSize, packObjrec));
        EXPECT_EQ(packed(a.asteroids, 21, kObjrecSize, packObjrec), packed(b.asteroids, 21, kObjrecSize, packObjrec));
        EXPECT_EQ(packed(a.shots, 251, kPartrecSize, packPartrec), packed(b.shots, 251, kPartrecSize, packPartrec));
        EXPECT_EQ(packed(a.rockets, 51, kPartrecSize, packPartrec), packed(b.rockets, 51, kPartrecSize, packPartrec));
    }
};

TEST_F(SaveFolders, SaveThenLoadRestoresTheTables) {
    fillWorld(g->world, 1);
    savegame(*g, "spiel");
    const fs::path dir = root / "saves" / "spiel";
    EXPECT_EQ(fs::file_size(dir / "ships.dat"), 16u * 144);
    EXPECT_EQ(fs::file_size(dir / "bigast.dat"), 21u * 144);
    EXPECT_EQ(fs::file_size(dir / "shoot2.dat"), 251u * 74);
    EXPECT_EQ(fs::file_size(dir / "q.dat"), 51u * 74);
    EXPECT_EQ(bytes(dir / "lsg.bmp"), bytes(root / "lsg.bmp"));

    auto h = fresh();
    h->world.shipmax = 15;
    h->world.score = 77;
    h->world.owni = 4;
    h->world.pickups[3].active = -1;
    loadgame(*h, "spiel");
    expectSameTables(g->world, h->world, 16);
    EXPECT_EQ(h->persist.cursave, "spiel");
    EXPECT_EQ(h->world.score, 0);
    EXPECT_EQ(h->world.owni, 0);
    EXPECT_EQ(h->world.pickups[3].active, 0);
    EXPECT_EQ(h->world.recordtime, 1);
}

// The game-wide values of stand.ini, each set apart from its start value: the file names each
// under its key, and a save loaded and saved again writes the same file, value for value.
TEST_F(SaveFolders, StandIniKeepsEveryGameWideValue) {
    struct Field {
        const char* key;
        void (*set)(Game&);
        const char* text;  // as written
    };
    const Field fields[] = {
        {"kampagne", [](Game& g) { g.persist.kampagne = "velmora"; }, "velmora"},
        {"mission", [](Game& g) { g.persist.mission = "velmora3"; }, "velmora3"},
        {"skriptbefehl", [](Game& g) { g.missions.scriptcmd = 12; }, "12"},
        {"skriptlaeuft", [](Game& g) { g.world.scriptrun = kTrue; }, "-1"},
        {"warten", [](Game& g) { g.missions.waitticks = 7; }, "7"},
        {"taste", [](Game& g) { g.missions.untilkeycode = 38; }, "38"},
        {"zoomziel", [](Game& g) { g.missions.zoomtarget = 2; }, "2"},
        {"vorlage", [](Game& g) { g.missions.templatesel = 3; }, "3"},
        {"torpfad", [](Game& g) { g.missions.gatepath = "\\objs\\velmora2\\"; }, "\\objs\\velmora2\\"},
        {"film", [](Game& g) { g.missions.moviemode = true; }, "1"},
        {"sektor", [](Game& g) { g.missions.sector = "\\objs\\velmora\\"; }, "\\objs\\velmora\\"},
        {"ziel", [](Game& g) { g.missions.objective = "Zerstoere das Tor"; }, "Zerstoere das Tor"},
        {"zielmarke", [](Game& g) { g.missions.objectivemark = kMarkGate; }, "-2"},
        {"schwierigkeit", [](Game& g) { g.world.difficulty = 2; }, "schwer"},
        {"punkte", [](Game& g) { g.world.shipstats[3].score = 4321; }, "4321"},
        {"missionspunkte", [](Game& g) { g.persist.missionscore = 1200; }, "1200"},
        {"warteschlange", [](Game& g) { g.world.armadaqueue = "3a1"; }, "3a1"},
        {"ankunft", [](Game& g) { g.world.arrivaltick = 4; }, "4"},
        {"eingesetzt", [](Game& g) { g.world.insertedslot = 7; }, "7"},
        {"freunde", [](Game& g) { g.world.friendcount = 2; }, "2"},
        {"spieler", [](Game& g) { g.world.owni = 3; }, "3"},
        {"kamera", [](Game& g) { g.world.focusship = 5; }, "5"},
        {"schiffe", [](Game& g) { g.world.shipmax = 15; }, "15"},
        {"auswahl", [](Game& g) { g.world.sel = 6; }, "6"},
        {"autopilot", [](Game& g) { g.world.autopilot = kTrue; }, "-1"},
        {"tor", [](Game& g) { g.world.gateopen = kTrue; }, "-1"},
        {"zufall", [](Game& g) { g.rnd.state = 0x123456; }, "1193046"},
        {"schonzeit", [](Game& g) { g.world.takeoverguard = 7; }, "7"},
        {"blende", [](Game& g) { g.render.screen.fadephase = 3; }, "3"},
        {"blendart", [](Game& g) { g.render.screen.fademode = "text"; }, "text"},
        {"blenddatei", [](Game& g) { g.render.screen.fadefile = "\\story\\a.txt"; }, "\\story\\a.txt"},
    };
    fillWorld(g->world, 1);
    for (const Field& f : fields) f.set(*g);
    savegame(*g, "spiel");
    const std::string first = root.read(fs::path("saves") / "spiel" / "stand.ini");
    const auto written = parseIni(first);
    for (const Field& f : fields) {
        auto it = written.find(f.key);
        ASSERT_NE(it, written.end()) << f.key << " is not in stand.ini";
        EXPECT_EQ(it->second, f.text) << f.key;
    }

    auto h = fresh();
    loadgame(*h, "spiel");
    EXPECT_EQ(h->persist.cursave, "spiel");
    EXPECT_EQ(int64_t(h->world.gateopen), kTrue) << "the star gate stays open";
    savegame(*h, "wieder");
    const std::string again = root.read(fs::path("saves") / "wieder" / "stand.ini");
    const auto rewritten = parseIni(again);
    EXPECT_EQ(rewritten.size(), written.size());
    for (const auto& [key, value] : written) {
        if (key == "zeit") continue;  // the time of the save
        auto it = rewritten.find(key);
        ASSERT_NE(it, rewritten.end()) << key << " is lost by loading";
        EXPECT_EQ(it->second, value) << key;
    }
    // The same file, line for line, but for the time of the save.
    auto withoutTime = [](std::string t) {
        const size_t at = t.find("zeit=");
        if (at != std::string::npos) t.erase(at, t.find('\n', at) - at);
        return t;
    };
    EXPECT_EQ(withoutTime(again), withoutTime(first));
}

// Each row of the table of game-wide values changes the world hash exactly when the table says
// it is part of the world, and is read back from a save as it was written.
TEST_F(SaveFolders, StandFieldsAreHashedAndKeptAsTheTableSays) {
    for (const StandField& row : standFields()) {
        if (!row.field) continue;
        SCOPED_TRACE(row.key);
        auto a = fresh();
        a->world.shipmax = 9;
        const uint64_t before = worldhash(*a);
        const FieldRef f = row.field(*a);
        switch (row.kind) {
            case StandKind::Text: f.setText(f.text() + "\\objs\\x\\"); break;
            case StandKind::Flag: f.setNumber(f.number() == 0); break;
            case StandKind::Difficulty: f.setNumber(f.number() == 2 ? 0 : 2); break;
            case StandKind::Slot: f.setNumber(f.number() == 3 ? 4 : 3); break;
            case StandKind::Random: f.setNumber(f.number() ^ 0x2345); break;
            default: f.setNumber(f.number() == 7 ? 8 : 7); break;
        }
        const int64_t number = f.number();
        const std::string text = f.text();
        EXPECT_EQ(worldhash(*a) != before, row.hashed);
        if (!row.restored) continue;
        savegame(*a, "zeile");
        auto b = fresh();
        loadgame(*b, "zeile");
        EXPECT_EQ(row.field(*b).number(), number);
        EXPECT_EQ(row.field(*b).text(), text);
    }
}

// A game saved with shipmax 15 and loaded while shipmax is 5 reads only slots 0..5, when it is
// a save of older make without "stand.ini" (which names its own ship count).
TEST_F(SaveFolders, LoadReadsOnlyTheShipsInUse) {
    fillWorld(g->world, 2);
    savegame(*g, "spiel");
    fs::remove(root / "saves" / "spiel" / "stand.ini");
    auto h = fresh();
    h->world.shipmax = 5;
    h->world.ships[9].x = 4242;
    loadgame(*h, "spiel");
    EXPECT_EQ(h->world.ships[5].x, g->world.ships[5].x);
    EXPECT_EQ(h->world.ships[9].x, 4242);
}

// Saving twice under one name leaves only the files of the second save.
TEST_F(SaveFolders, SecondSaveReplacesTheFirst) {
    fillWorld(g->world, 3);
    savegame(*g, "spiel");
    std::ofstream(root / "saves" / "spiel" / "extra.txt") << "x";
    fillWorld(g->world, 4);
    savegame(*g, "spiel");
    EXPECT_FALSE(fs::exists(root / "saves" / "spiel" / "extra.txt"));
    auto h = fresh();
    h->world.shipmax = 15;
    loadgame(*h, "spiel");
    expectSameTables(g->world, h->world, 16);
    // nothing is left beside the save
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(root / "saves")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"spiel"});
}

// A save that fails part-way (here: the disk takes no file larger than 10000 bytes, so the
// shots cannot be written) leaves the previous save as it was.
TEST_F(SaveFolders, InterruptedSaveKeepsThePreviousSave) {
    fillWorld(g->world, 5);
    savegame(*g, "spiel");
    const fs::path dir = root / "saves" / "spiel";
    std::vector<std::vector<char>> before;
    for (const char* f : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat", "lsg.bmp"}) before.push_back(bytes(dir / f));

    fillWorld(g->world, 6);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{10000, 10000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        savegame(*g, "spiel");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    size_t k = 0;
    for (const char* f : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat", "lsg.bmp"})
        EXPECT_EQ(bytes(dir / f), before[k++]) << f;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(root / "saves")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"spiel"});
}

// A folder that does not exist: the message names the missing path, the tables stay.
TEST_F(SaveFolders, MissingFolderKeepsTheTables) {
    g->world.ships[2].x = 99;
    loadgame(*g, "gibtsnicht");
    EXPECT_EQ(g->world.ships[2].x, 99);
    EXPECT_FALSE(fs::exists(root / "saves" / "gibtsnicht"));
}

// Names cannot leave the save folder.
TEST_F(SaveFolders, NamesStayInsideTheSaveFolder) {
    fillWorld(g->world, 7);
    for (const char* bad : {"..", "../x", "..\\x", "a/b", ""}) savegame(*g, bad);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lsg.bmp", "saves"}));
    EXPECT_TRUE(fs::is_empty(root / "saves"));
}

}  // namespace
