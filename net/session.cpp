// A network game session over ENet: the lobby, the start, lockstep through the host, hashes,
// chat, timeouts and stalls, story pages; the limits on what arrives and its counted log; the
// simulated loss and delay of the sending side.
#include "net/session_impl.h"

namespace korvat::net {

// The session whose service() is running on this thread. service() puts the former value back when
// it returns, so a nested call for another session does not lose the outer one.
thread_local Session::Impl* Session::Impl::serving = nullptr;

// The queue is bounded: if nobody fetches the lines with nextMessage, the oldest go first.
void Session::Impl::message(const std::string& line) {
    messages.push_back(line);
    while (messages.size() > kMessagesKept) messages.pop_front();
}

// The first reason stands. Later calls change nothing and log nothing, so a disconnect that
// follows an end does not replace its cause.
void Session::Impl::end(const std::string& text) {
    if (over) return;
    over = true;
    why = text;
    log("Netz: " + text);
}

// The host asks its slots, a client the lobby list it holds. An unknown slot gives an empty name,
// which waitingFor leaves out.
std::string Session::Impl::nameOf(int slot) const {
    if (isHost) return slot >= 0 && slot < kMaxPlayers ? slots[slot].name : std::string();
    for (const PeerInfo& p : lobby)
        if (p.slot == slot) return p.name;
    return {};
}

void Session::Impl::handle(const ENetEvent& e) {
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        // Zero leaves ENet its default limit. Minimum and maximum are both twice the session's
        // timeout: 5000 ms in the options give 10000 ms here.
        enet_peer_timeout(e.peer, 0, uint32_t(opt.timeoutMs) * 2, uint32_t(opt.timeoutMs) * 2);
        if (isHost) {
            // No slot yet: the pointer stores slot + 1, so null can mean none.
            e.peer->data = nullptr;
            // The number sent along with the connect request is the peer's packet version, so
            // another version is turned away before any packet of it is read.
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
            // Counting the host's silence starts at the connection; without this waitingFor could
            // call a host late that has only just answered.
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
            // Slot 2 is stored as 3 and comes back as 2; null becomes -1 and fails the range test
            // below.
            int s = int(reinterpret_cast<intptr_t>(e.peer->data)) - 1;
            forgetOutgoing(e.peer);
            // The slot must still belong to this very peer, or the late disconnect of an old
            // connection would drop the player who holds the slot now.
            if (s >= 1 && s < kMaxPlayers && slots[s].peer == e.peer) {
                // Cleared before dropPlayer runs, so that it finds the slot already without a
                // connection.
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
        // A client stops reading once the session is over, the host does not. Either way the
        // packet belongs to the receiver of the event and is destroyed below, so the receive
        // functions must copy what they keep.
        if (isHost) hostReceive(e.peer, e.channelID, e.packet->data, e.packet->dataLength);
        else if (!over) clientReceive(e.peer, e.channelID, e.packet->data, e.packet->dataLength);
        enet_packet_destroy(e.packet);
        break;
    default:
        break;
    }
}

// Runs before each look at the socket and once more at the end of service(). The false arguments
// leave held packets and log summaries to their own time; the destructor passes true to force them
// out.
void Session::Impl::housekeeping() {
    if (isHost) hostHousekeeping();
    else clientHousekeeping();
    flushOut(false);
    countedSummaries(false);
}

// The host forgets bundles every client holds and the game is done with; a client those
// its game is done with.
void Session::Impl::trim() {
    uint32_t upTo = std::min(released, lastTick);
    if (isHost)
        for (int s = 1; s < kMaxPlayers; ++s)
            if (slots[s].used && !slots[s].gone) upTo = std::min(upTo, slots[s].bundleAck);
    // bundles.front() is the bundle of tick `base`, so both must move together. With base 10,
    // released 20, lastTick 25 and client acks 14 and 18, ticks 10 to 14 go and base becomes 15.
    while (!bundles.empty() && base <= upTo) {
        bundles.pop_front();
        ++base;
    }
}

// Ticks must come without gaps, as submit ensures: a client's frame is appended without its
// number. On the host emplace keeps a frame that the tick already has.
void Session::Impl::put(uint32_t tick, const InputFrame& f) {
    lastSubmitted = tick;
    if (isHost) {
        slots[0].frames.emplace(tick, f);
    } else {
        myFrames.push_back(f);
    }
}

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}


Session::~Session() {
    if (!impl_ || !impl_->enet) return;
    Impl& m = *impl_;
    // What the simulated delay still holds goes out now: leaving loses nothing.
    m.flushOut(true);
    int waiting = 0;
    m.countedSummaries(true);
    if (m.isHost) {
        for (int s = 1; s < kMaxPlayers; ++s)
            if (m.slots[s].used && !m.slots[s].gone) m.logAgreed(s);
        for (int s = 1; s < kMaxPlayers; ++s)
            if (m.slots[s].used && !m.slots[s].gone && m.slots[s].peer) {
                // The delayed form of disconnect lets ENet deliver what is queued for the peer
                // first; an immediate one would throw it away.
                enet_peer_disconnect_later(m.slots[s].peer, m.desynced ? kReasonDesyncAll : kReasonHostLeft);
                ++waiting;
            }
    } else if (m.server) {
        enet_peer_disconnect_later(m.server, kReasonLeft);
        waiting = 1;
    }
    int64_t until = nowMs() + kLeaveWaitMs;
    ENetEvent e;
    // Waits until each peer has confirmed, but no longer than kLeaveWaitMs, so a silent peer
    // cannot hold up leaving. Packets that still arrive are only freed.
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
    Impl* const before = Impl::serving;
    Impl::serving = &m;
    int64_t until = nowMs() + std::max(0, waitMs);
    ENetEvent e;
    // Past the wait, the socket is still read empty (a bounded number of times): what waits in
    // it is taken now, not at the next call, so its time of arrival stays bounded (round trips).
    int extra = 256;
    for (;;) {
        m.housekeeping();
        int64_t now = nowMs();
        // At most 5 ms per round, however long the caller waits, so that housekeeping keeps
        // running.
        int64_t wait = std::clamp<int64_t>(until - now, 0, 5);
        // A packet held by the simulated delay may fall due sooner and shortens the wait further.
        if (!m.outq.empty()) wait = std::clamp<int64_t>(m.nextDue() - m.now(), 0, wait);
        int64_t before = m.looked;
        int r = enet_host_service(m.enet, &e, uint32_t(wait));
        m.looked = m.now();
        // Events of this round arrived after the previous look at the socket and before `looked`,
        // which bounds their arrival time from both sides. It has to be set before handle() runs.
        m.arrivedAfter = before;
        bool got = r > 0;
        while (r > 0) {
            m.handle(e);
            // Takes events ENet has already queued without reading the socket again, so all of
            // them fall under the same bounds.
            r = enet_host_check_events(m.enet, &e);
        }
        if (r < 0) {
            // A datagram ENet cannot take (larger than its buffer, say): counted as drops are.
            ++m.dropped;
            // The literal is split because the "e" after \xdf is a hex digit and would be read as
            // part of the escape.
            m.countedLog("Empfang", "Netz: Fehler beim Empfangen (etwa ein zu gro\xdf" "es Datagramm)",
                         "Fehler beim Empfangen");
        }
        // `extra` counts down only once the time is up and something was received. A wait of 0
        // therefore still reads the socket at least once, and a steady stream of packets ends
        // after 256 such rounds.
        if (nowMs() >= until && (!got || --extra <= 0)) break;
    }
    m.housekeeping();
    Impl::serving = before;
}

bool Session::isHost() const { return impl_->isHost; }
int Session::localSlot() const { return impl_->local; }
const std::vector<PeerInfo>& Session::players() const { return impl_->lobby; }

uint16_t Session::port() const {
    if (!impl_ || !impl_->enet) return 0;
    ENetAddress a{};
    // The socket is asked first, since it knows a port the system has chosen. If it gives no
    // answer, the address stored in the ENet host is used.
    if (enet_socket_get_address(impl_->enet->socket, &a) != 0) return impl_->enet->address.port;
    return a.port;
}

void Session::start(const std::string& blob) {
    Impl& m = *impl_;
    if (!m.isHost || m.started) return;
    // Clients would refuse a longer record in decode. `started` is still false here, so start()
    // can be called again with a shorter one.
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
        // No input can exist for the first ticks, as input counts only after the delay. With a
        // delay of 2, ticks 1 and 2 get empty frames for each used slot and the first real input
        // is for tick 3.
        for (uint32_t t = 1; t <= uint32_t(kStartDelay); ++t) sl.frames.emplace(t, InputFrame{});
        sl.frameContig = kStartDelay;
        sl.framesSeen = kStartDelay;
        sl.bundleAck = 0;
        if (s > 0) m.send(sl.peer, p);
    }
    m.lastSubmitted = kStartDelay;
    std::string names;
    for (const PeerInfo& pi : m.lobby) names += (names.empty() ? "" : ", ") + pi.name;
    m.log("Netz: Start mit " + std::to_string(m.lobby.size()) + " Spielern (" + names + ")");
    // The ticks filled above can be bundled at once, without waiting for a client.
    m.tryBundle();
}

bool Session::started() const { return impl_->started; }
const std::string& Session::startBlob() const { return impl_->blob; }
int Session::delay() const { return impl_->d; }

void Session::submit(uint32_t tick, const InputFrame& f) {
    Impl& m = *impl_;
    if (!m.started || m.over || tick == 0 || (!m.isHost && !m.connected)) return;
    InputFrame g = f;
    // A code word kept from an earlier call is used only if this frame has none of its own.
    if (g.code == kCodeNone) g.code = m.carryCode;
    if (tick <= m.lastSubmitted) {
        // Already given (the delay went down): a code word waits for the next frame.
        if (f.code != kCodeNone) m.carryCode = f.code;
        return;
    }
    // The tick is known to be greater here, so the unsigned difference does not wrap. The limit
    // also bounds how many frames the filling loop below can create.
    if (tick - m.lastSubmitted > kFrameWindow) {
        m.log("Netz: Eingabe f\xfcr Tick " + std::to_string(tick) + " zu weit voraus");
        return;
    }
    m.carryCode = 0;
    // Fills a gap, as when the delay has gone up: after tick 7 a frame for tick 10 first repeats
    // the last one for 8 and 9. The code word is taken out of the repeats so that it acts once.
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

// The bundles held run without gaps from base to lastTick, so two comparisons are enough. A tick
// that trim has dropped is no longer ready.
bool Session::ready(uint32_t tick) const {
    const Impl& m = *impl_;
    return m.started && tick >= m.base && tick <= m.lastTick;
}

// Both arrays are filled in any case: for a tick that is not ready with empty frames and no
// computer, so callers should ask ready() first to tell the two apart.
void Session::frames(uint32_t tick, InputFrame out[kMaxPlayers], bool computer[kMaxPlayers]) const {
    const Impl& m = *impl_;
    for (int s = 0; s < kMaxPlayers; ++s) {
        out[s] = InputFrame{};
        computer[s] = false;
    }
    if (!ready(tick)) return;
    // With base 15, tick 17 is at index 2. The ready() test above keeps the index in range.
    const Bundle& b = m.bundles[tick - m.base];
    for (int s = 0; s < kMaxPlayers; ++s) {
        out[s] = b.frames[s];
        computer[s] = (b.computer & (1u << s)) != 0;
    }
}

void Session::release(uint32_t tick) {
    Impl& m = *impl_;
    // The mark never goes back, so a late call with a smaller tick does no harm. On the host a
    // released bundle stays until the clients have acknowledged it too.
    m.released = std::max(m.released, tick);
    m.trim();
}

std::vector<std::string> Session::waitingFor() const {
    const Impl& m = *impl_;
    std::vector<std::string> names;
    if (!m.started || m.over) return names;
    // A client that has not heard the host for too long names the host alone, because the mask it
    // last received may be out of date.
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

// A client sends its hashes to the host; the host hands its own to hostOwnHash and sends none from
// here.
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

// `tick` is written only when the result is true.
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
    // Asked last, so that lines that are empty or cannot be sent do not use up the allowance.
    if (!m.myChat.take(m.now(), kChatLines, kChatWindowMs)) {
        m.message("Nicht gesendet: h\xf6" "chstens " + std::to_string(kChatLines) + " Zeilen in " +
                  std::to_string(kChatWindowMs / 1000) + " Sekunden");
        return;
    }
    if (m.isHost) {
        // The host has no connection to itself, so its line goes straight to the relay as slot 0.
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
    // Page turns only move forward: a repeated or older tick is not sent again. After a turn at
    // 300, pageTurned is true for 250 as well.
    if (!m.isHost || !m.started || tick <= m.pageTurnedUpTo) return;
    m.pageTurnedUpTo = tick;
    Packet p;
    p.type = Msg::Page;
    p.tick = tick;
    for (int s = 1; s < kMaxPlayers; ++s)
        if (m.slots[s].used && !m.slots[s].gone) m.send(m.slots[s].peer, p);
}

bool Session::pageTurned(uint32_t tick) const { return impl_->pageTurnedUpTo >= tick; }

// Ticks count from 1, so 0 means that none is ready.
uint32_t Session::lastReady() const { return impl_->started ? impl_->lastTick : 0; }

bool Session::worldWanted() const {
    const Impl& m = *impl_;
    if (!m.isHost || !m.started) return false;
    for (int s = 1; s < kMaxPlayers; ++s)
        if (m.slots[s].used && !m.slots[s].gone && m.slots[s].awaitingWorld) return true;
    return false;
}

void Session::sendWorld(uint32_t tick, const std::string& world) {
    Impl& m = *impl_;
    // The bundles from tick + 1 on must still be held, as the newcomer plays on from there. With
    // base 15 a world of tick 14 will do, while one of 13 would need bundle 14, which is gone.
    if (!m.isHost || !m.started || tick < 1 || tick > m.lastTick || tick + 1 < m.base) return;
    const uint64_t sum = worldSum(world);
    for (int s = 1; s < kMaxPlayers; ++s) {
        Impl::Slot& sl = m.slots[s];
        if (!sl.used || sl.gone || !sl.awaitingWorld) continue;
        if (world.empty() || world.size() > kMaxWorldBytes) {
            m.log("Netz: die Spielwelt (" + std::to_string(world.size()) + " Bytes) l\xe4sst sich nicht senden");
            m.dropPlayer(s, kReasonWorld);
            continue;
        }
        // The bundles after the world's tick are kept for it; its frames count from there.
        sl.awaitingWorld = false;
        sl.bundleAck = tick;
        sl.framesSeen = tick;
        // Ticks up to lastTick are already bundled, so the host no longer expects frames of this
        // player for them.
        sl.frameContig = std::max(sl.frameContig, m.lastTick);
        Packet w;
        w.type = Msg::World;
        w.tick = tick;
        w.ack = uint32_t(world.size());
        w.hash = sum;
        // A world of 9000 bytes goes out as pieces at 0, 4000 and 8000, the last with 1000 bytes,
        // since substr stops at the end.
        for (size_t at = 0; at < world.size(); at += kWorldPieceBytes) {
            w.stamp = uint32_t(at);
            w.text = world.substr(at, kWorldPieceBytes);
            m.send(sl.peer, w);
        }
        Packet p;
        p.type = Msg::Start;
        p.text = m.blob;
        // The newcomer's own bit is cleared because it now has a player, and bit 0 because decode
        // refuses a start with it. For slot 2 a mask of 0x0c becomes 0x08.
        p.mask = uint8_t(m.computerMaskAt(m.lastTick + 1) & ~(1u << s) & ~1u);
        m.send(sl.peer, p);
        m.log("Netz: Spielwelt von Tick " + std::to_string(tick) + " (" + std::to_string(world.size()) +
              " Bytes) an " + sl.name + " gesendet");
    }
}

uint32_t Session::joinedAt() const { return impl_->started ? impl_->worldTick : 0; }
const std::string& Session::world() const { return impl_->world; }

void Session::forgetWorld() {
    // clear() alone would keep the capacity, which can be megabytes for a world.
    impl_->world.clear();
    impl_->world.shrink_to_fit();
}

}  // namespace korvat::net
