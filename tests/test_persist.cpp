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
#include "persist/persist.h"
#include "temp_folder.h"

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
