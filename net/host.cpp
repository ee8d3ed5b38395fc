// The host of a network game session: the lobby, the bundles of every player's frames, the
// hashes compared against its own, players leaving, timing out and stalling, chat relayed.
#include "net/session_impl.h"

namespace korvat::net {

bool Session::Impl::computerAt(int s, uint32_t tick) const {
    const Slot& sl = slots[s];
    return !sl.used || (sl.gone && tick >= sl.computerFrom) || sl.stalled;
}

uint8_t Session::Impl::computerMaskAt(uint32_t tick) const {
    uint8_t m = 0;
    for (int s = 0; s < kMaxPlayers; ++s)
        if (computerAt(s, tick)) m = uint8_t(m | (1u << s));
    return m;
}

uint8_t Session::Impl::hostWaitingMask() const {
    if (!started) return 0;
    uint32_t t = lastTick + 1;
    uint8_t m = 0;
    for (int s = 0; s < kMaxPlayers; ++s)
        if (!computerAt(s, t) && !slots[s].frames.count(t)) m = uint8_t(m | (1u << s));
    return m;
}

void Session::Impl::sendLobby() {
    Packet p;
    p.type = Msg::Lobby;
    for (int s = 0; s < kMaxPlayers; ++s)
        if (slots[s].used) p.lobby.push_back(LobbyEntry{uint8_t(s), !slots[s].gone, slots[s].name});
    for (int s = 1; s < kMaxPlayers; ++s)
        if (slots[s].used && !slots[s].gone) send(slots[s].peer, p);
    rebuildLobby();
}

void Session::Impl::rebuildLobby() {
    if (!isHost) return;
    lobby.clear();
    for (int s = 0; s < kMaxPlayers; ++s)
        if (slots[s].used) lobby.push_back(PeerInfo{s, slots[s].name, !slots[s].gone});
}

// An event about `slot` to every other client (and to that one too with `toItself`).
void Session::Impl::sendEvent(EventKind kind, int slot, bool toItself) {
    Packet p;
    p.type = Msg::Event;
    p.kind = uint8_t(kind);
    p.slot = uint8_t(slot);
    for (int s = 1; s < kMaxPlayers; ++s)
        if ((s != slot || toItself) && slots[s].used && !slots[s].gone) send(slots[s].peer, p);
}

void Session::Impl::sendBundles(int s) {
    Slot& sl = slots[s];
    Packet p;
    p.type = Msg::Bundles;
    p.ack = started ? frameAckFor(sl) : 0;
    p.stamp = uint32_t(std::max<int64_t>(1, now() - t0));
    p.delay = uint8_t(d);
    p.mask = hostWaitingMask();
    uint32_t from = std::max(sl.bundleAck + 1, base);
    p.tick = from;
    // A player joining the running game gets no bundles before its world.
    if (started && !sl.awaitingWorld)
        for (uint32_t t = from; t <= lastTick && p.bundles.size() < kMaxBundlesPerPacket; ++t)
            p.bundles.push_back(bundles[t - base]);
    send(sl.peer, p);
    sl.lastSent = now();
    sl.sentFrameAck = p.ack;
}

void Session::Impl::sendBundlesToAll() {
    for (int s = 1; s < kMaxPlayers; ++s)
        if (slots[s].used && !slots[s].gone) sendBundles(s);
}

// Bundles every tick whose frames are all here.
void Session::Impl::tryBundle() {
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
void Session::Impl::dropPlayer(int s, Reason reason) {
    Slot& sl = slots[s];
    if (!sl.used || sl.gone) return;
    logAgreed(s);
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
    message(leftLine(name) + (reason == kReasonDesync ? tr(" (Spielwelt weicht ab)") : ""));
    sendLobby();
    tryBundle();
    trim();
}

// A connected player whose frames the game waited for too long: the computer flies its
// ship from the next tick not yet bundled, until its frames come again.
void Session::Impl::stallPlayer(int s) {
    Slot& sl = slots[s];
    sl.stalled = true;
    sl.waitedSince = 0;
    log("Netz: " + sl.name + " ab Tick " + std::to_string(lastTick + 1) +
        " vom Computer geflogen (keine Eingaben seit " + std::to_string(opt.stallMs / 1000) + " s)");
    message(sl.name + tr(" wird vom Computer geflogen (keine Eingaben)"));
    sendEvent(EventKind::Stalled, s, true);
    tryBundle();
}

// Its frame for `tick`, the next to bundle, is here: it flies its ship again from there.
void Session::Impl::comeBack(int s, uint32_t tick) {
    Slot& sl = slots[s];
    sl.stalled = false;
    sl.waitedSince = 0;
    log("Netz: " + sl.name + " fliegt ab Tick " + std::to_string(tick) + " wieder selbst");
    message(sl.name + tr(" fliegt wieder selbst"));
    sendEvent(EventKind::Back, s, true);
}

void Session::Impl::hostHello(ENetPeer* peer, const Packet& p) {
    if (peer->data) {
        drop("zweite Begr\xfc\xdfung", peer);
        return;
    }
    strangers.erase(peer);
    if (started) return hostLateHello(peer, p);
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
    sl.asked = cleanText(p.text, kMaxNameBytes);
    sl.peer = peer;
    sl.lastHeard = now();
    welcome(peer, s);
    message(name + tr(" ist dabei"));
    log("Netz: " + name + " (" + addressText(peer->address) + ") auf Platz " + std::to_string(s + 1));
}

// The player at peer takes place s: it is told its place, and everybody the lobby and the event.
void Session::Impl::welcome(ENetPeer* peer, int s) {
    peer->data = reinterpret_cast<void*>(intptr_t(s + 1));
    Packet w;
    w.type = Msg::Welcome;
    w.slot = uint8_t(s);
    send(peer, w);
    sendLobby();
    sendEvent(EventKind::Joined, s);
}

// A player who comes after the start: its own place again (by its name), else a place whose
// player left; the computer flies the ship until the player's frames come, after its world.
void Session::Impl::hostLateHello(ENetPeer* peer, const Packet& p) {
    std::string name = cleanText(p.text, kMaxNameBytes);
    const int64_t t = now();
    int s = -1;
    for (int o = 1; o < kMaxPlayers && s < 0; ++o)
        if (slots[o].used && !name.empty() && (slots[o].name == name || slots[o].asked == name) &&
            (slots[o].gone || t - slots[o].lastHeard > kRejoinSilentMs))
            s = o;
    for (int o = 1; o < kMaxPlayers && s < 0; ++o)
        if (slots[o].used && slots[o].gone) s = o;
    if (s < 0) {
        log("Netz: " + (name.empty() ? std::string("ein Spieler") : name) + " (" + addressText(peer->address) +
            ") abgewiesen: das Spiel ist voll");
        enet_peer_disconnect_later(peer, kReasonNoSeat);
        return;
    }
    // Its own place still held by the silent connection: that one leaves first.
    if (!slots[s].gone) {
        log("Netz: " + slots[s].name + " antwortet nicht mehr und kommt neu");
        dropPlayer(s, kReasonTimeout);
    }
    Slot& sl = slots[s];
    const bool back = !name.empty() && (sl.name == name || sl.asked == name);
    const std::string asked = name;
    if (back) name = sl.name;
    if (name.empty()) name = "Spieler " + std::to_string(s + 1);
    for (int o = 0; o < kMaxPlayers; ++o)
        if (o != s && slots[o].used && slots[o].name == name) {
            name = name.substr(0, kMaxNameBytes - 2) + " " + std::to_string(s + 1);
            break;
        }
    sl = Slot{};
    sl.used = true;
    sl.stalled = true;
    sl.awaitingWorld = true;
    sl.name = name;
    sl.asked = asked;
    sl.peer = peer;
    sl.lastHeard = t;
    sl.bundleAck = lastTick;
    sl.frameContig = lastTick;
    welcome(peer, s);
    message(name + tr(back ? N_(" kommt zur\xfc" "ck") : N_(" ist dabei")));
    log("Netz: " + name + " (" + addressText(peer->address) + ") kommt ins laufende Spiel auf Platz " +
        std::to_string(s + 1) + (back ? " (sein Platz)" : ""));
}

// The frames of a client the host acknowledges: those it holds without a gap, the ticks already
// bundled counting as held, but never beyond what the client has sent (a client far behind, or
// one that joined late, would take an ack past its own frames for a lie).
uint32_t Session::Impl::frameAckFor(const Slot& sl) const {
    return std::min(sl.frameContig, std::max(sl.framesSeen, uint32_t(kStartDelay)));
}

// A player's hash of `tick` agreed with the host's.
void Session::Impl::agreedWith(int s, uint32_t tick) {
    Slot& sl = slots[s];
    if (sl.agreed++ == 0) sl.agreedFrom = tick;
    sl.agreedFrom = std::min(sl.agreedFrom, tick);
    sl.agreedTo = std::max(sl.agreedTo, tick);
}

// How many of a player's hashes agreed with the host's, for the log.
void Session::Impl::logAgreed(int s) {
    Slot& sl = slots[s];
    if (sl.agreed == 0) return;
    log("Netz: " + sl.name + ": " + std::to_string(sl.agreed) + " Pr\xfc" "fsummen gleich (Tick " +
        std::to_string(sl.agreedFrom) + " bis " + std::to_string(sl.agreedTo) + ")");
    sl.agreed = sl.agreedFrom = sl.agreedTo = 0;
}

void Session::Impl::hostFrames(int s, ENetPeer* peer, const Packet& p) {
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
    if (!p.frames.empty()) sl.framesSeen = std::max(sl.framesSeen, p.tick + uint32_t(p.frames.size() - 1));
    for (size_t i = 0; i < p.frames.size(); ++i) {
        uint32_t t = p.tick + uint32_t(i);
        if (t > lastTick) sl.frames.emplace(t, p.frames[i]);
    }
    sl.frameContig = std::max(sl.frameContig, lastTick);
    while (sl.frames.count(sl.frameContig + 1)) ++sl.frameContig;
    tryBundle();
    trim();
}

void Session::Impl::hostHash(int s, ENetPeer* peer, const Packet& p) {
    if (!started || p.tick > lastTick) return drop("unm\xf6glicher Tick", peer);
    if (!rounds.empty() && p.tick < rounds.begin()->first && rounds.size() >= kHashesKept)
        return;  // too old to compare
    HashRound& r = rounds[p.tick];
    if (r.reports.count(s)) return drop("Pr\xfc" "fsumme doppelt", peer);
    r.reports[s] = {p.hash, p.tables};
    if (r.decided) {
        // A late one: its own verdict.
        if (r.own && p.hash != r.hash) clientDiffers(s, p.tick, differingTables(r.tables, p.tables));
        else if (r.own) agreedWith(s, p.tick);
    } else {
        decide(p.tick, false);
    }
    while (rounds.size() > kHashesKept) rounds.erase(rounds.begin());
}

// The host's own hash of `tick`: the rounds before it are decided now with what came.
void Session::Impl::hostOwnHash(uint32_t tick, uint64_t hash, const HashTables& tables) {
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
void Session::Impl::decide(uint32_t tick, bool force) {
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
        if (h.first == r.hash) {
            ++agree;
            agreedWith(s, tick);
        } else {
            differ.emplace_back(s, differingTables(r.tables, h.second));
        }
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

void Session::Impl::clientDiffers(int s, uint32_t tick, uint8_t mask) {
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
void Session::Impl::allDiffer(uint32_t tick, uint8_t mask) {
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

void Session::Impl::hostChat(int s, ENetPeer* peer, const Packet& p) {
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

void Session::Impl::relayChat(int s, const std::string& text) {
    Packet p;
    p.type = Msg::ChatLine;
    p.slot = uint8_t(s);
    p.text = text;
    for (int o = 1; o < kMaxPlayers; ++o)
        if (slots[o].used && !slots[o].gone) send(slots[o].peer, p);
    message(slots[s].name + ": " + text);
}

void Session::Impl::hostReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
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

void Session::Impl::hostHousekeeping() {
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
        bool owed = (started && !sl.awaitingWorld && sl.bundleAck < lastTick) || frameAckFor(sl) != sl.sentFrameAck;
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

int Session::Impl::intercept(ENetHost* host, ENetEvent*) {
    Impl* m = serving;
    uint32_t nonce = 0;
    uint8_t version = 0;
    if (!m || m->enet != host || !readQuery(host->receivedData, host->receivedDataLength, nonce, version)) return 0;
    m->answerQuery(host->receivedAddress, nonce, version);
    return 1;
}

// A host still in its lobby answers a search of its own protocol version; a bounded number of
// times a second, so that a flood of queries makes no flood of answers.
void Session::Impl::answerQuery(const ENetAddress& from, uint32_t nonce, uint8_t version) {
    if (!isHost || started || version != kProtocolVersion) return;
    if (!answers.take(now(), kAnswersPerSecond, 1000)) {
        ++dropped;
        return countedLog("Suche", "Netz: zu viele Suchanfragen, nicht alle beantwortet",
                          "eine Suchanfrage nicht beantwortet (zu viele)");
    }
    GameAdvert a;
    a.name = localName;
    a.mode = opt.mode;
    for (const Slot& sl : slots) a.players = uint8_t(a.players + (sl.used && !sl.gone ? 1 : 0));
    a.seats = uint8_t(kMaxPlayers);
    a.version = opt.version;
    const std::string bytes = encodeAnswer(nonce, a);
    ENetBuffer b;
    b.data = const_cast<char*>(bytes.data());
    b.dataLength = bytes.size();
    if (enet_socket_send(enet->socket, &from, &b, 1) < 0)
        countedLog("Antwort", "Netz: eine Suchanfrage l\xe4sst sich nicht beantworten", "eine Antwort nicht gesendet");
}

std::unique_ptr<Session> Session::host(uint16_t port, const std::string& name, NetOptions o,
                                       std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->opt = std::move(o);
    impl->isHost = true;
    impl->rng.seed(uint32_t(nowMs()) ^ 0x9e3779b9u);
    if (!enetAcquire()) {
        error = N_("Das Netzwerk l\xe4sst sich nicht starten.");
        return nullptr;
    }
    impl->enetHeld = true;
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = port;
    impl->enet = enet_host_create(&a, kEnetPeers, kChannels, 0, 0);
    if (!impl->enet) {
        error = "Port " + std::to_string(port) + tr(" l\xe4sst sich nicht \xf6" "ffnen (belegt oder nicht erlaubt).");
        return nullptr;
    }
    impl->enet->maximumPacketSize = kEnetPacketLimit;
    impl->enet->maximumWaitingData = 4 * kEnetPacketLimit;
    impl->enet->intercept = &Impl::intercept;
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

}  // namespace korvat::net
