// A network game session over ENet: the lobby, the start, lockstep through the host, hashes,
// chat, timeouts and stalls, story pages; the limits on what arrives and its counted log; the
// simulated loss and delay of the sending side.
#include "net/session.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>

namespace korvat::net {

namespace {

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
// A drop (or receive error) is logged the first time for its sender and reason; the ones after
// it are counted and their count logged once this long after the first.
constexpr int64_t kDropSummaryMs = 10000;
// Senders and reasons counted at once at most (more share one count).
constexpr size_t kDropKeys = 64;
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
};

// The wall clock (ENet's waits).
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ENet is set up once for the process, while any session lives.
std::mutex gEnetLock;
int gEnetUsers = 0;

bool enetAcquire() {
    std::lock_guard<std::mutex> l(gEnetLock);
    if (gEnetUsers == 0 && enet_initialize() != 0) return false;
    ++gEnetUsers;
    return true;
}

void enetRelease() {
    std::lock_guard<std::mutex> l(gEnetLock);
    if (--gEnetUsers == 0) enet_deinitialize();
}

std::string addressText(const ENetAddress& a) {
    char ip[64] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}

std::string leftLine(const std::string& name) { return name + " hat das Spiel verlassen"; }

std::string allDifferLine(uint32_t tick) {
    return "Die Spielwelten weichen bei Tick " + std::to_string(tick) + " voneinander ab; das Spiel ist beendet.";
}

std::string yoursDiffersLine(uint32_t tick) {
    return "Deine Spielwelt weicht bei Tick " + std::to_string(tick) + " ab.";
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

}  // namespace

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
    };
    // The hashes of one tick: the host's own, and the clients' as they come.
    struct HashRound {
        bool own = false;
        uint64_t hash = 0;
        HashTables tables{};
        bool decided = false;
        std::map<int, std::pair<uint64_t, HashTables>> reports;
    };
    // A counted drop: logged once, then counted until its summary.
    struct Counted {
        int64_t since = 0;
        uint64_t more = 0;
        std::string what;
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
    std::map<std::string, Counted> counted;

    ~Impl() {
        if (enet) enet_host_destroy(enet);
        if (enetHeld) enetRelease();
    }

    int64_t now() const { return opt.clock ? opt.clock() : nowMs(); }

    void log(const std::string& line) {
        if (opt.log) opt.log(line);
    }

    // Logs `line` the first time for `key`; the next ones are counted, and their count is
    // logged once kDropSummaryMs after the first (the count then starts anew).
    void countedLog(const std::string& key, const std::string& line, const std::string& what) {
        std::string k = counted.size() >= kDropKeys && !counted.count(key) ? std::string("andere") : key;
        auto it = counted.find(k);
        if (it == counted.end()) {
            counted[k] = Counted{now(), 0, what};
            log(line);
            return;
        }
        ++it->second.more;
    }

    // The counts whose time has come (all with `all`).
    void countedSummaries(bool all) {
        int64_t t = now();
        for (auto it = counted.begin(); it != counted.end();) {
            Counted& c = it->second;
            if (!all && t - c.since < kDropSummaryMs) {
                ++it;
                continue;
            }
            if (c.more > 0) {
                log("Netz: weitere " + std::to_string(c.more) + " Mal " + c.what + " in " +
                    std::to_string((t - c.since + 999) / 1000) + " s");
                // Still coming: the next ones are counted on.
                c.since = t;
                c.more = 0;
                ++it;
            } else {
                it = counted.erase(it);
            }
        }
    }

    void drop(const std::string& reason, ENetPeer* from) {
        ++dropped;
        std::string who = from ? addressText(from->address) : std::string("?");
        countedLog(who + "|" + reason, "Netz: Paket von " + who + " verworfen (" + reason + ")",
                   "Paket von " + who + " verworfen (" + reason + ")");
    }

    void message(const std::string& line) {
        messages.push_back(line);
        while (messages.size() > kMessagesKept) messages.pop_front();
    }

    void end(const std::string& text) {
        if (over) return;
        over = true;
        why = text;
        log("Netz: " + text);
    }

    std::string nameOf(int slot) const {
        if (isHost) return slot >= 0 && slot < kMaxPlayers ? slots[slot].name : std::string();
        for (const PeerInfo& p : lobby)
            if (p.slot == slot) return p.name;
        return {};
    }

    // --- sending, through the simulated loss and delay ---

    void send(ENetPeer* peer, const Packet& p) {
        if (!peer) return;
        bool rel = reliable(p.type);
        std::string bytes = encode(p);
        // Nothing goes out that the other side's reader would refuse: it would be lost.
        if (bytes.size() > kMaxPacketBytes) {
            countedLog("zu lang|" + std::to_string(int(p.type)),
                       "Netz: Paket nicht gesendet (" + std::to_string(bytes.size()) + " Bytes, zu lang)",
                       "ein zu langes Paket nicht gesendet");
            return;
        }
        int64_t due = now() + opt.delayMs;
        if (opt.loss > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < opt.loss) {
            if (!rel) return;
            // A reliable packet lost on the way comes later, as its repeat would.
            due += std::max<int64_t>(2 * int64_t(opt.delayMs), 100);
        }
        outq.push_back(Outgoing{due, peer, rel, std::move(bytes)});
        flushOut(false);
    }

    // Sends what is due (everything with `all`); a reliable packet never overtakes an earlier
    // one to the same peer.
    void flushOut(bool all) {
        if (outq.empty()) return;
        int64_t now = this->now();
        std::vector<ENetPeer*> blocked;
        bool sent = false;
        for (auto it = outq.begin(); it != outq.end();) {
            bool isBlocked = it->reliable &&
                             std::find(blocked.begin(), blocked.end(), it->peer) != blocked.end();
            if (!all && (it->due > now || isBlocked)) {
                if (it->reliable && !isBlocked) blocked.push_back(it->peer);
                ++it;
                continue;
            }
            ENetPacket* pk = enet_packet_create(it->bytes.data(), it->bytes.size(),
                                                it->reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
            if (pk && enet_peer_send(it->peer, it->reliable ? kChannelReliable : kChannelFrames, pk) != 0) {
                enet_packet_destroy(pk);
                countedLog("senden", "Netz: ENet nimmt ein Paket nicht an", "ein Paket nicht angenommen");
            }
            sent = true;
            it = outq.erase(it);
        }
        if (sent) enet_host_flush(enet);
    }

    void forgetOutgoing(ENetPeer* peer) {
        outq.erase(std::remove_if(outq.begin(), outq.end(),
                                  [&](const Outgoing& o) { return o.peer == peer; }),
                   outq.end());
    }

    int64_t nextDue() const {
        int64_t d0 = INT64_MAX;
        for (const Outgoing& o : outq) d0 = std::min(d0, o.due);
        return d0;
    }

    // --- the host ---

    bool computerAt(int s, uint32_t tick) const {
        const Slot& sl = slots[s];
        return !sl.used || (sl.gone && tick >= sl.computerFrom) || sl.stalled;
    }

    uint8_t computerMaskAt(uint32_t tick) const {
        uint8_t m = 0;
        for (int s = 0; s < kMaxPlayers; ++s)
            if (computerAt(s, tick)) m = uint8_t(m | (1u << s));
        return m;
    }

    uint8_t hostWaitingMask() const {
        if (!started) return 0;
        uint32_t t = lastTick + 1;
        uint8_t m = 0;
        for (int s = 0; s < kMaxPlayers; ++s)
            if (!computerAt(s, t) && !slots[s].frames.count(t)) m = uint8_t(m | (1u << s));
        return m;
    }

    void sendLobby() {
        Packet p;
        p.type = Msg::Lobby;
        for (int s = 0; s < kMaxPlayers; ++s)
            if (slots[s].used) p.lobby.push_back(LobbyEntry{uint8_t(s), !slots[s].gone, slots[s].name});
        for (int s = 1; s < kMaxPlayers; ++s)
            if (slots[s].used && !slots[s].gone) send(slots[s].peer, p);
        rebuildLobby();
    }

    void rebuildLobby() {
        if (!isHost) return;
        lobby.clear();
        for (int s = 0; s < kMaxPlayers; ++s)
            if (slots[s].used) lobby.push_back(PeerInfo{s, slots[s].name, !slots[s].gone});
    }

    // An event about `slot` to every other client (and to that one too with `toItself`).
    void sendEvent(EventKind kind, int slot, bool toItself = false) {
        Packet p;
        p.type = Msg::Event;
        p.kind = uint8_t(kind);
        p.slot = uint8_t(slot);
        for (int s = 1; s < kMaxPlayers; ++s)
            if ((s != slot || toItself) && slots[s].used && !slots[s].gone) send(slots[s].peer, p);
    }

    void sendBundles(int s) {
        Slot& sl = slots[s];
        Packet p;
        p.type = Msg::Bundles;
        p.ack = started ? sl.frameContig : 0;
        p.stamp = uint32_t(std::max<int64_t>(1, now() - t0));
        p.delay = uint8_t(d);
        p.mask = hostWaitingMask();
        uint32_t from = std::max(sl.bundleAck + 1, base);
        p.tick = from;
        if (started)
            for (uint32_t t = from; t <= lastTick && p.bundles.size() < kMaxBundlesPerPacket; ++t)
                p.bundles.push_back(bundles[t - base]);
        send(sl.peer, p);
        sl.lastSent = now();
        sl.sentFrameAck = p.ack;
    }

    void sendBundlesToAll() {
        for (int s = 1; s < kMaxPlayers; ++s)
            if (slots[s].used && !slots[s].gone) sendBundles(s);
    }

    // Bundles every tick whose frames are all here.
    void tryBundle() {
        if (!started) return;
        bool made = false;
        while (lastTick + 1 - base < kMaxQueuedTicks) {
            uint32_t t = lastTick + 1;
            Bundle b;
            bool whole = true;
            for (int s = 1; s < kMaxPlayers; ++s)
                if (slots[s].stalled && !slots[s].gone && slots[s].frames.count(t)) comeBack(s, t);
            for (int s = 0; s < kMaxPlayers && whole; ++s) {
                if (computerAt(s, t)) {
                    b.computer = uint8_t(b.computer | (1u << s));
                    continue;
                }
                auto it = slots[s].frames.find(t);
                if (it == slots[s].frames.end()) whole = false;
                else b.frames[s] = it->second;
            }
            if (!whole) break;
            for (Slot& sl : slots) sl.frames.erase(t);
            bundles.push_back(b);
            lastTick = t;
            made = true;
        }
        if (made) sendBundlesToAll();
    }

    // A player leaves (or is dropped): before the start the place is free again, after it the
    // computer flies the ship from the next tick not yet bundled. What was sent to it goes out
    // before the goodbye where it says why (its world differs).
    void dropPlayer(int s, Reason reason) {
        Slot& sl = slots[s];
        if (!sl.used || sl.gone) return;
        std::string name = sl.name;
        sendEvent(reason == kReasonTimeout  ? EventKind::TimedOut
                  : reason == kReasonDesync ? EventKind::Desynced
                                            : EventKind::Left,
                  s);
        if (sl.peer) {
            sl.peer->data = nullptr;
            if (reason == kReasonDesync) {
                for (Outgoing& o : outq)
                    if (o.peer == sl.peer) o.due = 0;
                flushOut(false);
                forgetOutgoing(sl.peer);
                enet_peer_disconnect_later(sl.peer, reason);
            } else {
                forgetOutgoing(sl.peer);
                enet_peer_disconnect(sl.peer, reason);
            }
            sl.peer = nullptr;
        }
        if (started) {
            sl.gone = true;
            sl.stalled = false;
            sl.computerFrom = lastTick + 1;
            sl.frames.clear();
            log("Netz: " + name + " ab Tick " + std::to_string(sl.computerFrom) + " vom Computer geflogen" +
                (reason == kReasonTimeout  ? " (keine Antwort)"
                 : reason == kReasonDesync ? " (Spielwelt weicht ab)"
                                           : " (hat das Spiel verlassen)"));
        } else {
            sl = Slot{};
        }
        message(leftLine(name) + (reason == kReasonDesync ? " (Spielwelt weicht ab)" : ""));
        sendLobby();
        tryBundle();
        trim();
    }

    // A connected player whose frames the game waited for too long: the computer flies its
    // ship from the next tick not yet bundled, until its frames come again.
    void stallPlayer(int s) {
        Slot& sl = slots[s];
        sl.stalled = true;
        sl.waitedSince = 0;
        log("Netz: " + sl.name + " ab Tick " + std::to_string(lastTick + 1) +
            " vom Computer geflogen (keine Eingaben seit " + std::to_string(opt.stallMs / 1000) + " s)");
        message(sl.name + " wird vom Computer geflogen (keine Eingaben)");
        sendEvent(EventKind::Stalled, s, true);
        tryBundle();
    }

    // Its frame for `tick`, the next to bundle, is here: it flies its ship again from there.
    void comeBack(int s, uint32_t tick) {
        Slot& sl = slots[s];
        sl.stalled = false;
        sl.waitedSince = 0;
        log("Netz: " + sl.name + " fliegt ab Tick " + std::to_string(tick) + " wieder selbst");
        message(sl.name + " fliegt wieder selbst");
        sendEvent(EventKind::Back, s, true);
    }

    void hostHello(ENetPeer* peer, const Packet& p) {
        if (peer->data) {
            drop("zweite Begr\xfc\xdfung", peer);
            return;
        }
        strangers.erase(peer);
        if (started) {
            enet_peer_disconnect_later(peer, kReasonStarted);
            return;
        }
        int s = 1;
        while (s < kMaxPlayers && slots[s].used) ++s;
        if (s >= kMaxPlayers) {
            enet_peer_disconnect_later(peer, kReasonFull);
            return;
        }
        std::string name = cleanText(p.text, kMaxNameBytes);
        if (name.empty()) name = "Spieler " + std::to_string(s + 1);
        for (int o = 0; o < kMaxPlayers; ++o)
            if (slots[o].used && slots[o].name == name) {
                name = name.substr(0, kMaxNameBytes - 2) + " " + std::to_string(s + 1);
                break;
            }
        Slot& sl = slots[s];
        sl = Slot{};
        sl.used = true;
        sl.name = name;
        sl.peer = peer;
        sl.lastHeard = now();
        peer->data = reinterpret_cast<void*>(intptr_t(s + 1));
        Packet w;
        w.type = Msg::Welcome;
        w.slot = uint8_t(s);
        send(peer, w);
        sendLobby();
        sendEvent(EventKind::Joined, s);
        message(name + " ist dabei");
        log("Netz: " + name + " (" + addressText(peer->address) + ") auf Platz " + std::to_string(s + 1));
    }

    void hostFrames(int s, ENetPeer* peer, const Packet& p) {
        Slot& sl = slots[s];
        if (p.ack > lastTick) return drop("unm\xf6glicher Tick", peer);
        if (!p.frames.empty()) {
            if (!started) return drop("Eingaben vor dem Start", peer);
            if (p.tick + (p.frames.size() - 1) > lastTick + kFrameWindow)
                return drop("Tick au\xdf" "erhalb des Fensters", peer);
        }
        if (p.stamp != 0) {
            // The round trip from the protocol's stamps: from the stamp's sending to the echo's
            // arrival, less the time the client held it. Neither side's pace of looking at the
            // socket counts: the echo is taken as arrived at the host's look before the one
            // that found it, the stamp as held since the client's look before the one that
            // found it (both bounds from below).
            int64_t sample = arrivedAfter - t0 - int64_t(p.stamp) - int64_t(p.hold);
            if (sample <= 10000) {
                sample = std::max<int64_t>(0, sample);
                sl.srtt = sl.srtt < 0 ? double(sample) : sl.srtt * 0.875 + double(sample) * 0.125;
            }
        }
        if (!started) return;
        sl.bundleAck = std::max(sl.bundleAck, p.ack);
        for (size_t i = 0; i < p.frames.size(); ++i) {
            uint32_t t = p.tick + uint32_t(i);
            if (t > lastTick) sl.frames.emplace(t, p.frames[i]);
        }
        sl.frameContig = std::max(sl.frameContig, lastTick);
        while (sl.frames.count(sl.frameContig + 1)) ++sl.frameContig;
        tryBundle();
        trim();
    }

    void hostHash(int s, ENetPeer* peer, const Packet& p) {
        if (!started || p.tick > lastTick) return drop("unm\xf6glicher Tick", peer);
        if (!rounds.empty() && p.tick < rounds.begin()->first && rounds.size() >= kHashesKept)
            return;  // too old to compare
        HashRound& r = rounds[p.tick];
        if (r.reports.count(s)) return drop("Pr\xfc" "fsumme doppelt", peer);
        r.reports[s] = {p.hash, p.tables};
        if (r.decided) {
            // A late one: its own verdict.
            if (r.own && p.hash != r.hash) clientDiffers(s, p.tick, differingTables(r.tables, p.tables));
        } else {
            decide(p.tick, false);
        }
        while (rounds.size() > kHashesKept) rounds.erase(rounds.begin());
    }

    // The host's own hash of `tick`: the rounds before it are decided now with what came.
    void hostOwnHash(uint32_t tick, uint64_t hash, const HashTables& tables) {
        HashRound& r = rounds[tick];
        r.own = true;
        r.hash = hash;
        r.tables = tables;
        for (auto& [t, round] : rounds)
            if (t < tick && !round.decided && round.own) decide(t, true);
        decide(tick, false);
        while (rounds.size() > kHashesKept) rounds.erase(rounds.begin());
    }

    // A round is decided once the host's own hash and every playing client's are there (or,
    // with `force`, with those there are). Clients whose hash differs leave; when every client
    // (two at least) differs from the host, the host's world is the odd one: the game ends.
    void decide(uint32_t tick, bool force) {
        auto it = rounds.find(tick);
        if (it == rounds.end() || it->second.decided || !it->second.own || desynced) return;
        HashRound& r = it->second;
        if (!force)
            for (int s = 1; s < kMaxPlayers; ++s)
                if (slots[s].used && !slots[s].gone && !slots[s].stalled && !r.reports.count(s)) return;
        r.decided = true;
        std::vector<std::pair<int, uint8_t>> differ;
        int agree = 0;
        for (const auto& [s, h] : r.reports) {
            if (!slots[s].used || slots[s].gone) continue;
            if (h.first == r.hash) ++agree;
            else differ.emplace_back(s, differingTables(r.tables, h.second));
        }
        if (differ.empty()) return;
        if (agree == 0 && differ.size() >= 2) {
            uint8_t mask = 0;
            for (const auto& [s, m] : differ) {
                log("Netz: Welt von " + nameOf(s) + " weicht bei Tick " + std::to_string(tick) +
                    " von der eigenen ab (" + tableNames(m) + ")");
                mask = uint8_t(mask | m);
            }
            allDiffer(tick, mask);
            return;
        }
        for (const auto& [s, m] : differ) clientDiffers(s, tick, m);
    }

    void clientDiffers(int s, uint32_t tick, uint8_t mask) {
        if (!slots[s].used || slots[s].gone) return;
        log("Netz: Welt von " + nameOf(s) + " weicht bei Tick " + std::to_string(tick) + " ab (" +
            tableNames(mask) + "); " + nameOf(s) + " verl\xe4sst das Spiel");
        Packet p;
        p.type = Msg::Desync;
        p.kind = uint8_t(DesyncKind::Yours);
        p.mask = mask;
        p.tick = tick;
        send(slots[s].peer, p);
        dropPlayer(s, kReasonDesync);
    }

    // The host's world differs from every client's: the game is over for everyone.
    void allDiffer(uint32_t tick, uint8_t mask) {
        desynced = true;
        desyncTick = tick;
        log("Netz: die eigene Welt weicht bei Tick " + std::to_string(tick) + " von allen anderen ab (" +
            tableNames(mask) + ")");
        Packet p;
        p.type = Msg::Desync;
        p.kind = uint8_t(DesyncKind::All);
        p.mask = mask;
        p.tick = tick;
        for (int s = 1; s < kMaxPlayers; ++s)
            if (slots[s].used && !slots[s].gone) send(slots[s].peer, p);
        end(allDifferLine(tick));
    }

    void hostChat(int s, ENetPeer* peer, const Packet& p) {
        std::string text = cleanText(p.text, kMaxChatBytes);
        if (text.empty()) return;
        if (!slots[s].chat.take(now(), kChatLines, kChatWindowMs)) {
            ++dropped;
            return countedLog("chat|" + std::to_string(s),
                              "Netz: Chatzeile von " + slots[s].name + " (" + addressText(peer->address) +
                                  ") verworfen (mehr als " + std::to_string(kChatLines) + " Zeilen in " +
                                  std::to_string(kChatWindowMs / 1000) + " s)",
                              "eine Chatzeile von " + slots[s].name + " verworfen (zu schnell)");
        }
        relayChat(s, text);
    }

    void relayChat(int s, const std::string& text) {
        Packet p;
        p.type = Msg::ChatLine;
        p.slot = uint8_t(s);
        p.text = text;
        for (int o = 1; o < kMaxPlayers; ++o)
            if (slots[o].used && !slots[o].gone) send(slots[o].peer, p);
        message(slots[s].name + ": " + text);
    }

    void hostReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
        Packet p;
        if (const char* bad = decode(data, size, p)) return drop(bad, peer);
        if (fromHost(p.type)) return drop("falsche Richtung", peer);
        if (channel != (reliable(p.type) ? kChannelReliable : kChannelFrames))
            return drop("falscher Kanal", peer);
        if (p.type == Msg::Hello) return hostHello(peer, p);
        int s = int(reinterpret_cast<intptr_t>(peer->data)) - 1;
        if (s < 1 || s >= kMaxPlayers || slots[s].peer != peer) return drop("unbekannter Spieler", peer);
        slots[s].lastHeard = now();
        switch (p.type) {
        case Msg::Frames: return hostFrames(s, peer, p);
        case Msg::Hash: return hostHash(s, peer, p);
        case Msg::Chat: return hostChat(s, peer, p);
        default: return drop("falsche Richtung", peer);
        }
    }

    void hostHousekeeping() {
        int64_t now = this->now();
        uint8_t waiting = hostWaitingMask();
        // The game waits for a player when the host's own frame of the next tick is there and
        // that player's is not; a wait counts while it is for the same tick.
        const uint32_t next = lastTick + 1;
        const bool hostReady = started && slots[0].frames.count(next) > 0;
        for (int s = 1; s < kMaxPlayers; ++s) {
            Slot& sl = slots[s];
            if (!sl.used || sl.gone) continue;
            if (now - sl.lastHeard > opt.timeoutMs) {
                log("Netz: " + sl.name + " antwortet nicht mehr");
                dropPlayer(s, kReasonTimeout);
                continue;
            }
            // Connected, but the game waits for its frames: after stallMs the computer flies it.
            if (hostReady && !sl.stalled && (waiting & (1u << s))) {
                if (sl.waitedSince == 0 || sl.waitedFor != next) {
                    sl.waitedSince = now;
                    sl.waitedFor = next;
                } else if (now - sl.waitedSince >= opt.stallMs) {
                    stallPlayer(s);
                }
            } else {
                sl.waitedSince = 0;
            }
            if (sl.stalled && lastTick > sl.bundleAck + kStalledBehind) {
                log("Netz: " + sl.name + " ist zu weit zur\xfc" "ck");
                dropPlayer(s, kReasonTimeout);
                continue;
            }
            bool owed = (started && sl.bundleAck < lastTick) || sl.frameContig != sl.sentFrameAck;
            if (now - sl.lastSent >= (owed ? kResendMs : kHeartbeatMs)) sendBundles(s);
        }
        for (auto it = strangers.begin(); it != strangers.end();) {
            if (now - it->second > opt.timeoutMs) {
                enet_peer_disconnect(it->first, kReasonTimeout);
                it = strangers.erase(it);
            } else {
                ++it;
            }
        }
        if (now - lastDelayCheck >= kDelayCheckMs) {
            lastDelayCheck = now;
            double rtt = 0;
            for (int s = 1; s < kMaxPlayers; ++s)
                if (slots[s].used && !slots[s].gone && !slots[s].stalled) rtt = std::max(rtt, slots[s].srtt);
            int want = std::clamp(int(std::ceil(rtt / 60.0)) + 1, kMinDelay, kMaxDelay);
            if (want > d) {
                d = want;
                lowerChecks = 0;
                log("Netz: Eingabeverz\xf6gerung " + std::to_string(d) + " Ticks (Umlauf " +
                    std::to_string(int(rtt)) + " ms)");
            } else if (want < d) {
                if (++lowerChecks >= kDelayLowerChecks) {
                    --d;
                    lowerChecks = 0;
                    log("Netz: Eingabeverz\xf6gerung " + std::to_string(d) + " Ticks (Umlauf " +
                        std::to_string(int(rtt)) + " ms)");
                }
            } else {
                lowerChecks = 0;
            }
        }
    }

    // --- the client ---

    void sendFrames() {
        Packet p;
        p.type = Msg::Frames;
        p.ack = started ? lastTick : 0;
        p.stamp = echoStamp;
        p.hold = echoStamp ? uint16_t(std::clamp<int64_t>(now() - stampAt, 0, 65535)) : 0;
        p.tick = frameAck + 1;
        if (started)
            for (size_t i = 0; i < myFrames.size() && i < kMaxFramesPerPacket; ++i)
                p.frames.push_back(myFrames[i]);
        send(server, p);
        lastSentHost = now();
        sentBundleAck = p.ack;
    }

    void clientBundles(const Packet& p) {
        if (started) {
            // Bundles from a start not yet here are sent again; acks beyond what this peer
            // sent or a gap in the ticks are no host's.
            if (p.ack > lastSubmitted) return drop("unm\xf6glicher Tick", server);
            if (!p.bundles.empty() && p.tick > lastTick + 1)
                return drop("L\xfc" "cke in den Ticks", server);
        }
        // A new stamp is echoed at once, as held since this peer's look before the one that
        // found it (see hostFrames).
        bool fresh = p.stamp != echoStamp;
        echoStamp = p.stamp;
        stampAt = arrivedAfter;
        d = p.delay;
        waitingMask = p.mask;
        if (!started) {
            if (fresh && local >= 0) sendFrames();
            return;
        }
        while (frameAck < p.ack) {
            ++frameAck;
            if (!myFrames.empty()) myFrames.pop_front();
        }
        for (size_t i = 0; i < p.bundles.size(); ++i) {
            uint32_t t = p.tick + uint32_t(i);
            if (t <= lastTick) continue;
            if (t - base >= kMaxQueuedTicks) break;
            bundles.push_back(p.bundles[i]);
            lastTick = t;
        }
        if (fresh) sendFrames();
    }

    void clientReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
        if (peer != server) return drop("unbekannter Absender", peer);
        lastHeardHost = now();
        Packet p;
        if (const char* bad = decode(data, size, p)) return drop(bad, peer);
        if (!fromHost(p.type)) return drop("falsche Richtung", peer);
        if (channel != (reliable(p.type) ? kChannelReliable : kChannelFrames))
            return drop("falscher Kanal", peer);
        switch (p.type) {
        case Msg::Welcome:
            if (local >= 0) return drop("zweite Begr\xfc\xdfung", peer);
            local = p.slot;
            log("Netz: aufgenommen auf Platz " + std::to_string(local + 1));
            return;
        case Msg::Lobby:
            lobby.clear();
            for (const LobbyEntry& e : p.lobby) lobby.push_back(PeerInfo{e.slot, e.name, e.connected});
            return;
        case Msg::Start:
            if (started || local < 0) return drop("unerwarteter Start", peer);
            if (p.mask & (1u << local)) return drop("unbekannter Platz", peer);
            started = true;
            blob = p.text;
            lastSubmitted = kStartDelay;
            frameAck = kStartDelay;
            return;
        case Msg::Bundles:
            return clientBundles(p);
        case Msg::Desync:
            if (!started) return drop("unerwartete Pr\xfc" "fsumme", peer);
            desynced = true;
            desyncTick = p.tick;
            if (DesyncKind(p.kind) == DesyncKind::Yours) {
                log("Netz: die eigene Welt weicht bei Tick " + std::to_string(p.tick) + " von der des Gastgebers ab (" +
                    tableNames(p.mask) + ")");
                end(yoursDiffersLine(p.tick));
            } else {
                log("Netz: die Welt des Gastgebers weicht bei Tick " + std::to_string(p.tick) +
                    " von allen anderen ab (" + tableNames(p.mask) + ")");
                end(allDifferLine(p.tick));
            }
            return;
        case Msg::Page:
            pageTurnedUpTo = std::max(pageTurnedUpTo, p.tick);
            return;
        case Msg::ChatLine: {
            std::string name = nameOf(p.slot);
            if (name.empty()) return drop("unbekannter Spieler", peer);
            if (!chatTaken[p.slot].take(now(), kChatLinesTaken, kChatWindowMs)) {
                ++dropped;
                return countedLog("chat|" + std::to_string(p.slot),
                                  "Netz: Chatzeile von " + name + " verworfen (zu viele in " +
                                      std::to_string(kChatWindowMs / 1000) + " s)",
                                  "eine Chatzeile von " + name + " verworfen (zu schnell)");
            }
            message(name + ": " + p.text);
            return;
        }
        case Msg::Event: {
            std::string name = nameOf(p.slot);
            if (name.empty()) return drop("unbekannter Spieler", peer);
            const bool me = p.slot == local;
            switch (EventKind(p.kind)) {
            case EventKind::Joined: message(name + " ist dabei"); break;
            case EventKind::Desynced: message(leftLine(name) + " (Spielwelt weicht ab)"); break;
            case EventKind::Stalled:
                message(me ? std::string("Der Computer fliegt dein Schiff, bis deine Eingaben wieder ankommen")
                           : name + " wird vom Computer geflogen (keine Eingaben)");
                break;
            case EventKind::Back: message(me ? std::string("Du fliegst wieder selbst") : name + " fliegt wieder selbst"); break;
            default: message(leftLine(name)); break;
            }
            return;
        }
        default:
            return drop("falsche Richtung", peer);
        }
    }

    void clientHousekeeping() {
        if (over) return;
        int64_t now = this->now();
        if (now - lastHeardHost > opt.timeoutMs) {
            end(connected ? "Der Gastgeber antwortet nicht mehr."
                          : "Keine Verbindung zu " + serverText + ".");
            return;
        }
        // Nothing but the hello goes out before the host has given us a place.
        if (!connected || local < 0) return;
        bool owed = !myFrames.empty() || (started && lastTick != sentBundleAck);
        if (now - lastSentHost >= (owed ? kResendMs : kHeartbeatMs)) sendFrames();
    }

    void clientDisconnected(uint32_t reason) {
        server = nullptr;
        switch (reason) {
        case kReasonFull: end("Das Spiel ist voll (h\xf6" "chstens " + std::to_string(kMaxPlayers) + " Spieler)."); break;
        case kReasonStarted: end("Das Spiel hat schon begonnen."); break;
        case kReasonVersion: end("Der Gastgeber spielt eine andere Version des Spiels."); break;
        case kReasonHostLeft: end("Der Gastgeber hat das Spiel beendet."); break;
        case kReasonTimeout: end("Der Gastgeber hat die Verbindung getrennt (keine Antwort)."); break;
        case kReasonDesync: end("Deine Spielwelt weicht von der des Gastgebers ab."); break;
        case kReasonDesyncAll: end("Die Spielwelten weichen voneinander ab; das Spiel ist beendet."); break;
        default:
            end(connected ? "Die Verbindung zum Gastgeber ist abgebrochen."
                          : "Keine Verbindung zu " + serverText + ".");
        }
        connected = false;
    }

    // --- both ---

    void handle(const ENetEvent& e) {
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_timeout(e.peer, 0, uint32_t(opt.timeoutMs) * 2, uint32_t(opt.timeoutMs) * 2);
            if (isHost) {
                e.peer->data = nullptr;
                if (e.data != kProtocolVersion) {
                    std::string who = addressText(e.peer->address);
                    countedLog(who + "|Version", "Netz: " + who + " spielt eine andere Version",
                               who + " mit anderer Version abgewiesen");
                    enet_peer_disconnect(e.peer, kReasonVersion);
                } else {
                    strangers[e.peer] = now();
                }
            } else if (e.peer == server) {
                connected = true;
                lastHeardHost = now();
                Packet h;
                h.type = Msg::Hello;
                h.text = localName;
                send(server, h);
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (isHost) {
                strangers.erase(e.peer);
                int s = int(reinterpret_cast<intptr_t>(e.peer->data)) - 1;
                forgetOutgoing(e.peer);
                if (s >= 1 && s < kMaxPlayers && slots[s].peer == e.peer) {
                    slots[s].peer = nullptr;
                    e.peer->data = nullptr;
                    dropPlayer(s, kReasonLeft);
                }
            } else if (e.peer == server) {
                forgetOutgoing(e.peer);
                clientDisconnected(e.data);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (isHost) hostReceive(e.peer, e.channelID, e.packet->data, e.packet->dataLength);
            else if (!over) clientReceive(e.peer, e.channelID, e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
            break;
        default:
            break;
        }
    }

    void housekeeping() {
        if (isHost) hostHousekeeping();
        else clientHousekeeping();
        flushOut(false);
        countedSummaries(false);
    }

    // The host forgets bundles every client holds and the game is done with; a client those
    // its game is done with.
    void trim() {
        uint32_t upTo = std::min(released, lastTick);
        if (isHost)
            for (int s = 1; s < kMaxPlayers; ++s)
                if (slots[s].used && !slots[s].gone) upTo = std::min(upTo, slots[s].bundleAck);
        while (!bundles.empty() && base <= upTo) {
            bundles.pop_front();
            ++base;
        }
    }

    void put(uint32_t tick, const InputFrame& f) {
        lastSubmitted = tick;
        if (isHost) {
            slots[0].frames.emplace(tick, f);
        } else {
            myFrames.push_back(f);
        }
    }
};

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<Session> Session::host(uint16_t port, const std::string& name, NetOptions o,
                                       std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->opt = std::move(o);
    impl->isHost = true;
    impl->rng.seed(uint32_t(nowMs()) ^ 0x9e3779b9u);
    if (!enetAcquire()) {
        error = "Das Netzwerk l\xe4sst sich nicht starten.";
        return nullptr;
    }
    impl->enetHeld = true;
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = port;
    impl->enet = enet_host_create(&a, kEnetPeers, kChannels, 0, 0);
    if (!impl->enet) {
        error = "Port " + std::to_string(port) + " l\xe4sst sich nicht \xf6" "ffnen (belegt oder nicht erlaubt).";
        return nullptr;
    }
    impl->enet->maximumPacketSize = kEnetPacketLimit;
    impl->enet->maximumWaitingData = 4 * kEnetPacketLimit;
    impl->t0 = impl->looked = impl->arrivedAfter = impl->now();
    impl->local = 0;
    impl->localName = cleanText(name, kMaxNameBytes);
    if (impl->localName.empty()) impl->localName = "Spieler 1";
    Impl::Slot& me = impl->slots[0];
    me.used = true;
    me.name = impl->localName;
    impl->rebuildLobby();
    std::unique_ptr<Session> s(new Session(std::move(impl)));
    s->impl_->log("Netz: Spiel er\xf6" "ffnet auf Port " + std::to_string(s->port()));
    return s;
}

std::unique_ptr<Session> Session::join(const std::string& hostAndPort, const std::string& name,
                                       NetOptions o, std::string& error) {
    size_t colon = hostAndPort.rfind(':');
    std::string hostName = colon == std::string::npos ? std::string() : hostAndPort.substr(0, colon);
    std::string portText = colon == std::string::npos ? std::string() : hostAndPort.substr(colon + 1);
    long port = 0;
    bool digits = !portText.empty() && portText.size() <= 5 &&
                  std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) port = std::strtol(portText.c_str(), nullptr, 10);
    if (hostName.empty() || !digits || port < 1 || port > 65535) {
        error = "\x84" + hostAndPort + "\x93 ist keine Adresse (Rechner:Port, etwa 127.0.0.1:47000).";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->opt = std::move(o);
    impl->rng.seed(uint32_t(nowMs()) ^ 0x7f4a7c15u);
    if (!enetAcquire()) {
        error = "Das Netzwerk l\xe4sst sich nicht starten.";
        return nullptr;
    }
    impl->enetHeld = true;
    ENetAddress a{};
    if (enet_address_set_host(&a, hostName.c_str()) != 0) {
        error = "Den Rechner \x84" + hostName + "\x93 gibt es nicht.";
        return nullptr;
    }
    a.port = uint16_t(port);
    impl->enet = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!impl->enet) {
        error = "Das Netzwerk l\xe4sst sich nicht starten.";
        return nullptr;
    }
    impl->enet->maximumPacketSize = kEnetPacketLimit;
    impl->enet->maximumWaitingData = 4 * kEnetPacketLimit;
    impl->t0 = impl->looked = impl->arrivedAfter = impl->now();
    impl->server = enet_host_connect(impl->enet, &a, kChannels, kProtocolVersion);
    if (!impl->server) {
        error = "Das Netzwerk l\xe4sst sich nicht starten.";
        return nullptr;
    }
    impl->serverText = hostName + ":" + std::to_string(port);
    impl->localName = cleanText(name, kMaxNameBytes);
    impl->lastHeardHost = impl->now();
    impl->log("Netz: verbinde mit " + impl->serverText);
    return std::unique_ptr<Session>(new Session(std::move(impl)));
}

Session::~Session() {
    if (!impl_ || !impl_->enet) return;
    Impl& m = *impl_;
    // What the simulated delay still holds goes out now: leaving loses nothing.
    m.flushOut(true);
    int waiting = 0;
    m.countedSummaries(true);
    if (m.isHost) {
        for (int s = 1; s < kMaxPlayers; ++s)
            if (m.slots[s].used && !m.slots[s].gone && m.slots[s].peer) {
                enet_peer_disconnect_later(m.slots[s].peer, m.desynced ? kReasonDesyncAll : kReasonHostLeft);
                ++waiting;
            }
    } else if (m.server) {
        enet_peer_disconnect_later(m.server, kReasonLeft);
        waiting = 1;
    }
    int64_t until = nowMs() + kLeaveWaitMs;
    ENetEvent e;
    while (waiting > 0 && nowMs() < until) {
        int r = enet_host_service(m.enet, &e, uint32_t(std::max<int64_t>(1, until - nowMs())));
        if (r < 0) break;
        if (r == 0) continue;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) --waiting;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
}

void Session::service(int waitMs) {
    Impl& m = *impl_;
    int64_t until = nowMs() + std::max(0, waitMs);
    ENetEvent e;
    // Past the wait, the socket is still read empty (a bounded number of times): what waits in
    // it is taken now, not at the next call, so its time of arrival stays bounded (round trips).
    int extra = 256;
    for (;;) {
        m.housekeeping();
        int64_t now = nowMs();
        int64_t wait = std::clamp<int64_t>(until - now, 0, 5);
        if (!m.outq.empty()) wait = std::clamp<int64_t>(m.nextDue() - m.now(), 0, wait);
        int64_t before = m.looked;
        int r = enet_host_service(m.enet, &e, uint32_t(wait));
        m.looked = m.now();
        m.arrivedAfter = before;
        bool got = r > 0;
        while (r > 0) {
            m.handle(e);
            r = enet_host_check_events(m.enet, &e);
        }
        if (r < 0) {
            // A datagram ENet cannot take (larger than its buffer, say): counted as drops are.
            ++m.dropped;
            m.countedLog("Empfang", "Netz: Fehler beim Empfangen (etwa ein zu gro\xdf" "es Datagramm)",
                         "Fehler beim Empfangen");
        }
        if (nowMs() >= until && (!got || --extra <= 0)) break;
    }
    m.housekeeping();
}

bool Session::isHost() const { return impl_->isHost; }
int Session::localSlot() const { return impl_->local; }
const std::vector<PeerInfo>& Session::players() const { return impl_->lobby; }

uint16_t Session::port() const {
    if (!impl_ || !impl_->enet) return 0;
    ENetAddress a{};
    if (enet_socket_get_address(impl_->enet->socket, &a) != 0) return impl_->enet->address.port;
    return a.port;
}

void Session::start(const std::string& blob) {
    Impl& m = *impl_;
    if (!m.isHost || m.started) return;
    if (blob.size() > kMaxStartBytes) {
        m.log("Netz: Startdaten zu lang (" + std::to_string(blob.size()) + " Bytes)");
        return;
    }
    m.started = true;
    m.blob = blob;
    Packet p;
    p.type = Msg::Start;
    p.text = blob;
    p.mask = m.computerMaskAt(1);
    for (int s = 0; s < kMaxPlayers; ++s) {
        Impl::Slot& sl = m.slots[s];
        if (!sl.used) continue;
        for (uint32_t t = 1; t <= uint32_t(kStartDelay); ++t) sl.frames.emplace(t, InputFrame{});
        sl.frameContig = kStartDelay;
        sl.bundleAck = 0;
        if (s > 0) m.send(sl.peer, p);
    }
    m.lastSubmitted = kStartDelay;
    std::string names;
    for (const PeerInfo& pi : m.lobby) names += (names.empty() ? "" : ", ") + pi.name;
    m.log("Netz: Start mit " + std::to_string(m.lobby.size()) + " Spielern (" + names + ")");
    m.tryBundle();
}

bool Session::started() const { return impl_->started; }
const std::string& Session::startBlob() const { return impl_->blob; }
int Session::delay() const { return impl_->d; }

void Session::submit(uint32_t tick, const InputFrame& f) {
    Impl& m = *impl_;
    if (!m.started || m.over || tick == 0 || (!m.isHost && !m.connected)) return;
    InputFrame g = f;
    if (g.code == kCodeNone) g.code = m.carryCode;
    if (tick <= m.lastSubmitted) {
        // Already given (the delay went down): a code word waits for the next frame.
        if (f.code != kCodeNone) m.carryCode = f.code;
        return;
    }
    if (tick - m.lastSubmitted > kFrameWindow) {
        m.log("Netz: Eingabe f\xfcr Tick " + std::to_string(tick) + " zu weit voraus");
        return;
    }
    m.carryCode = 0;
    while (m.lastSubmitted + 1 < tick) {
        InputFrame held = m.lastFrame;
        held.code = kCodeNone;
        m.put(m.lastSubmitted + 1, held);
    }
    m.put(tick, g);
    m.lastFrame = g;
    if (m.isHost) {
        m.tryBundle();
    } else {
        m.sendFrames();
    }
}

bool Session::ready(uint32_t tick) const {
    const Impl& m = *impl_;
    return m.started && tick >= m.base && tick <= m.lastTick;
}

void Session::frames(uint32_t tick, InputFrame out[kMaxPlayers], bool computer[kMaxPlayers]) const {
    const Impl& m = *impl_;
    for (int s = 0; s < kMaxPlayers; ++s) {
        out[s] = InputFrame{};
        computer[s] = false;
    }
    if (!ready(tick)) return;
    const Bundle& b = m.bundles[tick - m.base];
    for (int s = 0; s < kMaxPlayers; ++s) {
        out[s] = b.frames[s];
        computer[s] = (b.computer & (1u << s)) != 0;
    }
}

void Session::release(uint32_t tick) {
    Impl& m = *impl_;
    m.released = std::max(m.released, tick);
    m.trim();
}

std::vector<std::string> Session::waitingFor() const {
    const Impl& m = *impl_;
    std::vector<std::string> names;
    if (!m.started || m.over) return names;
    if (!m.isHost && m.now() - m.lastHeardHost > kHostLateMs) {
        names.push_back(m.nameOf(0));
        return names;
    }
    uint8_t mask = m.isHost ? m.hostWaitingMask() : m.waitingMask;
    for (int s = 0; s < kMaxPlayers; ++s)
        if ((mask & (1u << s)) && s != m.local) {
            std::string n = m.nameOf(s);
            if (!n.empty()) names.push_back(n);
        }
    return names;
}

void Session::reportHash(uint32_t tick, uint64_t hash, const HashTables& tables) {
    Impl& m = *impl_;
    if (!m.started || tick == 0 || m.over) return;
    if (!m.isHost) {
        if (!m.connected) return;
        Packet p;
        p.type = Msg::Hash;
        p.tick = tick;
        p.hash = hash;
        p.tables = tables;
        m.send(m.server, p);
        return;
    }
    m.hostOwnHash(tick, hash, tables);
}

bool Session::desync(uint32_t& tick) const {
    if (!impl_->desynced) return false;
    tick = impl_->desyncTick;
    return true;
}

void Session::chat(const std::string& text) {
    Impl& m = *impl_;
    std::string t = cleanText(text, kMaxChatBytes);
    if (t.empty()) return;
    if (!m.isHost && (!m.connected || m.over || m.local < 0)) return;
    if (!m.myChat.take(m.now(), kChatLines, kChatWindowMs)) {
        m.message("Nicht gesendet: h\xf6" "chstens " + std::to_string(kChatLines) + " Zeilen in " +
                  std::to_string(kChatWindowMs / 1000) + " Sekunden");
        return;
    }
    if (m.isHost) {
        m.relayChat(0, t);
    } else {
        Packet p;
        p.type = Msg::Chat;
        p.text = t;
        m.send(m.server, p);
    }
}

bool Session::nextMessage(std::string& line) {
    Impl& m = *impl_;
    if (m.messages.empty()) return false;
    line = std::move(m.messages.front());
    m.messages.pop_front();
    return true;
}

bool Session::ended(std::string& why) const {
    if (!impl_->over) return false;
    why = impl_->why;
    return true;
}

uint64_t Session::droppedPackets() const { return impl_->dropped; }

void Session::turnPage(uint32_t tick) {
    Impl& m = *impl_;
    if (!m.isHost || !m.started || tick <= m.pageTurnedUpTo) return;
    m.pageTurnedUpTo = tick;
    Packet p;
    p.type = Msg::Page;
    p.tick = tick;
    for (int s = 1; s < kMaxPlayers; ++s)
        if (m.slots[s].used && !m.slots[s].gone) m.send(m.slots[s].peer, p);
}

bool Session::pageTurned(uint32_t tick) const { return impl_->pageTurnedUpTo >= tick; }

uint32_t Session::lastReady() const { return impl_->started ? impl_->lastTick : 0; }

}  // namespace korvat::net
