// The inside of a network game session, shared by its parts: net/channel.cpp (sending through
// the simulated loss and delay, the counted log of drops), net/host.cpp (the host's lobby,
// bundles, hashes and players), net/client.cpp (the client's side), net/session.cpp (what both
// do and the session's calls).
#pragma once

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "core/texts.h"
#include "net/countedlog.h"
#include "net/discovery.h"
#include "net/session.h"

namespace korvat::net {

constexpr uint8_t kChannelReliable = 0;
constexpr uint8_t kChannelFrames = 1;
constexpr size_t kChannels = 2;
// ENet peers of a host: the players and room to refuse a few more politely.
constexpr size_t kEnetPeers = 8;
// The host takes a player's frames up to this many ticks past its last bundle.
constexpr uint32_t kFrameWindow = 64;
// Bundles a peer holds at most (not yet released by the game, or not yet acknowledged).
constexpr uint32_t kMaxQueuedTicks = 1024;
// Repeats of unacknowledged frames and bundles, and the heartbeat of a quiet line.
constexpr int64_t kResendMs = 30;
constexpr int64_t kHeartbeatMs = 200;
// The host looks at the round trips this often to set the input delay; lowering it waits for
// this many looks in a row.
constexpr int64_t kDelayCheckMs = 500;
constexpr int kDelayLowerChecks = 6;
// A client shows the host as late when nothing came from it for this long.
constexpr int64_t kHostLateMs = 1000;
// The host's own hashes kept for comparing, the clients' waiting for the host's own.
constexpr size_t kHashesKept = 64;
// Message lines kept until the game takes them.
constexpr size_t kMessagesKept = 100;
// A player's own place is given to a newcomer of its name once its connection has been silent
// this long (its program ended without a goodbye).
constexpr int64_t kRejoinSilentMs = 2000;
// Answers a host gives to searches nearby at most in a second (more are dropped and counted).
constexpr int kAnswersPerSecond = 20;
// A client takes at most this many chat lines a player in the chat window from the host (twice
// the host's limit: lines the host let through may arrive bunched).
constexpr int kChatLinesTaken = 2 * kChatLines;
// A player the computer flies because its frames stopped is dropped when it falls this many
// bundles behind (the host keeps no more for it).
constexpr uint32_t kStalledBehind = 900;
// How long leaving waits for the other side to acknowledge.
constexpr int kLeaveWaitMs = 300;

// Why a peer is disconnected (ENet's disconnect data).
enum Reason : uint32_t {
    kReasonNone = 0,
    kReasonFull = 1,
    kReasonStarted = 2,
    kReasonVersion = 3,
    kReasonHostLeft = 4,
    kReasonTimeout = 5,
    kReasonLeft = 6,
    kReasonDesync = 7,     // the client's world differs from the host's
    kReasonDesyncAll = 8,  // the host's world differs from every client's: the game is over
    kReasonWorld = 9,      // the host cannot send its world to a player joining
    kReasonNoSeat = 10,    // a running game has no place free
};

// The wall clock (ENet's waits).
inline int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ENet is set up once for the process, while any session lives (net/channel.cpp).
bool enetAcquire();
void enetRelease();

inline std::string addressText(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}

inline std::string leftLine(const std::string& name) { return name + tr(" hat das Spiel verlassen"); }

inline std::string allDifferLine(uint32_t tick) {
    return tr("Die Spielwelten weichen bei Tick ") + std::to_string(tick) +
           tr(" voneinander ab; das Spiel ist beendet.");
}

inline std::string yoursDiffersLine(uint32_t tick) {
    return tr("Deine Spielwelt weicht bei Tick ") + std::to_string(tick) + tr(" ab.");
}

// At most `lines` times in `windowMs`: the times of the last ones.
struct RateLimit {
    std::deque<int64_t> times;
    bool take(int64_t now, int lines, int64_t windowMs) {
        while (!times.empty() && now - times.front() >= windowMs) times.pop_front();
        if (int(times.size()) >= lines) return false;
        times.push_back(now);
        return true;
    }
};
struct Session::Impl {
    struct Outgoing {
        int64_t due;
        ENetPeer* peer;
        bool reliable;
        std::string bytes;
    };
    // A player's place (the host keeps all four; a client only the lobby list).
    struct Slot {
        bool used = false;
        bool gone = false;           // left or timed out after the start
        uint32_t computerFrom = 0;   // gone: the computer flies from this tick on
        std::string name;
        std::string asked;           // the name it asked for (the host may have added a number)
        ENetPeer* peer = nullptr;
        std::map<uint32_t, InputFrame> frames;  // ticks past the last bundle
        uint32_t frameContig = 0;    // frames held up to here without a gap
        uint32_t bundleAck = 0;      // the client holds the bundles up to here
        uint32_t sentFrameAck = 0;   // frameContig as last told the client
        int64_t lastHeard = 0;
        int64_t lastSent = 0;
        double srtt = -1;            // smoothed round trip, ms (-1: not measured)
        bool stalled = false;        // connected, but the computer flies it (its frames stopped)
        int64_t waitedSince = 0;     // the game has waited for its frame since (0: it does not)
        uint32_t waitedFor = 0;      // ... of this tick
        RateLimit chat;              // its chat lines
        bool awaitingWorld = false;  // joined the running game, waits for the world
        uint32_t framesSeen = 0;     // the last tick of a frame it sent
        uint32_t agreed = 0;         // its hashes that agreed with the host's (for the log) ...
        uint32_t agreedFrom = 0;     // ... from this tick
        uint32_t agreedTo = 0;       // ... to this one
    };
    // The hashes of one tick: the host's own, and the clients' as they come.
    struct HashRound {
        bool own = false;
        uint64_t hash = 0;
        HashTables tables{};
        bool decided = false;
        std::map<int, std::pair<uint64_t, HashTables>> reports;
    };

    NetOptions opt;
    bool isHost = false;
    ENetHost* enet = nullptr;
    bool enetHeld = false;
    std::mt19937 rng{12345};
    std::deque<Outgoing> outq;
    int64_t t0 = 0;
    // The time of the last look at the socket, and of the one before the look whose events are
    // being handled: what these events bring arrived after `arrivedAfter`.
    int64_t looked = 0;
    int64_t arrivedAfter = 0;

    int local = -1;
    std::string localName;
    Slot slots[kMaxPlayers];
    std::vector<PeerInfo> lobby;
    std::map<ENetPeer*, int64_t> strangers;  // host: connected peers that have not said hello

    bool started = false;
    std::string blob;
    int d = kStartDelay;
    int lowerChecks = 0;
    int64_t lastDelayCheck = 0;

    // Lockstep: the bundles of ticks base .. lastTick.
    std::deque<Bundle> bundles;
    uint32_t base = 1;
    uint32_t lastTick = 0;  // host: last bundled; client: last held without a gap
    uint32_t released = 0;
    uint32_t lastSubmitted = 0;
    InputFrame lastFrame{};
    uint8_t carryCode = 0;

    // Client.
    ENetPeer* server = nullptr;
    std::string serverText;
    bool connected = false;
    int64_t lastHeardHost = 0;
    int64_t lastSentHost = 0;
    uint32_t frameAck = 0;            // the host holds my frames up to here
    std::deque<InputFrame> myFrames;  // my frames frameAck+1 .. lastSubmitted
    uint32_t sentBundleAck = 0;
    uint32_t echoStamp = 0;
    int64_t stampAt = 0;
    uint8_t waitingMask = 0;
    // Client joining a running game: the world as its pieces come.
    uint32_t worldTick = 0;
    uint32_t worldTotal = 0;
    uint64_t worldSumWanted = 0;
    std::string world;

    // Hashes (the host's rounds; a client's own tables for its log).
    std::map<uint32_t, HashRound> rounds;
    std::map<uint32_t, HashTables> ownTables;
    bool desynced = false;
    uint32_t desyncTick = 0;

    // Story pages: the host turned the pages of the ticks up to here.
    uint32_t pageTurnedUpTo = 0;

    // Chat: this peer's own lines; a client's of each player from the host.
    RateLimit myChat;
    RateLimit chatTaken[kMaxPlayers];

    std::deque<std::string> messages;
    bool over = false;
    std::string why;
    uint64_t dropped = 0;
    // A drop (or receive error) is logged the first time for its sender and reason; the ones
    // after it are counted (net/countedlog.h).
    CountedLog counts;
    // The answers to searches nearby.
    RateLimit answers;
    // The session whose socket ENet is reading (its look at each datagram finds it here).
    static thread_local Impl* serving;

    ~Impl() {
        if (enet) enet_host_destroy(enet);
        if (enetHeld) enetRelease();
    }

    int64_t now() const { return opt.clock ? opt.clock() : nowMs(); }

    void log(const std::string& line);

    void countedLog(const std::string& key, const std::string& line, const std::string& what);

    void countedSummaries(bool all);
    // ENet's look at each datagram first: a search nearby's query is answered (a host in its
    // lobby) and taken; anything else goes on to ENet.
    static int intercept(ENetHost* host, ENetEvent* event);
    void answerQuery(const ENetAddress& from, uint32_t nonce, uint8_t version);

    void drop(const std::string& reason, ENetPeer* from);

    void message(const std::string& line);

    void end(const std::string& text);

    std::string nameOf(int slot) const;


    // --- sending, through the simulated loss and delay ---

    void send(ENetPeer* peer, const Packet& p);

    void flushOut(bool all);

    void forgetOutgoing(ENetPeer* peer);

    int64_t nextDue() const;


    // --- the host ---

    bool computerAt(int s, uint32_t tick) const;

    uint8_t computerMaskAt(uint32_t tick) const;

    uint8_t hostWaitingMask() const;

    void sendLobby();

    void rebuildLobby();

    void sendEvent(EventKind kind, int slot, bool toItself = false);

    void sendBundles(int s);

    void sendBundlesToAll();

    void tryBundle();

    void dropPlayer(int s, Reason reason);

    void stallPlayer(int s);

    void comeBack(int s, uint32_t tick);

    void hostHello(ENetPeer* peer, const Packet& p);
    void hostLateHello(ENetPeer* peer, const Packet& p);
    void welcome(ENetPeer* peer, int s);
    uint32_t frameAckFor(const Slot& sl) const;
    void agreedWith(int s, uint32_t tick);
    void logAgreed(int s);

    void hostFrames(int s, ENetPeer* peer, const Packet& p);

    void hostHash(int s, ENetPeer* peer, const Packet& p);

    void hostOwnHash(uint32_t tick, uint64_t hash, const HashTables& tables);

    void decide(uint32_t tick, bool force);

    void clientDiffers(int s, uint32_t tick, uint8_t mask);

    void allDiffer(uint32_t tick, uint8_t mask);

    void hostChat(int s, ENetPeer* peer, const Packet& p);

    void relayChat(int s, const std::string& text);

    void hostReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size);

    void hostHousekeeping();


    // --- the client ---

    void sendFrames();

    void clientBundles(const Packet& p);
    void clientWorld(const Packet& p);

    void clientReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size);

    void clientHousekeeping();

    void clientDisconnected(uint32_t reason);


    // --- both ---

    void handle(const ENetEvent& e);

    void housekeeping();

    void trim();

    void put(uint32_t tick, const InputFrame& f);
};

}  // namespace korvat::net
