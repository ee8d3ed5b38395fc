// Every way into a game lays the world out alike: for each start (the command line's new game and
// loads, the menu's Neues Spiel, Fortsetzen and Nochmal, the Mehrspieler pages' games) the
// recorded game replays to the same world, a game saved and loaded goes on as the unbroken one,
// and two machines of a game for several started that way stay identical.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "net/packet.h"
#include "persist/persist.h"
#include "render/draw.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"
#include "flight_fixture.h"
#include "temp_folder.h"

namespace korvat {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr int kKi = 8;  // the opponents' thinking runs per tick of these games

// A program started headless over the program folder `root`, its main menu over the
// demonstration.
std::unique_ptr<Game> boot(const fs::path& root) {
    auto g = std::make_unique<Game>();
    std::string error;
    if (!testing::bootHeadless(*g, root, error)) ADD_FAILURE() << error;
    installSideDoors(*g);
    g->shell.kipertick = kKi;
    return g;
}

// n ticks as the main loop runs them: the opponents think, then the tick.
void ticks(Game& g, long n) {
    for (long t = 0; t < n && !g.shell.quit; ++t) {
        for (int k = 0; k < kKi; ++k) Ki(g);
        runTick(g);
    }
}

// The demonstration runs behind the menu for a while first, as it does before a player clicks.
void menuFor(Game& g, long n) {
    g.world.mo = kModeMenu;
    ticks(g, n);
}

// A recording written as a file's bytes and read back.
Replay throughFile(const Replay& rec) {
    Replay r;
    std::string error;
    EXPECT_EQ(decodeReplay(encodeReplay(rec), r, error), ReplayRead::Ok) << error;
    return r;
}

GameStart startOf(const std::string& save, long seed = -1) {
    GameStart s;
    s.save = save;
    s.seed = seed;
    s.autopilot = true;
    return s;
}

// One way into a game.
struct StartPath {
    const char* name;
    std::function<void(Game&)> start;  // brings a started program into its game
    std::string netsave;               // the save a game for several starts from this way ("": none)
    int netmode = 0;                   // 0 together, 1 team against team
};

class Starts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data = std::make_unique<TempFolder>(TempFolder::GeneratedData);
        // A game saved in the middle of the campaign's first mission.
        auto g = boot(data->path());
        ASSERT_TRUE(beginGame(*g, startOf(firstMission(*g), 11)));
        ticks(*g, 150);
        savegame(*g, "mitte");
        ASSERT_TRUE(fs::is_regular_file(data->path() / "saves" / "mitte" / "stand.ini"));
    }
    static void TearDownTestSuite() { data.reset(); }
    static std::unique_ptr<TempFolder> data;

    static std::vector<StartPath> paths() {
        return {
            {"--new-game", [](Game& g) { beginGame(g, startOf(firstMission(g), 5)); }, "velmora"},
            {"--load mission", [](Game& g) { beginGame(g, startOf("velmora5")); }, "velmora5"},
            {"--load saved game", [](Game& g) { beginGame(g, startOf("mitte")); }, "mitte"},
            {"Neues Spiel",
             [](Game& g) {
                 menuFor(g, 120);
                 g.world.autopilot = kTrue;
                 g.ui.menuaction = kActFirstMission + 1;
                 markReached(g, "velmora", 2);
                 dispatchAction(g);
                 ticks(g, 1);
             },
             ""},
            {"Fortsetzen",
             [](Game& g) {
                 menuFor(g, 90);
                 g.ui.menuaction = kActContinue;
                 dispatchAction(g);
                 ticks(g, 1);
             },
             ""},
            {"Nochmal",
             [](Game& g) {
                 beginGame(g, startOf("velmora2"));
                 g.persist.missionscore = 1234;
                 ticks(g, 60);
                 g.ui.menuaction = kActRetry;
                 dispatchAction(g);
                 ticks(g, 1);
             },
             ""},
            {"Mehrspieler Gefecht", nullptr, "gefecht", 1},
        };
    }
};
std::unique_ptr<TempFolder> Starts::data;

TEST_F(Starts, EveryStartReplaysSavesAndPlaysTogetherAlike) {
    const long t1 = 100, t2 = 200;
    const std::vector<StartPath> all = paths();
    for (size_t i = 0; i < all.size(); ++i) {
        const StartPath& p = all[i];
        SCOPED_TRACE(p.name);
        if (p.start) {
            auto a = boot(data->path());
            p.start(*a);
            ASSERT_EQ(a->world.mo, kModeGame);
            ASSERT_TRUE(a->replay.recording) << "the game is recorded from its start";
            const std::string save = "naht" + std::to_string(i);
            ticks(*a, t1);
            savegame(*a, save);
            ticks(*a, t2 - t1);
            const uint64_t whole = worldhash(*a);
            // (a) Its recording plays back to the end and reaches the same world.
            auto b = boot(data->path());
            Replay r = throughFile(a->replay.rec);
            const size_t n = r.frames.size();
            ASSERT_GE(n, size_t(t2));
            beginReplay(*b, std::move(r));
            ticks(*b, long(n));
            EXPECT_EQ(b->replay.mismatch, 0) << "the replay differs after tick " << b->replay.mismatch;
            EXPECT_EQ(b->replay.next, n);
            EXPECT_EQ(worldhash(*b), whole) << "replayed";
            // (b) Saved at t1 and loaded, it goes on as the unbroken game.
            auto c = boot(data->path());
            menuFor(*c, 30);
            ASSERT_TRUE(beginGame(*c, startOf(save)));
            ticks(*c, t2 - t1);
            EXPECT_EQ(worldhash(*c), whole) << "saved at tick " << t1 << " and loaded";
        }
        // (c) Two machines of a game for several started this way: one ran the demonstration
        // behind its menu, the other has just started.
        if (!p.netsave.empty()) {
            auto host = boot(data->path()), client = boot(data->path());
            menuFor(*host, 150);
            const NetStart start = makeNetStart(*host, p.netsave, kKi, 2, p.netmode);
            std::string error;
            ASSERT_TRUE(beginNetGame(*host, start, 0, error)) << error;
            ASSERT_TRUE(beginNetGame(*client, start, 1, error)) << error;
            const bool computer[kPlayerSlots] = {false, false, true, true};
            long differs = 0;
            for (long t = 1; t <= t2 && differs == 0; ++t) {
                InputFrame f[kPlayerSlots];
                f[0].set(kInAccel, t % 40 < 25);
                f[0].set(kInFire, t % 7 == 0);
                f[1].set(kInLeft, t % 30 < 5);
                f[1].set(kInFire, t % 5 == 0);
                for (Game* g : {host.get(), client.get()}) {
                    for (int k = 0; k < kKi; ++k) Ki(*g);
                    runPlayersTick(*g, f, computer);
                    recordPlayersTick(*g, f, computer);
                }
                if (worldhash(*host) != worldhash(*client)) differs = t;
            }
            EXPECT_EQ(differs, 0) << "the two machines differ after tick " << differs;
            // The second player's machine recorded the game: its replay plays alone.
            auto alone = boot(data->path());
            Replay r = throughFile(client->replay.rec);
            ASSERT_EQ(r.frames.size(), size_t(t2));
            beginReplay(*alone, std::move(r));
            ticks(*alone, t2);
            EXPECT_EQ(alone->replay.mismatch, 0) << "the replay differs after tick " << alone->replay.mismatch;
            EXPECT_EQ(worldhash(*alone), worldhash(*client)) << "replayed alone";
        }
    }
}

// A machine joining a running game for several is sent the world as it stands after a tick (the
// save's files and the seats, from memory) and lands on the same world: it runs on with the
// others tick for tick, in the campaign's mission and in the battle team against team.
TEST_F(Starts, AMachineJoiningARunningGameRunsOnWithTheSameWorld) {
    const long joinAt = 150, after = 150;
    for (const auto& [save, mode] : {std::pair<const char*, int>{"velmora", 0}, {"gefecht", 1}}) {
        SCOPED_TRACE(save);
        auto host = boot(data->path()), client = boot(data->path()), late = boot(data->path());
        menuFor(*host, 40);
        // The host's own ship on autopilot, as in the command line's games.
        host->world.autopilot = kTrue;
        const NetStart start = makeNetStart(*host, save, kKi, 2, mode);
        std::string error;
        ASSERT_TRUE(beginNetGame(*host, start, 0, error)) << error;
        ASSERT_TRUE(beginNetGame(*client, start, 1, error)) << error;
        menuFor(*late, 90);
        // The second player left before the join: the computer flies its ship until the one
        // joining takes it over.
        const long left = 60;
        auto frames = [](long t, InputFrame f[kPlayerSlots]) {
            f[0].set(kInAccel, t % 40 < 25);
            f[0].set(kInFire, t % 7 == 0);
            f[1].set(kInLeft, t % 30 < 5);
            f[1].set(kInAccel, t % 50 < 20);
            f[1].set(kInFire, t % 5 == 0);
        };
        auto tick = [&](Game& g, long t) {
            InputFrame f[kPlayerSlots];
            frames(t, f);
            const bool computer[kPlayerSlots] = {false, t > left && t <= joinAt + 5, true, true};
            if (computer[1]) f[1] = InputFrame{};
            for (int k = 0; k < kKi; ++k) Ki(g);
            runPlayersTick(g, f, computer);
        };
        for (long t = 1; t <= joinAt; ++t)
            for (Game* g : {host.get(), client.get()}) tick(*g, t);
        const std::string world = encodeNetWorld(*host);
        ASSERT_LE(world.size(), net::kMaxWorldBytes);
        ASSERT_TRUE(joinNetGame(*late, start, 1, world, error)) << error;
        EXPECT_EQ(worldhash(*late), worldhash(*host)) << "as sent";
        EXPECT_EQ(worldTableHashes(*late), worldTableHashes(*host));
        EXPECT_EQ(late->shell.view.slot, 1);
        EXPECT_FALSE(late->replay.recording);
        long differs = 0;
        for (long t = joinAt + 1; t <= joinAt + after && differs == 0; ++t) {
            for (Game* g : {host.get(), client.get(), late.get()}) tick(*g, t);
            if (worldhash(*late) != worldhash(*host) || worldhash(*client) != worldhash(*host)) differs = t;
        }
        EXPECT_EQ(differs, 0) << "the joined machine differs after tick " << differs;
    }
}

// A world sent that is no world of this game is refused with a message, and nothing of it is
// loaded: not a file that is none of a save's, not a size beyond what came, not seats out of
// range. A world whose files are damaged loads as any damaged save does, without a crash.
TEST_F(Starts, AWorldSentThatDoesNotAddUpIsRefused) {
    auto host = boot(data->path());
    const NetStart start = makeNetStart(*host, "velmora", kKi, 2, 0);
    std::string error;
    ASSERT_TRUE(beginNetGame(*host, start, 0, error)) << error;
    const std::string world = encodeNetWorld(*host);
    SaveFiles files;
    std::string seats;
    ASSERT_TRUE(decodeNetWorld(world, files, seats, error)) << error;
    ASSERT_TRUE(saveFile(files, "stand.ini"));
    auto replace = [&](std::string from, std::string to) {
        std::string w = world;
        const size_t at = w.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) w.replace(at, from.size(), to);
        return w;
    };
    const std::string seatsHead = "plaetze " + std::to_string(seats.size()) + "\n";
    auto withSeats = [&](const std::string& from, const std::string& to) {
        std::string s = seats;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return world.substr(0, world.find(seatsHead)) + "plaetze " + std::to_string(s.size()) + "\n" + s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case refused[] = {
        {"empty", ""},
        {"another head", replace("korvat-welt 1", "korvat-welt 2")},
        {"cut short", world.substr(0, world.size() - 10)},
        {"a file of no save", replace("ships.dat ", "../x.dat ")},
        {"a name with a folder", replace("ships.dat ", "a/ships.dat ")},
        {"a file twice", world + "stand.ini 0\n"},
        {"a size beyond the rest", replace(seatsHead, "plaetze 99999\n")},
        {"a size that is no number", replace(seatsHead, "plaetze -1\n")},
        {"no seats", world.substr(0, world.find(seatsHead))},
        {"players out of range", withSeats("spieler=2", "spieler=9")},
        {"a seat's ship beyond the table", withSeats("platz1=", "platz1=99999,")},
        {"a seat missing", withSeats("platz3=", "platz2=")},
        {"a seat's value no number", withSeats("platz0=", "platz0=x")},
    };
    for (const Case& c : refused) {
        auto late = boot(data->path());
        error.clear();
        EXPECT_FALSE(joinNetGame(*late, start, 1, c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Damaged files: a world that loads as well as it can, or is refused; never a crash.
    for (const char* file : {"stand.dat", "stand.ini", "ships.dat"}) {
        std::string w = "korvat-welt 1\n";
        for (const ReplayFileEntry& f : files) {
            std::string bytes = f.bytes;
            if (f.name == file)
                for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x5a);
            w += f.name + " " + std::to_string(bytes.size()) + "\n" + bytes;
        }
        w += seatsHead + seats;
        auto late = boot(data->path());
        joinNetGame(*late, start, 1, w, error);
        ticks(*late, 5);
    }
}

// The worlds after 3000 ticks of the demonstration, three campaign missions with and without the
// computer flying the player's ship, and the free battle, by a check sum of what a save keeps of
// them. A change of the game's rules changes some of these; the commit that does so names the
// rule and puts the new sums here (the failure prints them).
TEST(GoldenWorlds, TheWorldsAfter3000TicksAreTheKnownOnes) {
    struct Case {
        const char* save;  // "" the demonstration behind the menu
        bool autopilot;
        const char* sum;
    };
    const Case cases[] = {
        {"", false, "e9a62737b3cc4822"},
        {"velmora", false, "41730a0a52e2aced"},
        {"velmora", true, "081e03f662687493"},
        {"velmora5", false, "472ab0d8907aa635"},
        {"velmora5", true, "10f219be9b8885fa"},
        {"velmora8", false, "df681ad0a972f6c9"},
        {"velmora8", true, "8eab0b11c8fec637"},
        {"gefecht", false, "642100116948969a"},
    };
    TempFolder data{TempFolder::GeneratedData};
    for (const Case& c : cases) {
        auto g = std::make_unique<Game>();
        std::string error;
        ASSERT_TRUE(testing::bootHeadless(*g, data.path(), error, c.autopilot)) << error;
        installSideDoors(*g);
        setPainting(*g, false);
        if (*c.save) {
            GameStart s;
            s.save = c.save;
            s.autopilot = c.autopilot;
            ASSERT_TRUE(beginGame(*g, s));
        }
        // As the command line runs them: 42 thinking runs of the opponents a tick.
        for (int t = 0; t < 3000; ++t) {
            for (int k = 0; k < g->shell.kipertick; ++k) Ki(*g);
            runTick(*g);
        }
        savegame(*g, "gold");
        uint64_t h = 0xCBF29CE484222325ull;
        for (const char* f : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat", "stand.dat", "stand.ini"}) {
            std::string bytes = data.read(fs::path("saves") / "gold" / f);
            // (The time of the save is not the world's.)
            if (const size_t at = bytes.find("zeit="); at != std::string::npos)
                bytes.erase(at, bytes.find('\n', at) - at);
            for (unsigned char ch : bytes) h = (h ^ ch) * 0x100000001B3ull;
        }
        char sum[20];
        std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(h));
        EXPECT_STREQ(sum, c.sum) << (*c.save ? c.save : "demonstration") << (c.autopilot ? " --autopilot" : "");
    }
}

}  // namespace
}  // namespace korvat
