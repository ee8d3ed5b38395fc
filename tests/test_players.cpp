// Games for several players: each player flies a ship of the own team through its own input
// frames, computer control takes over a player who left, and every machine of the game computes
// the same world whichever player sits at it and whatever its own view shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/ai.h"
#include "combat/combat.h"
#include "control/control.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "world/world.h"
#include "flight_fixture.h"
#include "temp_folder.h"

namespace korvat {
namespace {

using testing::TempFolder;

// The frames of tick t for every slot: flight, fire and aim that change now and then, different
// for every slot.
void framesOf(long t, InputFrame (&f)[kPlayerSlots]) {
    for (int k = 0; k < kPlayerSlots; ++k) {
        const uint32_t h = uint32_t((t / 9 + 1) * 2654435761u) ^ uint32_t(k * 40503u);
        InputFrame& x = f[k];
        x = InputFrame{};
        x.set(kInAccel, (h & 3) != 0);
        x.set(kInLeft, (h & 12) == 4);
        x.set(kInRight, (h & 12) == 8);
        x.set(kInFire, (h & 0x30) != 0);
        x.set(kInPhaser, (h & 0x1C0) == 0x40);
        x.set(kInNextTarget, t % 97 == 0);
        x.set(kInAimSet, (h & 0x600) == 0x200);
        x.aim = x.has(kInAimSet) ? uint8_t(h % 61) : 0;
        x.sel = uint8_t(1 + (t / 150 + k) % 6);
    }
}

// Two machines of a game for two play `ticks` ticks of the same frames (slots 2 and 3 flown by
// the computer); the first tick after which their worlds differ, 0 when none.
long firstDifference(Game& a, Game& b, long ticks) {
    const bool computer[kPlayerSlots] = {false, false, true, true};
    for (long t = 1; t <= ticks; ++t) {
        InputFrame f[kPlayerSlots];
        framesOf(t, f);
        for (Game* g : {&a, &b}) {
            for (int k = 0; k < 8; ++k) Ki(*g);
            runPlayersTick(*g, f, computer);
        }
        if (worldhash(a) != worldhash(b)) return t;
    }
    return 0;
}

// One machine of a game for three: the campaign's first mission, its local player in `slot`.
struct Machine {
    TempFolder folder{TempFolder::GeneratedData};
    std::unique_ptr<Game> g = std::make_unique<Game>();
    bool start(int slot, std::string& error) {
        if (!testing::startHeadless(*g, folder.path(), "velmora", error)) return false;
        seatplayers(*g, 3);
        g->shell.view.slot = slot;
        return true;
    }
    // The opponents' thinking runs between ticks, then the tick with its frames.
    void tick(const InputFrame (&f)[kPlayerSlots], const bool (&computer)[kPlayerSlots]) {
        for (int k = 0; k < 8; ++k) Ki(*g);
        runPlayersTick(*g, f, computer);
    }
};

TEST(Players, EveryMachineComputesTheSameWorldWhateverItsOwnViewShows) {
    Machine host, client, gone;
    std::string error;
    ASSERT_TRUE(host.start(0, error)) << error;
    ASSERT_TRUE(client.start(2, error)) << error;
    ASSERT_TRUE(gone.start(0, error)) << error;
    const World& w = host.g->world;
    ASSERT_EQ(w.players, 3);
    for (int k = 1; k < 3; ++k) {
        const int64_t s = w.playership[size_t(k)];
        ASSERT_GE(s, 0) << "player " << k << " has a ship of the team";
        EXPECT_NE(s, int64_t(w.owni));
        EXPECT_EQ(w.ships[size_t(s)].team, w.ships[size_t(int64_t(w.owni))].team);
    }
    EXPECT_NE(w.playership[1], w.playership[2]);
    // The client's own view: another screen size and detail, smooth motion between the ticks,
    // and devices of its own that must not reach the world.
    Game& c = *client.g;
    c.shell.view.width = 800;
    c.shell.view.height = 600;
    c.shell.view.detail = 3;
    bool computer[kPlayerSlots] = {};
    bool left[kPlayerSlots] = {false, false, true, false};
    const int64_t clientShip = w.playership[2];
    int64_t apart = 0;
    for (long t = 1; t <= 600; ++t) {
        InputFrame f[kPlayerSlots];
        framesOf(t, f);
        host.tick(f, computer);
        keepWorldBefore(c);
        if (t % 5 == 0) {
            PlatformEvent e;
            e.type = PlatformEvent::KeyDown;
            e.key = t % 10 == 0 ? kVkRight : kVkControl;
            handleEvent(c, e);
        }
        client.tick(f, computer);
        drawBetween(c, 0.5);
        // The third machine's player 2 has left from tick 100 on: the computer flies its ship.
        gone.tick(f, t >= 100 ? left : computer);
        const World& cw = c.world;
        apart = std::max<int64_t>(apart, std::llabs(int64_t(cw.ships[size_t(clientShip)].x) -
                                                    int64_t(cw.ships[size_t(int64_t(cw.owni))].x)));
    }
    EXPECT_EQ(worldhash(*host.g), worldhash(c));
    EXPECT_NE(worldhash(*host.g), worldhash(*gone.g)) << "a ship the computer flies flies otherwise";
    EXPECT_GT(apart, 300) << "the players' ships went their own ways";
    // The own view looked at the own ship, the rules view stayed with slot 0's.
    EXPECT_EQ(c.world.focusship, host.g->world.focusship);
    EXPECT_LT(std::llabs(c.shell.view.camx + 400 - int64_t(c.world.ships[size_t(clientShip)].x)), 400);
    savegame(*host.g, "a");
    savegame(c, "b");
    for (const char* file : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat"}) {
        const std::string a = host.folder.read(std::string("saves/a/") + file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == client.folder.read(std::string("saves/b/") + file)) << file << " differs";
    }
}

// Who flies which ship: the seats, a lost ship replaced by a free one of the team, a ship of
// another player never taken by the own player nor by an arriving fleet.
TEST(Players, LostShipsAreReplacedByFreeShipsOfTheTeam) {
    TempFolder root;
    auto g = std::make_unique<Game>();
    testing::layOutFlight(*g, root.path(), 6);
    World& w = g->world;
    w.ships[3].team = 2;  // an enemy between the friends
    seatplayers(*g, 3);
    EXPECT_EQ(w.playership[0], 0);
    EXPECT_EQ(w.playership[1], 1);
    EXPECT_EQ(w.playership[2], 2);
    EXPECT_TRUE(computerFlies(w, 4));
    EXPECT_FALSE(computerFlies(w, 1));
    // Player 1 loses its ship: the next free ship of the team, not the enemy's, not player 2's.
    w.ships[1].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(w.playership[1], 4);
    // The own player loses its ship: the first free one, never another player's.
    w.ships[0].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(int64_t(w.owni), 5);
    EXPECT_EQ(w.mo, kModeGame);
    // Player 2 leaves: the computer flies its ship, which the own player may take when lost.
    w.playerai[2] = true;
    EXPECT_TRUE(computerFlies(w, 2));
    w.ships[5].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(int64_t(w.owni), 2);
    EXPECT_EQ(w.playership[2], -1);
    // Player 1 loses its ship again: the last free one; then none is left and it waits.
    w.ships[4].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(w.playership[1], 6);
    w.ships[6].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(w.playership[1], -1);
    EXPECT_EQ(w.mo, kModeGame) << "the own player still flies";
    // A friend arrives: the waiting player takes it.
    w.ships[6].active = kTrue;
    shipsnrup(*g);
    EXPECT_EQ(w.playership[1], 6);
    // The own ship lost with only another player's left: the own player watches, nothing fails.
    w.ships[2].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(w.mo, kModeGame);
    EXPECT_EQ(int64_t(w.owni), 2);
    EXPECT_EQ(w.playership[1], 6);
    // And when that one is lost too, the mission has failed.
    w.ships[6].active = kFalse;
    shipsnrup(*g);
    EXPECT_EQ(w.mo, kModeFailed);
}

// The start record: read back as written; what is no record of this game, or holds a value out of
// range, is refused with a message.
TEST(Players, TheStartRecordReadsBackAndABadOneIsRefused) {
    NetStart s;
    s.version = versionLine(" ");
    s.save = "velmora";
    s.sum = 0xFEDCBA9876543210ull;
    s.rnd = 0xABCDEF;
    s.kiPerTick = 17;
    s.swidth = 1280;
    s.sheight = 720;
    s.viewwidth = 1000;
    s.viewheight = 700;
    s.detail = 4;
    s.difficulty = 2;
    s.players = 3;
    s.mode = 1;
    s.autopilot = true;
    const std::string bytes = encodeNetStart(s);
    EXPECT_LT(bytes.size(), 1000u);
    NetStart back;
    std::string error;
    ASSERT_TRUE(decodeNetStart(bytes, back, error)) << error;
    EXPECT_EQ(encodeNetStart(back), bytes);
    struct Case {
        const char* what;
        std::string from, to;
    } cases[] = {{"another game", "korvat-mehrspieler 1", "korvat-mehrspieler 2"},
                 {"a save outside its folder", "spielstand=velmora", "spielstand=../velmora"},
                 {"five players", "spieler=3", "spieler=5"},
                 {"one player", "spieler=3", "spieler=1"},
                 {"a screen too small", "bild=1280x720", "bild=12x720"},
                 {"detail 11", "detail=4", "detail=11"},
                 {"a random state too large", "zufall=11259375", "zufall=99999999"},
                 {"a broken number", "ki=17", "ki=1x7"},
                 {"a missing value", "art=team\n", ""},
                 {"no record at all", bytes, std::string(5000, 'x')}};
    for (const Case& c : cases) {
        std::string bad = bytes;
        const std::string& from = c.from;
        const size_t at = bad.find(from);
        ASSERT_NE(at, std::string::npos) << c.what;
        bad.replace(at, from.size(), c.to);
        NetStart out;
        std::string why;
        EXPECT_FALSE(decodeNetStart(bad, out, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A machine whose save differs from the host's does not start.
    TempFolder root{TempFolder::GeneratedData};
    auto g = std::make_unique<Game>();
    ASSERT_TRUE(testing::startHeadless(*g, root.path(), "movie", error)) << error;
    NetStart mine = makeNetStart(*g, "velmora", 42, 2, 0);
    EXPECT_NE(mine.sum, 0u);
    EXPECT_TRUE(beginNetGame(*g, mine, 1, error)) << error;
    EXPECT_EQ(g->persist.cursave, "velmora");
    EXPECT_EQ(g->shell.view.slot, 1);
    mine.sum ^= 1;
    EXPECT_FALSE(beginNetGame(*g, mine, 1, error));
    EXPECT_NE(error.find("velmora"), std::string::npos) << error;
    mine.sum ^= 1;
    mine.version = "Korvat 9.99";
    EXPECT_FALSE(beginNetGame(*g, mine, 1, error));
}

// The first player's machine ran the demonstration behind its menu for a while, the other one
// has just started: laid out from the same start record, both play the same game.
TEST(Players, AMachineWhoseMenuRanTheDemonstrationPlaysTheSameGame) {
    TempFolder a{TempFolder::GeneratedData}, b{TempFolder::GeneratedData};
    auto host = std::make_unique<Game>(), fresh = std::make_unique<Game>();
    std::string error;
    ASSERT_TRUE(testing::startHeadless(*host, a.path(), "movie", error)) << error;
    ASSERT_TRUE(testing::startHeadless(*fresh, b.path(), "movie", error)) << error;
    host->world.mo = kModeMenu;
    fresh->world.mo = kModeMenu;
    for (int t = 0; t < 400; ++t) {
        for (int k = 0; k < 8; ++k) Ki(*host);
        runTick(*host);
    }
    const NetStart start = makeNetStart(*host, "velmora", 8, 2, 0);
    ASSERT_TRUE(beginNetGame(*host, start, 0, error)) << error;
    ASSERT_TRUE(beginNetGame(*fresh, start, 1, error)) << error;
    const long differs = firstDifference(*host, *fresh, 300);
    EXPECT_EQ(differs, 0) << "the worlds differ after tick " << differs;
}

// The fire key held while packs are dropped must be pressed again for the next ones: on each
// machine the key of its own player, whose ship is the one dropping them.
TEST(Players, DroppedPacksReleaseTheFireKeyOfThePlayerWhoseShipDroppedThem) {
    TempFolder root{TempFolder::GeneratedData};
    auto g = std::make_unique<Game>();
    std::string error;
    ASSERT_TRUE(testing::startHeadless(*g, root.path(), "velmora", error)) << error;
    seatplayers(*g, 2);
    World& w = g->world;
    const int other = int(w.playership[1]);
    ASSERT_GE(other, 0);
    struct Case {
        int viewslot;  // the player at this machine
        int dropper;   // the ship dropping packs
        bool released;
    };
    for (const Case c : {Case{0, int(w.owni), true}, Case{0, other, false}, Case{1, other, true},
                         Case{1, int(w.owni), false}}) {
        g->shell.view.slot = c.viewslot;
        objrec& s = w.ships[size_t(c.dropper)];
        ctlrec& ctl = w.shipctl[size_t(c.dropper)];
        s.detpacks = 3;
        ctl.special = 2;
        ctl.specialfire = kTrue;
        g->input.keystate[kVkControl] = 1;
        weapons(*g, c.dropper);
        EXPECT_EQ(g->input.keystate[kVkControl] == 0, c.released)
            << "player " << c.viewslot << ", ship " << c.dropper;
    }
}

// Team against team: the second player flies a ship of the sector's other team, the two
// machines compute the same battle, and it ends when either team has no ship left. A sector
// without a second team is refused with a message.
TEST(Players, InATeamBattleTheSecondPlayerFliesForTheOtherTeam) {
    TempFolder a{TempFolder::GeneratedData}, b{TempFolder::GeneratedData};
    auto host = std::make_unique<Game>(), client = std::make_unique<Game>();
    std::string error;
    ASSERT_TRUE(testing::startHeadless(*host, a.path(), "gefecht", error)) << error;
    ASSERT_TRUE(testing::startHeadless(*client, b.path(), "gefecht", error)) << error;
    const NetStart start = makeNetStart(*host, "gefecht", 8, 2, 1);
    ASSERT_TRUE(beginNetGame(*host, start, 0, error)) << error;
    ASSERT_TRUE(beginNetGame(*client, start, 1, error)) << error;
    const World& w = host->world;
    const int64_t own = int64_t(w.owni), second = w.playership[1];
    ASSERT_GE(second, 0);
    EXPECT_NE(w.playerteam[1], w.playerteam[0]);
    EXPECT_EQ(w.ships[size_t(second)].team, w.playerteam[1]);
    EXPECT_NE(w.ships[size_t(second)].team, w.ships[size_t(own)].team);
    const long differs = firstDifference(*host, *client, 200);
    EXPECT_EQ(differs, 0) << "the worlds differ after tick " << differs;
    // The battle is over, on both machines alike, when either team has no ship left; the other
    // flies on.
    for (int beaten : {0, 1}) {
        for (Game* g : {host.get(), client.get()}) {
            ASSERT_TRUE(beginNetGame(*g, start, g == host.get() ? 0 : 1, error)) << error;
            for (objrec& s : g->world.ships)
                if (s.team == g->world.playerteam[size_t(beaten)]) s.active = kFalse;
        }
        EXPECT_EQ(firstDifference(*host, *client, 2), 0);
        EXPECT_EQ(w.mo, kModeFailed) << "team of player " << beaten + 1;
        EXPECT_TRUE(teamFlies(w, w.playerteam[size_t(1 - beaten)]));
    }
    // A mission whose enemies have not come through the gate yet has no second team to join.
    const NetStart lone = makeNetStart(*host, "velmora", 8, 2, 1);
    EXPECT_FALSE(beginNetGame(*client, lone, 1, error));
    EXPECT_EQ(error, "Im Spielstand velmora gibt es kein zweites Team; Team gegen Team geht dort nicht");
}

}  // namespace
}  // namespace korvat
