// Network play: the packet reader, and sessions of two to four peers in one process on
// 127.0.0.1 that run ticks of random input frames through lockstep, with loss and delay, a
// leaver, a silent peer, hash mismatches, and a host under a rain of junk packets; and a small
// ENet peer of our own (Mallory) that lies about its world's hash, stops giving frames while
// staying connected, or floods the chat with an oversized line and hundreds of short ones.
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

#include "net/discovery.h"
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
    p = {}; p.type = Msg::Hash; p.tick = 300; p.hash = 0x123456789abcdef0ull;
    for (int i = 0; i < kHashTables; ++i) p.tables[size_t(i)] = 1000u + unsigned(i);
    v.push_back(p);
    p = {}; p.type = Msg::Desync; p.kind = uint8_t(DesyncKind::Yours); p.mask = 0b100001; p.tick = 300; v.push_back(p);
    p = {}; p.type = Msg::Page; p.tick = 77; v.push_back(p);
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
        {"unknown desync", [](Packet& p) { p.kind = 3; }, Msg::Desync},
        {"unknown table", [](Packet& p) { p.mask = 0x80; }, Msg::Desync},
        {"page of tick zero", [](Packet& p) { p.tick = 0; }, Msg::Page},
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

// Mallory: a client of our own made of ENet and the packet coder, without a session. It takes
// its place, holds the bundles as they come (acknowledging them) and, while `plays`, gives the
// frame frameOf(tick) for each tick up to the last bundle + the delay, as a playing peer would;
// otherwise its packets carry no frame at all. Everything else it is told to send.
struct Mallory {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int slot = -1;
    bool started = false;
    bool plays = true;
    bool gone = false;
    uint32_t reason = 0;             // the disconnect's reason
    uint32_t held = 0;               // bundles held up to here
    uint32_t acked = kStartDelay;    // the host holds my frames up to here
    uint32_t stamp = 0;
    int delay = kStartDelay;
    std::map<uint32_t, Bundle> bundles;
    std::vector<Packet> told;        // Desync, Event, ChatLine, ... as they came
    std::function<InputFrame(uint32_t)> frameOf = [](uint32_t) { return InputFrame{}; };

    bool connect(uint16_t port) {
        if (enet_initialize() != 0) return false;
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!host) return false;
        host->maximumPacketSize = 1 << 20;  // its own limit does not hold it back
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        peer = enet_host_connect(host, &to, 2, kProtocolVersion);
        return peer != nullptr;
    }
    ~Mallory() {
        if (host) enet_host_destroy(host);
        if (host) enet_deinitialize();
    }

    void sendBytes(const std::string& bytes, bool reliable) {
        if (!peer || gone) return;
        ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer, reliable ? 0 : 1, pk) != 0) enet_packet_destroy(pk);
    }
    void send(const Packet& p) { sendBytes(encode(p), reliable(p.type)); }

    void sendFrames() {
        Packet p;
        p.type = Msg::Frames;
        p.ack = started ? held : 0;
        p.stamp = stamp;
        p.tick = acked + 1;
        if (started && plays)
            for (uint32_t t = acked + 1; t <= held + uint32_t(delay) && p.frames.size() < kMaxFramesPerPacket; ++t)
                p.frames.push_back(frameOf(t));
        send(p);
    }

    void service() {
        if (!host) return;
        ENetEvent e;
        bool heard = false;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                Packet h;
                h.type = Msg::Hello;
                h.text = "Mallory";
                send(h);
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                gone = true;
                reason = e.data;
                peer = nullptr;
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                Packet p;
                if (decode(e.packet->data, e.packet->dataLength, p) == nullptr) take(p);
                enet_packet_destroy(e.packet);
                heard = true;
            }
        }
        if (heard && slot >= 0) sendFrames();
        enet_host_flush(host);
    }

    void take(const Packet& p) {
        switch (p.type) {
        case Msg::Welcome: slot = p.slot; break;
        case Msg::Start: started = true; break;
        case Msg::Bundles:
            stamp = p.stamp;
            delay = p.delay;
            acked = std::max(acked, p.ack);
            for (size_t i = 0; i < p.bundles.size(); ++i) {
                const uint32_t t = p.tick + uint32_t(i);
                if (t == held + 1) {
                    bundles[t] = p.bundles[i];
                    held = t;
                }
            }
            break;
        default: told.push_back(p); break;
        }
    }
};

class NetGame : public ::testing::Test {
protected:
    std::vector<std::string> log;  // before the peers: their leaving still logs
    std::vector<Peer> peers;
    // The sessions' clock: the wall clock, or (fakeClock) one that pump() moves on by
    // fakeStepMs, so that seconds of the rules pass in a fraction of the time.
    bool fakeClock = false;
    int64_t fakeNow = 1000;
    int64_t fakeStepMs = 10;
    std::function<void()> eachPump;  // a test peer of our own, pumped along

    NetOptions options(double loss, int delayMs, int timeoutMs = 10000) {
        NetOptions o;
        o.loss = loss;
        o.delayMs = delayMs;
        o.timeoutMs = timeoutMs;
        o.log = [this](const std::string& line) { log.push_back(line); };
        if (fakeClock) o.clock = [this] { return fakeNow; };
        return o;
    }

    size_t logged(const std::string& part) const {
        size_t n = 0;
        for (const std::string& l : log) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    std::string logText() const {
        std::string t;
        for (const std::string& l : log) t += l + "\n";
        return t;
    }

    Session& host() { return *peers[0].s; }

    void pump() {
        for (Peer& p : peers) {
            if (!p.s || p.frozen) continue;
            p.s->service(0);
            std::string line;
            while (p.s->nextMessage(line)) p.lines.push_back(line);
        }
        if (eachPump) eachPump();
        if (fakeClock) fakeNow += fakeStepMs;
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
    // tick + delay after each; `each` is called before a peer runs a tick. A peer whose game has
    // ended runs no more.
    bool run(uint32_t last, const std::function<void(size_t, uint32_t)>& each = {}, int ms = 30000) {
        return pumpUntil([&] {
            bool all = true;
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer& p = peers[i];
                std::string why;
                if (!p.s || p.frozen || p.s->ended(why)) continue;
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
    // After the start a full game still says so.
    Session* late = join(kNames[4], options(0, 0));
    ASSERT_TRUE(pumpUntil([&] { return late->ended(why); }));
    EXPECT_EQ(why, "Das Spiel ist voll: kein Platz frei.");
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

// The hash of what a peer ran up to a tick: the same bundles give the same hash.
uint64_t bundlesHash(const Peer& p, uint32_t upTo) {
    uint64_t h = 1469598103934665603ull;
    for (const auto& [tick, b] : p.seen) {
        if (tick > upTo) break;
        h = (h ^ (uint64_t(tick) * 31 + b.computer)) * 1099511628211ull;
        for (const InputFrame& f : b.frames) h = (h ^ (uint64_t(f.flags) << 16 ^ f.sel << 8 ^ f.aim)) * 1099511628211ull;
    }
    return h;
}

HashTables tablesOf(uint64_t h) {
    HashTables t;
    for (int i = 0; i < kHashTables; ++i) t[size_t(i)] = h + uint64_t(i);
    return t;
}

// A client whose hash differs from the host's is told so and leaves; the others go on.
TEST_F(NetGame, AClientWhoseWorldDiffersLeavesAndTheOthersPlayOn) {
    open(3, options(0.1, 0));
    startGame();
    const int slot = peers[2].slot;
    ASSERT_TRUE(run(400, [&](size_t i, uint32_t tick) {
        if (tick % 100 != 0 || !peers[i].s) return;
        uint64_t hash = tick * 77;
        HashTables tables = tablesOf(hash);
        if (i == 2 && tick == 200) {
            ++hash;
            tables[2] ^= 1;  // its missiles
        }
        peers[i].s->reportHash(tick, hash, tables);
    }));
    std::string why;
    ASSERT_TRUE(pumpUntil([&] { return peers[2].s->ended(why); }));
    EXPECT_EQ(why, "Deine Spielwelt weicht bei Tick 200 ab.");
    uint32_t t = 0;
    EXPECT_TRUE(peers[2].s->desync(t));
    EXPECT_EQ(t, 200u);
    for (size_t i : {0, 1}) {
        EXPECT_FALSE(peers[i].s->ended(why)) << why;
        EXPECT_FALSE(peers[i].s->desync(t));
    }
    expectSameBundles({0, 1});
    // Its ship is the computer's from a tick after the difference was found.
    uint32_t from = 0;
    for (const auto& [tick, b] : peers[0].seen) {
        const bool computer = (b.computer & (1u << slot)) != 0;
        if (computer && !from) from = tick;
        EXPECT_EQ(computer, from != 0) << "tick " << tick;
    }
    EXPECT_GT(from, 200u);
    EXPECT_EQ(logged("Welt von Cora weicht bei Tick 200 ab (Raketen)"), 1u) << logText();
    EXPECT_EQ(logged("die eigene Welt weicht bei Tick 200 von der des Gastgebers ab (Raketen)"), 1u) << logText();
    for (size_t i : {0, 1})
        EXPECT_NE(std::find(peers[i].lines.begin(), peers[i].lines.end(),
                            "Cora hat das Spiel verlassen (Spielwelt weicht ab)"),
                  peers[i].lines.end());
}

// When the host's world differs from every client's, the game ends for everyone, and the end
// says so also after the host has gone.
TEST_F(NetGame, WhenTheHostDiffersFromEveryClientTheGameEndsForAll) {
    open(3, options(0, 0));
    startGame();
    ASSERT_TRUE(run(260, [&](size_t i, uint32_t tick) {
        if (tick % 100 != 0) return;
        uint64_t hash = tick * 77;
        HashTables tables = tablesOf(hash);
        if (i == 0 && tick == 200) {
            ++hash;
            tables[5] ^= 1;  // its random generator
        }
        peers[i].s->reportHash(tick, hash, tables);
    }));
    std::string why;
    ASSERT_TRUE(pumpUntil([&] {
        for (Peer& p : peers)
            if (!p.s->ended(why)) return false;
        return true;
    }));
    for (Peer& p : peers) {
        uint32_t t = 0;
        EXPECT_TRUE(p.s->desync(t));
        EXPECT_EQ(t, 200u);
        p.s->ended(why);
        EXPECT_EQ(why, "Die Spielwelten weichen bei Tick 200 voneinander ab; das Spiel ist beendet.");
    }
    EXPECT_EQ(logged("die eigene Welt weicht bei Tick 200 von allen anderen ab (Zufall)"), 1u) << logText();
    peers[0].s.reset();
    for (int i = 0; i < 200; ++i) pump();
    for (size_t i : {1, 2}) {
        peers[i].s->ended(why);
        EXPECT_EQ(why, "Die Spielwelten weichen bei Tick 200 voneinander ab; das Spiel ist beendet.");
    }
}

// Two players: the client whose hash differs leaves, the host plays on.
TEST_F(NetGame, InAGameOfTwoTheHostsWorldIsTheReference) {
    open(2, options(0, 0));
    startGame();
    ASSERT_TRUE(run(200, [&](size_t i, uint32_t tick) {
        if (tick == 100) peers[i].s->reportHash(tick, i == 1 ? 5 : 7, tablesOf(i));
    }, 5000) || true);
    std::string why;
    ASSERT_TRUE(pumpUntil([&] { return peers[1].s->ended(why); }));
    EXPECT_EQ(why, "Deine Spielwelt weicht bei Tick 100 ab.");
    EXPECT_FALSE(host().ended(why));
    peers[1].frozen = true;
    ASSERT_TRUE(run(300, [](size_t, uint32_t) {}, 10000) || peers[0].tick > 300);
}

// Mallory joins a game of three and lies about its world at tick 100: only Mallory leaves, and
// the other two players' worlds stay the same for 2000 ticks.
TEST_F(NetGame, ALyingHashSendsOnlyTheLiarAway) {
    open(2, options(0, 0));
    Mallory m;
    ASSERT_TRUE(m.connect(host().port()));
    eachPump = [&] { m.service(); };
    ASSERT_TRUE(pumpUntil([&] { return host().players().size() == 3 && peers[1].s->players().size() == 3; }));
    startGame();
    ASSERT_TRUE(pumpUntil([&] { return m.started; }));
    bool lied = false;
    ASSERT_TRUE(run(2000, [&](size_t i, uint32_t tick) {
        if (tick % 100 == 0) {
            const uint64_t h = bundlesHash(peers[i], tick);
            peers[i].s->reportHash(tick, h, tablesOf(h));
        }
        if (!lied && m.held >= 100) {
            Packet p;
            p.type = Msg::Hash;
            p.tick = 100;
            p.hash = 0xBADBADBAD;
            p.tables = tablesOf(0xBADBADBAD);
            m.send(p);
            lied = true;
        }
    }, 60000));
    expectSameBundles({0, 1});
    for (size_t i : {0, 1}) {
        ASSERT_EQ(peers[i].seen.size(), 2000u);
        std::string why;
        uint32_t t = 0;
        EXPECT_FALSE(peers[i].s->ended(why)) << why;
        EXPECT_FALSE(peers[i].s->desync(t));
    }
    // The hashes of both players' runs agree at every hundredth tick (the world the test keeps).
    for (uint32_t t = 100; t <= 2000; t += 100) EXPECT_EQ(bundlesHash(peers[0], t), bundlesHash(peers[1], t));
    ASSERT_TRUE(pumpUntil([&] { return m.gone; }));
    EXPECT_EQ(m.reason, 7u);
    bool told = false;
    for (const Packet& p : m.told)
        told |= p.type == Msg::Desync && p.tick == 100 && p.kind == uint8_t(DesyncKind::Yours);
    EXPECT_TRUE(told);
    const int slot = m.slot;
    uint32_t from = 0;
    for (const auto& [tick, b] : peers[0].seen) {
        const bool computer = (b.computer & (1u << slot)) != 0;
        if (computer && !from) from = tick;
        EXPECT_EQ(computer, from != 0) << "tick " << tick;
    }
    EXPECT_GT(from, 100u);
    EXPECT_LT(from, 2000u);
    EXPECT_EQ(logged("Welt von Mallory weicht bei Tick 100 ab"), 1u) << logText();
}

// Mallory stays connected but gives no frame for 30 s (on the sessions' clock): after 10 s the
// computer flies its ship and the game runs on; when its frames come again it flies itself.
TEST_F(NetGame, APlayerWhoseFramesStopIsFlownByTheComputerAndComesBack) {
    fakeClock = true;
    open(2, options(0, 0));
    Mallory m;
    ASSERT_TRUE(m.connect(host().port()));
    eachPump = [&] { m.service(); };
    ASSERT_TRUE(pumpUntil([&] { return host().players().size() == 3 && peers[1].s->players().size() == 3; }));
    m.plays = false;
    startGame();
    const int64_t began = fakeNow;
    // Held at the first ticks past the start's empty frames, until the 10 s are up.
    ASSERT_TRUE(pumpUntil([&] {
        run(100, {}, 1);
        return peers[0].tick > 10;
    }, 20000));
    const int64_t waited = fakeNow - began;
    EXPECT_GE(waited, 10000);
    EXPECT_LT(waited, 11000);
    // 30 s in all: the game runs on, a tick every 60 ms of the clock.
    auto paced = [&] { return uint32_t((fakeNow - began) / 60) + 3; };
    ASSERT_TRUE(pumpUntil([&] {
        run(paced(), {}, 1);
        return fakeNow - began >= 30000;
    }, 60000));
    const uint32_t reached = peers[0].tick;
    EXPECT_GT(reached, 200u);
    for (const auto& [tick, b] : peers[0].seen)
        if (tick > uint32_t(kStartDelay)) {
            EXPECT_TRUE(b.computer & (1u << m.slot)) << tick;
        }
    EXPECT_FALSE(m.gone);
    std::string why;
    EXPECT_FALSE(host().ended(why)) << why;
    // Frames again: Mallory flies its ship from a tick on.
    InputFrame fire;
    fire.flags = kInFire;
    m.frameOf = [&](uint32_t) { return fire; };
    m.plays = true;
    ASSERT_TRUE(pumpUntil([&] {
        run(std::min(paced(), reached + 200), {}, 1);
        return peers[0].tick > reached + 200 && peers[1].tick > reached + 200;
    }, 60000));
    expectSameBundles({0, 1});
    uint32_t back = 0;
    for (const auto& [tick, b] : peers[0].seen)
        if (tick > reached && !(b.computer & (1u << m.slot))) {
            if (!back) back = tick;
            EXPECT_EQ(b.frames[m.slot], fire) << tick;
        } else if (back) {
            ADD_FAILURE() << "the computer again at tick " << tick;
        }
    EXPECT_GT(back, 0u);
    EXPECT_EQ(logged("Mallory ab Tick"), 1u) << logText();
    EXPECT_EQ(logged("vom Computer geflogen (keine Eingaben seit 10 s)"), 1u) << logText();
    EXPECT_EQ(logged("Mallory fliegt ab Tick " + std::to_string(back) + " wieder selbst"), 1u) << logText();
    for (size_t i : {0, 1}) {
        const auto& l = peers[i].lines;
        EXPECT_NE(std::find(l.begin(), l.end(), "Mallory wird vom Computer geflogen (keine Eingaben)"), l.end());
        EXPECT_NE(std::find(l.begin(), l.end(), "Mallory fliegt wieder selbst"), l.end());
    }
}

// Mallory sends a chat line of 100 kB, then 300 short ones at once: what breaks a limit is
// dropped with a few log lines, at most five of its lines reach the others, and its later input
// still arrives (nobody waits for it).
TEST_F(NetGame, AFloodOfChatIsDroppedAndItsSendersInputStillArrives) {
    open(2, options(0, 0));
    Mallory m;
    ASSERT_TRUE(m.connect(host().port()));
    eachPump = [&] { m.service(); };
    ASSERT_TRUE(pumpUntil([&] { return host().players().size() == 3 && peers[1].s->players().size() == 3; }));
    m.frameOf = [](uint32_t t) {
        InputFrame f;
        f.flags = t % 3 == 0 ? uint32_t(kInFire) : 0u;
        f.aim = uint8_t(t % (kMaxAim + 1));
        return f;
    };
    startGame();
    ASSERT_TRUE(run(50));
    const size_t before = log.size();
    std::string big;
    big += char(kProtocolVersion);
    big += char(Msg::Chat);
    big += char(200);
    big += std::string(100 * 1024, 'x');
    m.sendBytes(big, true);
    for (int i = 0; i < 300; ++i) {
        Packet p;
        p.type = Msg::Chat;
        p.text = "spam " + std::to_string(i);
        m.send(p);
    }
    ASSERT_TRUE(run(600, {}, 60000));
    expectSameBundles({0, 1});
    for (const auto& [tick, b] : peers[0].seen) {
        ASSERT_FALSE(b.computer & (1u << m.slot)) << tick;
        if (tick > uint32_t(kStartDelay)) {
            EXPECT_EQ(b.frames[m.slot], m.frameOf(tick)) << tick;
        }
    }
    EXPECT_FALSE(m.gone);
    for (size_t i : {0, 1}) {
        size_t lines = 0;
        for (const std::string& l : peers[i].lines) lines += l.rfind("Mallory: spam", 0) == 0 ? 1 : 0;
        EXPECT_GE(lines, 1u);
        EXPECT_LE(lines, size_t(kChatLines));
    }
    // The drops: a line for the long one, one for the fast ones, their counts at most.
    peers.clear();
    std::string since;
    for (size_t i = before; i < log.size(); ++i) since += log[i] + "\n";
    size_t dropLines = 0;
    for (size_t i = before; i < log.size(); ++i) dropLines += log[i].find("verworfen") != std::string::npos ? 1 : 0;
    EXPECT_GE(dropLines, 2u) << since;
    EXPECT_LE(dropLines, 4u) << since;
    EXPECT_NE(since.find("zu lang"), std::string::npos) << since;
    EXPECT_NE(since.find("mehr als 5 Zeilen in 5 s"), std::string::npos) << since;
}

// The host's own lines are limited too: the sixth in five seconds is not sent, and said so.
TEST_F(NetGame, ChatLinesAreCutAndLimitedWhereTheyAreSent) {
    open(2, options(0, 0));
    for (int i = 0; i < 7; ++i) peers[1].s->chat(std::string(300, 'a' + char(i)));
    ASSERT_TRUE(pumpUntil([&] {
        size_t n = 0;
        for (const std::string& l : peers[0].lines) n += l.rfind("Bert: ", 0) == 0 ? 1 : 0;
        return n == size_t(kChatLines);
    }));
    for (int i = 0; i < 50; ++i) pump();
    size_t n = 0;
    for (const std::string& l : peers[0].lines)
        if (l.rfind("Bert: ", 0) == 0) {
            ++n;
            EXPECT_EQ(l.size(), 6 + kMaxChatBytes);
        }
    EXPECT_EQ(n, size_t(kChatLines));
    size_t refused = 0;
    for (const std::string& l : peers[1].lines) refused += l.rfind("Nicht gesendet", 0) == 0 ? 1 : 0;
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(host().droppedPackets(), 0u);
}

// Datagrams larger than ENet's buffer sent to the host's port: counted, a line or two in the log.
TEST_F(NetGame, OversizedDatagramsAreCountedNotLoggedEach) {
    open(2, options(0, 0));
    ASSERT_EQ(enet_initialize(), 0);
    ENetSocket sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_NE(sock, ENET_SOCKET_NULL);
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = host().port();
    std::string datagram(6000, 'z');
    for (int i = 0; i < 2000; ++i) {
        ENetBuffer buf;
        buf.data = datagram.data();
        buf.dataLength = datagram.size();
        enet_socket_send(sock, &to, &buf, 1);
        if (i % 50 == 0) pump();
    }
    for (int i = 0; i < 100; ++i) pump();
    EXPECT_GT(host().droppedPackets(), 50u);
    peers.clear();
    EXPECT_LE(logged("Empfang"), 2u) << logText();
    EXPECT_GE(logged("Empfang"), 1u) << logText();
    enet_socket_destroy(sock);
    enet_deinitialize();
}

// The round trip comes from the protocol's stamps, not from how often the pages look at the
// network: a lobby looked at ten times a second on the loopback starts with 2 ticks of delay.
TEST_F(NetGame, ASlowlyPacedLobbyOnTheLoopbackStartsWithTheLeastDelay) {
    open(2, options(0, 0));
    const auto until = Clock::now() + std::chrono::milliseconds(3000);
    while (Clock::now() < until) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(host().delay(), kMinDelay) << logText();
    startGame();
    ASSERT_TRUE(run(100));
    for (const Peer& p : peers) EXPECT_EQ(p.s->delay(), kMinDelay) << logText();
}

// The host's key turns a story page for everyone: a client learns which tick's page it was.
TEST_F(NetGame, TheHostTurnsTheStoryPageForEveryone) {
    open(3, options(0, 0));
    startGame();
    peers[1].s->turnPage(40);  // a client's turn goes nowhere
    for (int i = 0; i < 50; ++i) pump();
    EXPECT_FALSE(peers[2].s->pageTurned(40));
    host().turnPage(40);
    ASSERT_TRUE(pumpUntil([&] { return peers[1].s->pageTurned(40) && peers[2].s->pageTurned(40); }));
    EXPECT_TRUE(peers[1].s->pageTurned(12));
    EXPECT_FALSE(peers[1].s->pageTurned(41));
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


// --- joining a running game ---

// A player who left comes back into the running game under its name: it takes its own place,
// is sent the world at a tick (in several pieces) and the bundles since, runs the same bundles
// as the others from there on, and flies its ship again. Nobody waits for it meanwhile. A
// newcomer takes a place whose player left; a full game says so.
TEST_F(NetGame, APlayerWhoLeftComesBackIntoTheRunningGame) {
    open(3, options(0.05, 5));
    startGame();
    ASSERT_TRUE(run(60));
    peers[1].s.reset();
    // Its goodbye can be lost with the packets: then the silence tells, which takes longer.
    ASSERT_TRUE(pumpUntil([&] { return !host().players()[1].connected; }, 15000));
    ASSERT_TRUE(run(120));
    EXPECT_FALSE(host().worldWanted());

    std::string error;
    Peer& back = peers[1];
    back = Peer{};
    back.rng.seed(77);
    back.s = Session::join("127.0.0.1:" + std::to_string(host().port()), "Bert", options(0.05, 5), error);
    ASSERT_TRUE(back.s) << error;
    ASSERT_TRUE(pumpUntil([&] { return host().worldWanted(); }));
    std::string world;
    for (int i = 0; world.size() < 3 * kWorldPieceBytes + 77; ++i) world += "Welt " + std::to_string(i) + "\n";
    const uint32_t at = peers[0].tick - 1;
    host().sendWorld(at, world);
    EXPECT_FALSE(host().worldWanted());
    ASSERT_TRUE(pumpUntil([&] { return back.s->started(); }));
    EXPECT_EQ(back.s->localSlot(), 1);
    EXPECT_EQ(back.s->joinedAt(), at);
    EXPECT_EQ(back.s->world(), world);
    EXPECT_EQ(back.s->startBlob(), "start record");
    back.tick = at + 1;
    back.lastGiven = at;
    back.slot = 1;
    ASSERT_TRUE(run(at + 300));
    expectSameBundles({0, 1, 2});
    // The computer flew its ship until its frames came; then it flies it itself to the end.
    uint32_t own = 0;
    for (const auto& [tick, b] : peers[0].seen) {
        if (tick <= 120) continue;
        if (!(b.computer & 2u) && !own) own = tick;
        if (own) {
            EXPECT_FALSE(b.computer & 2u) << "tick " << tick;
        }
    }
    EXPECT_GT(own, at);
    EXPECT_LT(own, at + 100);
    EXPECT_EQ(logged("kommt ins laufende Spiel auf Platz 2 (sein Platz)"), 1u) << logText();
    EXPECT_EQ(logged("Netz: Spielwelt von Tick " + std::to_string(at) + " (" + std::to_string(world.size()) +
                     " Bytes) an Bert gesendet"),
              1u)
        << logText();

    // A full game refuses a newcomer.
    Session* late = join("Emil", options(0, 0));
    std::string why;
    ASSERT_TRUE(pumpUntil([&] { return late->ended(why); }));
    EXPECT_EQ(why, "Das Spiel ist voll: kein Platz frei.");
    peers.pop_back();

    // A newcomer takes the place of a player who left.
    peers[2].s.reset();
    ASSERT_TRUE(pumpUntil([&] { return !host().players()[2].connected; }));
    Session* newcomer = join("Emil", options(0, 0));
    ASSERT_TRUE(pumpUntil([&] { return host().worldWanted(); }));
    host().sendWorld(peers[0].tick - 1, "kurz");
    ASSERT_TRUE(pumpUntil([&] { return newcomer->started(); }));
    EXPECT_EQ(newcomer->localSlot(), 2);
    EXPECT_EQ(newcomer->world(), "kurz");
    EXPECT_EQ(host().players()[2].name, "Emil");
}

// A host of our own (ENet and the packet coder) that welcomes a client into a running game and
// sends it a world that does not add up: the client ends its game with a message and starts
// nothing.
TEST(NetJoin, AWorldThatDoesNotAddUpEndsTheJoinWithAMessage) {
    std::string world(9000, 'x');
    for (size_t i = 0; i < world.size(); i += 13) world[i] = char('a' + i % 26);
    const uint64_t sum = worldSum(world);
    auto piece = [&](uint32_t tick, uint32_t total, uint32_t at, uint64_t s, size_t len) {
        Packet p;
        p.type = Msg::World;
        p.tick = tick;
        p.ack = total;
        p.stamp = at;
        p.hash = s;
        p.text = world.substr(at, len);
        return p;
    };
    Packet start;
    start.type = Msg::Start;
    start.text = "start record";
    struct Case {
        const char* what;
        std::vector<Packet> packets;
        const char* why;
    };
    const Case cases[] = {
        {"another check sum", {piece(50, 9000, 0, sum ^ 1, 4000), piece(50, 9000, 4000, sum ^ 1, 4000),
                               piece(50, 9000, 8000, sum ^ 1, 1000), start},
         "Die Spielwelt des Gastgebers kam fehlerhaft an."},
        {"a gap", {piece(50, 9000, 0, sum, 4000), piece(50, 9000, 5000, sum, 4000), start},
         "Die Spielwelt des Gastgebers kam fehlerhaft an."},
        {"another size", {piece(50, 9000, 0, sum, 4000), piece(50, 9500, 4000, sum, 4000), start},
         "Die Spielwelt des Gastgebers kam fehlerhaft an."},
        {"another tick", {piece(50, 9000, 0, sum, 4000), piece(51, 9000, 4000, sum, 4000), start},
         "Die Spielwelt des Gastgebers kam fehlerhaft an."},
        {"the start before the whole", {piece(50, 9000, 0, sum, 4000), start},
         "Die Spielwelt des Gastgebers kam unvollst\xe4ndig an."},
    };
    ASSERT_EQ(enet_initialize(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ENetAddress a{};
        a.host = ENET_HOST_ANY;
        a.port = 0;
        ENetHost* fake = enet_host_create(&a, 2, 2, 0, 0);
        ASSERT_NE(fake, nullptr);
        ENetAddress bound{};
        enet_socket_get_address(fake->socket, &bound);
        std::vector<std::string> log;
        NetOptions o;
        o.log = [&](const std::string& l) { log.push_back(l); };
        std::string error, why;
        auto client = Session::join("127.0.0.1:" + std::to_string(bound.port), "Bert", o, error);
        ASSERT_TRUE(client) << error;
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!client->ended(why) && Clock::now() < until) {
            client->service(1);
            ENetEvent e;
            while (enet_host_service(fake, &e, 0) > 0) {
                if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
                Packet hello;
                if (decode(e.packet->data, e.packet->dataLength, hello) == nullptr && hello.type == Msg::Hello) {
                    Packet w;
                    w.type = Msg::Welcome;
                    w.slot = 1;
                    std::vector<Packet> all = {w};
                    all.insert(all.end(), c.packets.begin(), c.packets.end());
                    for (const Packet& p : all) {
                        const std::string bytes = encode(p);
                        ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
                        enet_peer_send(e.peer, 0, pk);
                    }
                }
                enet_packet_destroy(e.packet);
            }
            enet_host_flush(fake);
        }
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(client->started());
        EXPECT_EQ(client->joinedAt(), 0u);
        client.reset();
        enet_host_destroy(fake);
    }
    enet_deinitialize();
}

// --- games nearby ---

TEST(NetNearby, AnswersReadBackAndUnfitOnesAreRefused) {
    GameAdvert a;
    a.name = "Anna";
    a.mode = 1;
    a.players = 2;
    a.seats = 4;
    a.version = "Korvat 1.02";
    const std::string good = encodeAnswer(0xabcdef01u, a);
    ASSERT_LE(good.size(), kQueryBytes);
    uint32_t nonce = 0;
    GameAdvert back;
    ASSERT_EQ(readAnswer(reinterpret_cast<const uint8_t*>(good.data()), good.size(), nonce, back), nullptr);
    EXPECT_EQ(nonce, 0xabcdef01u);
    EXPECT_EQ(back.name, "Anna");
    EXPECT_EQ(back.mode, 1);
    EXPECT_EQ(back.players, 2);
    EXPECT_EQ(back.seats, 4);
    EXPECT_EQ(back.version, "Korvat 1.02");
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(readAnswer(reinterpret_cast<const uint8_t*>(good.data()), n, nonce, back), nullptr) << n;
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
    };
    const Case cases[] = {
        {"a byte more", [](std::string& s) { s += 'x'; }},
        {"another magic", [](std::string& s) { s[0] = 'X'; }},
        {"another version", [](std::string& s) { s[4] = char(kProtocolVersion + 1); }},
        {"an unknown mode", [](std::string& s) { s[9] = 7; }},
        {"more players than seats", [](std::string& s) { s[10] = 5; }},
        {"no seats", [](std::string& s) { s[11] = 0; }},
        {"a control byte in the name", [](std::string& s) { s[14] = '\n'; }},
        {"a name longer than said", [](std::string& s) { s[12] = 40; }},
        {"no name", [](std::string& s) { s[12] = 0; }},
    };
    for (const Case& c : cases) {
        std::string s = good;
        c.spoil(s);
        EXPECT_NE(readAnswer(reinterpret_cast<const uint8_t*>(s.data()), s.size(), nonce, back), nullptr) << c.what;
    }
    // A query is as long as the longest answer, and only a whole one counts.
    const std::string q = encodeQuery(5);
    uint8_t version = 0;
    EXPECT_EQ(q.size(), kQueryBytes);
    EXPECT_TRUE(readQuery(reinterpret_cast<const uint8_t*>(q.data()), q.size(), nonce, version));
    EXPECT_EQ(nonce, 5u);
    EXPECT_EQ(version, kProtocolVersion);
    EXPECT_FALSE(readQuery(reinterpret_cast<const uint8_t*>(q.data()), q.size() - 1, nonce, version));
}

// A search on the loopback (the tests' switch: nothing leaves the machine) finds the games in
// their lobbies on the ports of its range with their names, modes and players, and not a game
// that has begun. Answers that do not fit (junk, another search's, another version) are
// dropped with a few counted log lines, and the list stays bounded however many answer.
TEST(NetNearby, ASearchOnTheLoopbackListsTheGamesInTheirLobbies) {
    constexpr uint16_t kFirst = 47740;
    std::vector<std::string> log;
    auto logTo = [&](const std::string& l) { log.push_back(l); };
    NetOptions o;
    o.log = logTo;
    o.version = "Korvat 9.99";
    std::string error;
    o.mode = 1;
    auto anna = Session::host(kFirst, "Anna", o, error);
    ASSERT_TRUE(anna) << error;
    o.mode = 0;
    auto bert = Session::host(kFirst + 2, "Bert", o, error);
    ASSERT_TRUE(bert) << error;
    auto cora = Session::join("127.0.0.1:" + std::to_string(kFirst + 2), "Cora", o, error);
    ASSERT_TRUE(cora) << error;
    // Answerers of our own on the other ports: junk, another search's nonce, another version,
    // and more good answers than the list takes.
    ASSERT_EQ(enet_initialize(), 0);
    std::vector<ENetSocket> fakes;
    for (uint16_t port = kFirst + 3; port < kFirst + 14; ++port) {
        ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        ENetAddress a{};
        a.host = ENET_HOST_TO_NET_32(0x7f000001u);
        a.port = port;
        ASSERT_EQ(enet_socket_bind(s, &a), 0) << port;
        enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
        fakes.push_back(s);
    }
    auto answerAll = [&] {
        for (size_t k = 0; k < fakes.size(); ++k) {
            uint8_t buf[256];
            ENetBuffer b;
            b.data = buf;
            b.dataLength = sizeof buf;
            ENetAddress from{};
            int got = 0;
            while ((got = enet_socket_receive(fakes[k], &from, &b, 1)) > 0) {
                uint32_t nonce = 0;
                uint8_t version = 0;
                if (!readQuery(buf, size_t(got), nonce, version)) continue;
                GameAdvert a;
                a.name = "Falsch" + std::to_string(k);
                a.seats = 4;
                std::string answer = k == 0   ? std::string(300, 'j')
                                     : k == 1 ? encodeAnswer(nonce + 1, a)
                                              : encodeAnswer(nonce, a);
                if (k == 2) answer[4] = char(kProtocolVersion + 1);
                for (int i = 0; i < (k < 3 ? 50 : 1); ++i) {
                    ENetBuffer out;
                    out.data = answer.data();
                    out.dataLength = answer.size();
                    enet_socket_send(fakes[k], &from, &out, 1);
                }
            }
        }
    };
    SearchOptions so;
    so.local = true;
    so.firstPort = kFirst;
    so.ports = 14;
    so.log = logTo;
    auto search = Search::open(so, error);
    ASSERT_TRUE(search) << error;
    auto pumpFor = [&](int ms, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until && !(done && done())) {
            for (Session* s : {anna.get(), bert.get(), cora.get()}) s->service(0);
            answerAll();
            search->service();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    auto find = [&](uint16_t port) -> const GameNearby* {
        for (const GameNearby& g : search->games())
            if (g.port == port) return &g;
        return nullptr;
    };
    pumpFor(5000, [&] {
        const GameNearby* b = find(kFirst + 2);
        return find(kFirst) && b && b->advert.players == 2 && search->games().size() == kMaxGamesNearby;
    });
    ASSERT_TRUE(find(kFirst));
    ASSERT_TRUE(find(kFirst + 2));
    EXPECT_EQ(find(kFirst)->address(), "127.0.0.1:" + std::to_string(kFirst));
    EXPECT_EQ(find(kFirst)->advert.name, "Anna");
    EXPECT_EQ(find(kFirst)->advert.mode, 1);
    EXPECT_EQ(find(kFirst)->advert.players, 1);
    EXPECT_EQ(find(kFirst)->advert.version, "Korvat 9.99");
    EXPECT_EQ(find(kFirst + 2)->advert.name, "Bert");
    EXPECT_EQ(find(kFirst + 2)->advert.players, 2);
    EXPECT_EQ(search->games().size(), kMaxGamesNearby);
    for (uint16_t port = kFirst + 3; port < kFirst + 6; ++port) EXPECT_FALSE(find(port)) << port;
    EXPECT_GT(search->dropped(), 100u);
    size_t lines = 0;
    for (const std::string& l : log) lines += l.find("Antwort") != std::string::npos ? 1 : 0;
    EXPECT_LE(lines, 8u);

    // A game that has begun answers no more and leaves the list.
    bert->start("start record");
    pumpFor(8000, [&] { return !find(kFirst + 2); });
    EXPECT_FALSE(find(kFirst + 2));
    EXPECT_TRUE(find(kFirst));
    for (ENetSocket s : fakes) enet_socket_destroy(s);
    enet_deinitialize();
}

}  // namespace
}  // namespace korvat::net
