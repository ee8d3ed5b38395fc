// A network game session over ENet: the lobby, the start, lockstep through the host, hashes,
// chat, timeouts; the simulated loss and delay of the sending side.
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
// Drop log lines: every one of the first ones, then one in so many.
constexpr uint64_t kLoggedDrops = 50;
constexpr uint64_t kDropLogEvery = 1000;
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
};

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
    };

    NetOptions opt;
    bool isHost = false;
    ENetHost* enet = nullptr;
    bool enetHeld = false;
    std::mt19937 rng{12345};
    std::deque<Outgoing> outq;
    int64_t t0 = nowMs();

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

    // Hashes.
    std::map<uint32_t, uint64_t> ownHashes;
    std::map<uint32_t, std::vector<std::pair<int, uint64_t>>> pendingHashes;
    bool desynced = false;
    uint32_t desyncTick = 0;

    std::deque<std::string> messages;
    bool over = false;
    std::string why;
    uint64_t dropped = 0;

    ~Impl() {
        if (enet) enet_host_destroy(enet);
        if (enetHeld) enetRelease();
    }

    void log(const std::string& line) {
        if (opt.log) opt.log(line);
    }

    void drop(const char* reason, ENetPeer* from) {
        ++dropped;
        if (dropped <= kLoggedDrops || dropped % kDropLogEvery == 0)
            log("Netz: Paket von " + (from ? addressText(from->address) : std::string("?")) +
                " verworfen (" + reason + "), bisher " + std::to_string(dropped));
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
        int64_t due = nowMs() + opt.delayMs;
        if (opt.loss > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < opt.loss) {
            if (!rel) return;
            // A reliable packet lost on the way comes later, as its repeat would.
            due += std::max<int64_t>(2 * int64_t(opt.delayMs), 100);
        }
        outq.push_back(Outgoing{due, peer, rel, encode(p)});
        flushOut(false);
    }

    // Sends what is due (everything with `all`); a reliable packet never overtakes an earlier
    // one to the same peer.
    void flushOut(bool all) {
        if (outq.empty()) return;
        int64_t now = nowMs();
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
            if (pk && enet_peer_send(it->peer, it->reliable ? kChannelReliable : kChannelFrames, pk) != 0)
                enet_packet_destroy(pk);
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
        return !sl.used || (sl.gone && tick >= sl.computerFrom);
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

    void sendEvent(EventKind kind, int slot) {
        Packet p;
        p.type = Msg::Event;
        p.kind = uint8_t(kind);
        p.slot = uint8_t(slot);
        for (int s = 1; s < kMaxPlayers; ++s)
            if (s != slot && slots[s].used && !slots[s].gone) send(slots[s].peer, p);
    }

    void sendBundles(int s) {
        Slot& sl = slots[s];
        Packet p;
        p.type = Msg::Bundles;
        p.ack = started ? sl.frameContig : 0;
        p.stamp = uint32_t(std::max<int64_t>(1, nowMs() - t0));
        p.delay = uint8_t(d);
        p.mask = hostWaitingMask();
        uint32_t from = std::max(sl.bundleAck + 1, base);
        p.tick = from;
        if (started)
            for (uint32_t t = from; t <= lastTick && p.bundles.size() < kMaxBundlesPerPacket; ++t)
                p.bundles.push_back(bundles[t - base]);
        send(sl.peer, p);
        sl.lastSent = nowMs();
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
    // computer flies the ship from the next tick not yet bundled.
    void dropPlayer(int s, Reason reason) {
        Slot& sl = slots[s];
        if (!sl.used || sl.gone) return;
        std::string name = sl.name;
        sendEvent(reason == kReasonTimeout ? EventKind::TimedOut : EventKind::Left, s);
        if (sl.peer) {
            forgetOutgoing(sl.peer);
            sl.peer->data = nullptr;
            enet_peer_disconnect(sl.peer, reason);
            sl.peer = nullptr;
        }
        if (started) {
            sl.gone = true;
            sl.computerFrom = lastTick + 1;
            sl.frames.clear();
            log("Netz: " + name + " ab Tick " + std::to_string(sl.computerFrom) +
                " vom Computer geflogen" + (reason == kReasonTimeout ? " (keine Antwort)" : ""));
        } else {
            sl = Slot{};
        }
        message(leftLine(name));
        sendLobby();
        tryBundle();
        trim();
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
        sl.lastHeard = nowMs();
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
            int64_t sample = nowMs() - t0 - int64_t(p.stamp) - int64_t(p.hold);
            if (sample >= 0 && sample <= 10000)
                sl.srtt = sl.srtt < 0 ? double(sample) : sl.srtt * 0.875 + double(sample) * 0.125;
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
        auto own = ownHashes.find(p.tick);
        if (own != ownHashes.end()) {
            if (own->second != p.hash) foundDesync(p.tick, s);
            return;
        }
        if (!ownHashes.empty() && p.tick < ownHashes.begin()->first) return;  // too old to compare
        auto& v = pendingHashes[p.tick];
        if (v.size() < size_t(kMaxPlayers)) v.emplace_back(s, p.hash);
        while (pendingHashes.size() > kHashesKept) pendingHashes.erase(pendingHashes.begin());
    }

    void foundDesync(uint32_t tick, int slot) {
        log("Netz: Welt von " + nameOf(slot) + " weicht bei Tick " + std::to_string(tick) + " ab");
        if (desynced && desyncTick <= tick) return;
        bool first = !desynced;
        desynced = true;
        desyncTick = tick;
        if (!first) return;
        Packet p;
        p.type = Msg::Desync;
        p.tick = tick;
        for (int s = 1; s < kMaxPlayers; ++s)
            if (slots[s].used && !slots[s].gone) send(slots[s].peer, p);
    }

    void hostChat(int s, const Packet& p) {
        std::string text = cleanText(p.text, kMaxChatBytes);
        if (text.empty()) return;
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
        slots[s].lastHeard = nowMs();
        switch (p.type) {
        case Msg::Frames: return hostFrames(s, peer, p);
        case Msg::Hash: return hostHash(s, peer, p);
        case Msg::Chat: return hostChat(s, p);
        default: return drop("falsche Richtung", peer);
        }
    }

    void hostHousekeeping() {
        int64_t now = nowMs();
        for (int s = 1; s < kMaxPlayers; ++s) {
            Slot& sl = slots[s];
            if (!sl.used || sl.gone) continue;
            if (now - sl.lastHeard > opt.timeoutMs) {
                log("Netz: " + sl.name + " antwortet nicht mehr");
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
                if (slots[s].used && !slots[s].gone) rtt = std::max(rtt, slots[s].srtt);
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
        p.hold = echoStamp ? uint16_t(std::clamp<int64_t>(nowMs() - stampAt, 0, 65535)) : 0;
        p.tick = frameAck + 1;
        if (started)
            for (size_t i = 0; i < myFrames.size() && i < kMaxFramesPerPacket; ++i)
                p.frames.push_back(myFrames[i]);
        send(server, p);
        lastSentHost = nowMs();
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
        echoStamp = p.stamp;
        stampAt = nowMs();
        d = p.delay;
        waitingMask = p.mask;
        if (!started) return;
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
    }

    void clientReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
        if (peer != server) return drop("unbekannter Absender", peer);
        lastHeardHost = nowMs();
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
            if (!desynced || p.tick < desyncTick) desyncTick = p.tick;
            desynced = true;
            return;
        case Msg::ChatLine: {
            std::string name = nameOf(p.slot);
            if (name.empty()) return drop("unbekannter Spieler", peer);
            message(name + ": " + p.text);
            return;
        }
        case Msg::Event: {
            std::string name = nameOf(p.slot);
            if (name.empty()) return drop("unbekannter Spieler", peer);
            message(EventKind(p.kind) == EventKind::Joined ? name + " ist dabei" : leftLine(name));
            return;
        }
        default:
            return drop("falsche Richtung", peer);
        }
    }

    void clientHousekeeping() {
        if (over) return;
        int64_t now = nowMs();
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
                    log("Netz: " + addressText(e.peer->address) + " spielt eine andere Version");
                    enet_peer_disconnect(e.peer, kReasonVersion);
                } else {
                    strangers[e.peer] = nowMs();
                }
            } else if (e.peer == server) {
                connected = true;
                lastHeardHost = nowMs();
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
    impl->enet->maximumPacketSize = kMaxPacketBytes;
    impl->enet->maximumWaitingData = 64 * kMaxPacketBytes;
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
    impl->enet->maximumPacketSize = kMaxPacketBytes;
    impl->enet->maximumWaitingData = 64 * kMaxPacketBytes;
    impl->server = enet_host_connect(impl->enet, &a, kChannels, kProtocolVersion);
    if (!impl->server) {
        error = "Das Netzwerk l\xe4sst sich nicht starten.";
        return nullptr;
    }
    impl->serverText = hostName + ":" + std::to_string(port);
    impl->localName = cleanText(name, kMaxNameBytes);
    impl->lastHeardHost = nowMs();
    impl->log("Netz: verbinde mit " + impl->serverText);
    return std::unique_ptr<Session>(new Session(std::move(impl)));
}

Session::~Session() {
    if (!impl_ || !impl_->enet) return;
    Impl& m = *impl_;
    // What the simulated delay still holds goes out now: leaving loses nothing.
    m.flushOut(true);
    int waiting = 0;
    if (m.isHost) {
        for (int s = 1; s < kMaxPlayers; ++s)
            if (m.slots[s].used && !m.slots[s].gone && m.slots[s].peer) {
                enet_peer_disconnect_later(m.slots[s].peer, kReasonHostLeft);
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
    for (;;) {
        m.housekeeping();
        int64_t now = nowMs();
        int64_t wait = std::clamp<int64_t>(until - now, 0, 5);
        if (!m.outq.empty()) wait = std::clamp<int64_t>(m.nextDue() - now, 0, wait);
        int r = enet_host_service(m.enet, &e, uint32_t(wait));
        while (r > 0) {
            m.handle(e);
            r = enet_host_check_events(m.enet, &e);
        }
        if (r < 0) {
            m.log("Netz: Fehler beim Empfangen");
        }
        if (nowMs() >= until) break;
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
    if (!m.isHost && nowMs() - m.lastHeardHost > kHostLateMs) {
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

void Session::reportHash(uint32_t tick, uint64_t hash) {
    Impl& m = *impl_;
    if (!m.started || tick == 0) return;
    if (!m.isHost) {
        if (m.over || !m.connected) return;
        Packet p;
        p.type = Msg::Hash;
        p.tick = tick;
        p.hash = hash;
        m.send(m.server, p);
        return;
    }
    m.ownHashes[tick] = hash;
    while (m.ownHashes.size() > kHashesKept) m.ownHashes.erase(m.ownHashes.begin());
    auto it = m.pendingHashes.find(tick);
    if (it != m.pendingHashes.end()) {
        for (const auto& [slot, h] : it->second)
            if (h != hash) m.foundDesync(tick, slot);
        m.pendingHashes.erase(it);
    }
    // Hashes of clients older than the host's own oldest can no longer be compared.
    while (!m.pendingHashes.empty() && m.pendingHashes.begin()->first < m.ownHashes.begin()->first)
        m.pendingHashes.erase(m.pendingHashes.begin());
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
    if (m.isHost) {
        m.relayChat(0, t);
    } else if (m.connected && !m.over && m.local >= 0) {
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

}  // namespace korvat::net
