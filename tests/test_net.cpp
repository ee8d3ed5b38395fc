// Network play: the packet reader, and sessions of two to four peers in one process on
// 127.0.0.1 that run ticks of random input frames through lockstep, with loss and delay, a
// leaver, a silent peer, a hash mismatch, and a host under a rain of junk packets.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/packet.h"
#include "net/session.h"

namespace korvat::net {
namespace {

using Clock = std::chrono::steady_clock;

InputFrame randomFrame(std::mt19937& r) {
    InputFrame f;
    f.flags = r() & kInAllBits;
    f.sel = uint8_t(r() % (kMaxSel + 1));
    f.aim = uint8_t(r() % (kMaxAim + 1));
    return f;
}

// --- the packets ---

std::vector<Packet> samplePackets() {
    std::vector<Packet> v;
    Packet p;
    p.type = Msg::Hello; p.text = "Anna"; v.push_back(p);
    p = {}; p.type = Msg::Welcome; p.slot = 2; v.push_back(p);
    p = {}; p.type = Msg::Lobby;
    p.lobby = {{0, true, "Anna"}, {1, false, "Bert"}, {3, true, "C\xe4sar"}}; v.push_back(p);
    p = {}; p.type = Msg::Start; p.mask = 0b1100; p.text = std::string(300, '\0') + "x"; v.push_back(p);
    p = {}; p.type = Msg::Frames; p.ack = 7; p.stamp = 99; p.hold = 12; p.tick = 9;
    std::mt19937 r(1);
    for (int i = 0; i < 5; ++i) p.frames.push_back(randomFrame(r));
    v.push_back(p);
    p = {}; p.type = Msg::Bundles; p.ack = 11; p.stamp = 5; p.delay = 3; p.mask = 2; p.tick = 4;
    for (int i = 0; i < 3; ++i) {
        Bundle b;
        b.computer = 0b1000;
        for (int s = 0; s < 3; ++s) b.frames[s] = randomFrame(r);
        p.bundles.push_back(b);
    }
    v.push_back(p);
    p = {}; p.type = Msg::Hash; p.tick = 300; p.hash = 0x123456789abcdef0ull; v.push_back(p);
    p = {}; p.type = Msg::Desync; p.tick = 300; v.push_back(p);
    p = {}; p.type = Msg::Chat; p.text = "gut gemacht"; v.push_back(p);
    p = {}; p.type = Msg::ChatLine; p.slot = 3; p.text = "danke"; v.push_back(p);
    p = {}; p.type = Msg::Event; p.kind = uint8_t(EventKind::TimedOut); p.slot = 1; v.push_back(p);
    return v;
}

TEST(NetPacket, EveryTypeReadsBackAndAnyCutOrExtraByteIsRefused) {
    for (const Packet& p : samplePackets()) {
        const std::string bytes = encode(p);
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
        Packet back;
        ASSERT_EQ(decode(b, bytes.size(), back), nullptr) << int(p.type);
        EXPECT_EQ(encode(back), bytes) << int(p.type);
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_NE(decode(b, n, back), nullptr) << int(p.type) << " cut to " << n;
        std::string longer = bytes + '\0';
        EXPECT_NE(decode(reinterpret_cast<const uint8_t*>(longer.data()), longer.size(), back), nullptr)
            << int(p.type);
        std::string other = bytes;
        other[0] = char(kProtocolVersion + 1);
        EXPECT_NE(decode(reinterpret_cast<const uint8_t*>(other.data()), other.size(), back), nullptr);
    }
}

TEST(NetPacket, ValuesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Packet&)> spoil;
        Msg type;
    };
    const Case cases[] = {
        {"welcome to the host's slot", [](Packet& p) { p.slot = 0; }, Msg::Welcome},
        {"welcome to a fifth slot", [](Packet& p) { p.slot = 4; }, Msg::Welcome},
        {"chat of an unknown slot", [](Packet& p) { p.slot = 7; }, Msg::ChatLine},
        {"control byte in a name", [](Packet& p) { p.text = "A\nB"; }, Msg::Hello},
        {"name too long", [](Packet& p) { p.text = std::string(kMaxNameBytes + 1, 'a'); }, Msg::Hello},
        {"lobby slot twice", [](Packet& p) { p.lobby[1].slot = 0; }, Msg::Lobby},
        {"delay too long", [](Packet& p) { p.delay = kMaxDelay + 1; }, Msg::Bundles},
        {"a computer slot with a frame", [](Packet& p) { p.bundles[0].frames[3].flags = kInFire; }, Msg::Bundles},
        {"tick zero", [](Packet& p) { p.tick = 0; }, Msg::Frames},
        {"ticks past the range", [](Packet& p) { p.tick = 0x7ffffffe; }, Msg::Frames},
        {"unknown input bit", [](Packet& p) { p.frames[0].flags = 1u << 30; }, Msg::Frames},
        {"hash of tick zero", [](Packet& p) { p.tick = 0; }, Msg::Hash},
        {"unknown event", [](Packet& p) { p.kind = 9; }, Msg::Event},
        {"the host a computer", [](Packet& p) { p.mask = 1; }, Msg::Start},
    };
    const std::vector<Packet> samples = samplePackets();
    for (const Case& c : cases) {
        Packet p;
        for (const Packet& s : samples)
            if (s.type == c.type) p = s;
        c.spoil(p);
        const std::string bytes = encode(p);
        Packet back;
        EXPECT_NE(decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back), nullptr) << c.what;
    }
}

// --- sessions in one process ---

const char* const kNames[] = {"Anna", "Bert", "Cora", "Dora", "Emil"};

struct Peer {
    std::unique_ptr<Session> s;
    uint32_t tick = 1;                       // the next tick to run
    std::map<uint32_t, Bundle> seen;         // the bundles run
    std::map<uint32_t, InputFrame> given;    // this peer's frame of each tick, as it gave them
    uint32_t lastGiven = kStartDelay;
    InputFrame lastFrame{};
    std::mt19937 rng;
    int slot = -1;                           // its place in the game
    bool frozen = false;                     // stops talking (a hung program)
    std::vector<std::string> lines;          // message lines received
};

class NetGame : public ::testing::Test {
protected:
    std::vector<Peer> peers;
    std::vector<std::string> log;

    NetOptions options(double loss, int delayMs, int timeoutMs = 10000) {
        NetOptions o;
        o.loss = loss;
        o.delayMs = delayMs;
        o.timeoutMs = timeoutMs;
        o.log = [this](const std::string& line) { log.push_back(line); };
        return o;
    }

    Session& host() { return *peers[0].s; }

    void pump() {
        for (Peer& p : peers) {
            if (!p.s || p.frozen) continue;
            p.s->service(0);
            std::string line;
            while (p.s->nextMessage(line)) p.lines.push_back(line);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Pumps until `done` or the time runs out.
    bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > until) return false;
            pump();
        }
        return true;
    }

    Session* join(const std::string& name, const NetOptions& o) {
        std::string error;
        auto s = Session::join("127.0.0.1:" + std::to_string(host().port()), name, o, error);
        EXPECT_TRUE(s) << error;
        peers.push_back(Peer{});
        peers.back().s = std::move(s);
        return peers.back().s.get();
    }

    // A host and players-1 clients in its lobby, every peer seeing the whole list.
    void open(int players, const NetOptions& o) {
        std::string error;
        peers.clear();
        peers.push_back(Peer{});
        peers[0].s = Session::host(0, kNames[0], o, error);
        ASSERT_TRUE(peers[0].s) << error;
        ASSERT_NE(host().port(), 0);
        for (int i = 1; i < players; ++i) join(kNames[i], o);
        for (size_t i = 0; i < peers.size(); ++i) peers[i].rng.seed(unsigned(1000 + i));
        ASSERT_TRUE(pumpUntil([&] {
            for (Peer& p : peers)
                if (p.s->localSlot() < 0 || int(p.s->players().size()) != players) return false;
            return true;
        }));
    }

    void startGame() {
        host().start("start record");
        ASSERT_TRUE(pumpUntil([&] {
            for (Peer& p : peers)
                if (!p.s->started()) return false;
            return true;
        }));
        for (Peer& p : peers) {
            EXPECT_EQ(p.s->startBlob(), "start record");
            p.slot = p.s->localSlot();
        }
    }

    // Every live peer runs its ticks up to `last` as the bundles come, giving a random frame for
    // tick + delay after each; `each` is called before a peer runs a tick.
    bool run(uint32_t last, const std::function<void(size_t, uint32_t)>& each = {}, int ms = 30000) {
        return pumpUntil([&] {
            bool all = true;
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer& p = peers[i];
                if (!p.s || p.frozen) continue;
                while (p.tick <= last && p.s->ready(p.tick)) {
                    if (each) each(i, p.tick);
                    Bundle b;
                    bool computer[kMaxPlayers];
                    p.s->frames(p.tick, b.frames, computer);
                    for (int s = 0; s < kMaxPlayers; ++s)
                        if (computer[s]) b.computer = uint8_t(b.computer | (1u << s));
                    p.seen[p.tick] = b;
                    p.s->release(p.tick);
                    give(p, p.tick + uint32_t(p.s->delay()), randomFrame(p.rng));
                    ++p.tick;
                }
                if (p.tick <= last) all = false;
            }
            return all;
        }, ms);
    }

    // Gives a frame as the session takes it: a tick already given is skipped, skipped ticks
    // repeat the last frame.
    static void give(Peer& p, uint32_t tick, const InputFrame& f) {
        p.s->submit(tick, f);
        if (tick <= p.lastGiven) return;
        while (p.lastGiven + 1 < tick) p.given[++p.lastGiven] = p.lastFrame;
        p.given[tick] = f;
        p.lastGiven = tick;
        p.lastFrame = f;
    }

    // Every two peers ran the same bundles, and every bundle holds each player's own frames
    // (empty ones for the first ticks and for the computer's slots).
    void expectSameBundles(const std::vector<size_t>& who) {
        for (size_t i : who) {
            const Peer& p = peers[i];
            const int slot = p.slot;
            for (const auto& [tick, b] : p.seen) {
                for (size_t j : who) {
                    auto other = peers[j].seen.find(tick);
                    if (other != peers[j].seen.end()) {
                        ASSERT_EQ(other->second, b) << "peers " << i << " and " << j << " at tick " << tick;
                    }
                }
                if (b.computer & (1u << slot)) continue;
                InputFrame want = tick <= uint32_t(kStartDelay) ? InputFrame{} : p.given.at(tick);
                ASSERT_EQ(b.frames[slot], want) << "peer " << i << " tick " << tick;
            }
        }
    }
};

struct LockstepCase {
    int players;
    double loss;
    int delayMs;
};

class NetLockstep : public NetGame, public ::testing::WithParamInterface<LockstepCase> {};

TEST_P(NetLockstep, EveryPeerRunsTheSameBundlesOfEveryonesFrames) {
    const LockstepCase c = GetParam();
    open(c.players, options(c.loss, c.delayMs));
    startGame();
    ASSERT_TRUE(run(120));
    std::vector<size_t> all;
    for (size_t i = 0; i < peers.size(); ++i) all.push_back(i);
    expectSameBundles(all);
    for (const Peer& p : peers) {
        EXPECT_EQ(p.seen.size(), 120u);
        for (const auto& [tick, b] : p.seen) EXPECT_EQ(b.computer, uint8_t(0xF << c.players) & 0xF);
    }
    // The round trip of about 2 x delay sets the input delay by ceil(rtt / 60 ms) + 1.
    if (c.delayMs == 50) {
        EXPECT_GE(host().delay(), 3);
    }
    EXPECT_TRUE(pumpUntil([&] {
        for (const Peer& p : peers)
            if (p.s->delay() != host().delay()) return false;
        return true;
    }));
    std::string logged;
    for (const std::string& l : log) logged += l + "\n";
    for (const Peer& p : peers) EXPECT_EQ(p.s->droppedPackets(), 0u) << logged;
}

INSTANTIATE_TEST_SUITE_P(LossAndDelay, NetLockstep,
                         ::testing::Values(LockstepCase{2, 0.1, 50}, LockstepCase{3, 0.1, 50},
                                           LockstepCase{4, 0.2, 0}),
                         [](const ::testing::TestParamInfo<LockstepCase>& i) {
                             return std::to_string(i.param.players) + "Spieler_Verlust" +
                                    std::to_string(int(i.param.loss * 100)) + "_Verzoegerung" +
                                    std::to_string(i.param.delayMs);
                         });

TEST_F(NetGame, LobbyListsThePlayersRefusesAFifthAndLateComersAndRelaysChat) {
    open(4, options(0.1, 10));
    // Places go in the order the players arrive; every peer sees the same list, in slot order,
    // itself in its own place.
    for (size_t i = 0; i < peers.size(); ++i) {
        const auto& list = peers[i].s->players();
        ASSERT_EQ(list.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(list[k].slot, k);
            EXPECT_EQ(list[k].name, host().players()[k].name);
            EXPECT_TRUE(list[k].connected);
        }
        EXPECT_EQ(list[peers[i].s->localSlot()].name, kNames[i]);
    }
    Session* fifth = join(kNames[4], options(0, 0));
    std::string why;
    ASSERT_TRUE(pumpUntil([&] { return fifth->ended(why); }));
    EXPECT_EQ(why, "Das Spiel ist voll (h\xf6" "chstens 4 Spieler).");
    peers.pop_back();

    peers[2].s->chat("  hallo\tzusammen ");
    ASSERT_TRUE(pumpUntil([&] {
        for (Peer& p : peers)
            if (std::find(p.lines.begin(), p.lines.end(), "Cora: hallozusammen") == p.lines.end()) return false;
        return true;
    }));

    startGame();
    Session* late = join(kNames[4], options(0, 0));
    ASSERT_TRUE(pumpUntil([&] { return late->ended(why); }));
    EXPECT_EQ(why, "Das Spiel hat schon begonnen.");
}

class NetLeaving : public NetGame, public ::testing::WithParamInterface<bool> {};

// A player who leaves, or who falls silent past the timeout, is the computer's from one tick
// on, the same tick for every peer; the others go on and are told.
TEST_P(NetLeaving, TheComputerTakesOverAtTheSameTickEverywhere) {
    const bool silent = GetParam();
    open(3, options(0.1, 0, 1500));
    startGame();
    ASSERT_TRUE(run(40));
    const int slot = peers[2].s->localSlot();
    if (silent) peers[2].frozen = true;
    else peers[2].s.reset();
    ASSERT_TRUE(run(160));
    std::vector<size_t> rest = {0, 1};
    expectSameBundles(rest);
    uint32_t from = 0;
    for (const auto& [tick, b] : peers[0].seen) {
        bool computer = (b.computer & (1u << slot)) != 0;
        if (computer && !from) from = tick;
        EXPECT_EQ(computer, from != 0) << "tick " << tick;
    }
    EXPECT_GT(from, 40u);
    for (size_t i : rest) {
        bool told = false;
        for (const std::string& l : peers[i].lines) told |= l == "Cora hat das Spiel verlassen";
        EXPECT_TRUE(told) << "peer " << i;
        EXPECT_FALSE(peers[i].s->players()[size_t(slot)].connected);
    }
}

INSTANTIATE_TEST_SUITE_P(LeaveOrSilence, NetLeaving, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Schweigen" : "Verlassen"; });

TEST_F(NetGame, WhileAPlayerIsSilentTheOthersAreToldWhomTheyWaitFor) {
    open(3, options(0, 0, 10000));
    startGame();
    ASSERT_TRUE(run(20));
    peers[2].frozen = true;
    ASSERT_TRUE(pumpUntil([&] {
        run(100, {}, 1);
        auto h = host().waitingFor();
        auto c = peers[1].s->waitingFor();
        return h == std::vector<std::string>{"Cora"} && c == std::vector<std::string>{"Cora"};
    }));
}

TEST_F(NetGame, AHashMismatchReachesEveryPeerWithItsTick) {
    open(3, options(0.1, 0));
    startGame();
    ASSERT_TRUE(run(260, [&](size_t i, uint32_t tick) {
        if (tick % 100 != 0) return;
        uint64_t hash = tick * 77;
        if (i == 2 && tick == 200) ++hash;
        peers[i].s->reportHash(tick, hash);
    }));
    ASSERT_TRUE(pumpUntil([&] {
        uint32_t t = 0;
        for (Peer& p : peers)
            if (!p.s->desync(t)) return false;
        return true;
    }));
    for (Peer& p : peers) {
        uint32_t t = 0;
        EXPECT_TRUE(p.s->desync(t));
        EXPECT_EQ(t, 200u);
    }
}

TEST_F(NetGame, JunkSentToTheHostChangesNoBundle) {
    open(2, options(0, 0));
    startGame();
    std::mt19937 r(7);
    ASSERT_EQ(enet_initialize(), 0);
    ENetHost* raw = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = host().port();
    ENetPeer* rawPeer = nullptr;
    ENetSocket sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_NE(sock, ENET_SOCKET_NULL);
    const std::vector<Packet> samples = samplePackets();
    size_t junk = 0;
    auto junkBytes = [&] {
        std::string bytes;
        if (r() % 2) {
            bytes.resize(r() % 64);
            for (char& ch : bytes) ch = char(r());
            if (bytes.size() >= 2 && r() % 2) {
                bytes[0] = char(kProtocolVersion);
                bytes[1] = char(1 + r() % kMsgLast);
            }
        } else {
            bytes = encode(samples[r() % samples.size()]);
            if (r() % 2) bytes.resize(r() % bytes.size());
            else if (!bytes.empty()) bytes[r() % bytes.size()] ^= char(1 + r() % 255);
        }
        return bytes;
    };
    auto sendJunk = [&] {
        ENetEvent e;
        while (enet_host_service(raw, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) rawPeer = nullptr;
            else if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (!rawPeer) rawPeer = enet_host_connect(raw, &to, 2, r() % 4 ? kProtocolVersion : r());
        for (int i = 0; i < 4; ++i) {
            std::string bytes = junkBytes();
            if (rawPeer && rawPeer->state == ENET_PEER_STATE_CONNECTED) {
                ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(),
                                                    r() % 2 ? ENET_PACKET_FLAG_RELIABLE : 0);
                if (enet_peer_send(rawPeer, uint8_t(r() % 2), pk) != 0) enet_packet_destroy(pk);
                ++junk;
            }
            std::string datagram = junkBytes();
            ENetBuffer buf;
            buf.data = datagram.data();
            buf.dataLength = datagram.size();
            enet_socket_send(sock, &to, &buf, 1);
            ++junk;
        }
        enet_host_flush(raw);
    };
    ASSERT_TRUE(run(300, [&](size_t i, uint32_t) {
        if (i == 0) sendJunk();
    }));
    expectSameBundles({0, 1});
    for (const Peer& p : peers) {
        EXPECT_EQ(p.seen.size(), 300u);
        for (const auto& [tick, b] : p.seen) EXPECT_EQ(b.computer, 0b1100);
        std::string why;
        EXPECT_FALSE(p.s->ended(why)) << why;
    }
    EXPECT_GT(junk, 1000u);
    EXPECT_GT(host().droppedPackets(), 100u);
    EXPECT_FALSE(log.empty());
    enet_socket_destroy(sock);
    enet_host_destroy(raw);
    enet_deinitialize();
}

}  // namespace
}  // namespace korvat::net
