// A client of a network game session: its frames to the host, the host's bundles, lobby,
// events, chat and verdicts, and why the host let it go.
#include "net/session_impl.h"

namespace korvat::net {

// Sends the oldest frames the host has not yet acknowledged, up to the packet limit. They are
// repeated with each call until clientBundles removes them, so a lost packet is made good by the
// next one. Before the start it carries only the stamp echo.
void Session::Impl::sendFrames() {
    Packet p;
    p.type = Msg::Frames;
    p.ack = started ? lastTick : 0;
    p.stamp = echoStamp;
    // How long the echoed stamp was held here, in milliseconds. Clamped to fit 16 bits: 70000 goes
    // out as 65535 instead of wrapping to 4464.
    p.hold = echoStamp ? uint16_t(std::clamp<int64_t>(now() - stampAt, 0, 65535)) : 0;
    // The tick of myFrames.front(). With frameAck at 7, three waiting frames are for ticks 8, 9
    // and 10.
    p.tick = frameAck + 1;
    if (started)
        for (size_t i = 0; i < myFrames.size() && i < kMaxFramesPerPacket; ++i)
            p.frames.push_back(myFrames[i]);
    send(server, p);
    lastSentHost = now();
    // clientHousekeeping compares this with lastTick to see whether an acknowledgement is still
    // owed.
    sentBundleAck = p.ack;
}

// Takes the host's acknowledgement of this peer's frames and appends the new ticks to the queue
// without gaps. Both checks come before any state is changed, so a dropped packet leaves nothing
// behind.
void Session::Impl::clientBundles(const Packet& p) {
    if (started) {
        // Bundles from a start not yet here are sent again; acks beyond what this peer
        // sent or a gap in the ticks are no host's.
        if (p.ack > lastSubmitted) return drop("unm\xf6glicher Tick", server);
        // With lastTick at 20, a packet may begin at 21 or earlier; one beginning at 22 would
        // leave 21 missing. The string is split because the c after \xfc would otherwise be read
        // as part of the hex number.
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
    // Before the start only the stamp, delay and mask are taken. The echo needs a place with the
    // host, hence the test of local.
    if (!started) {
        if (fresh && local >= 0) sendFrames();
        return;
    }
    // frameAck and the front of myFrames move together, which keeps the tick sent by sendFrames
    // right. From 7 to an acknowledgement of 9, two frames go and the front is tick 10; an older
    // acknowledgement changes nothing.
    while (frameAck < p.ack) {
        ++frameAck;
        if (!myFrames.empty()) myFrames.pop_front();
    }
    for (size_t i = 0; i < p.bundles.size(); ++i) {
        uint32_t t = p.tick + uint32_t(i);
        // Packets may repeat ticks: with lastTick at 20, a packet for 19 to 22 adds only 21 and
        // 22.
        if (t <= lastTick) continue;
        // The queue is full. Stopping here, not skipping, keeps lastTick at the last tick without
        // a gap, so the acknowledgement does not claim the rest.
        if (t - base >= kMaxQueuedTicks) break;
        bundles.push_back(p.bundles[i]);
        lastTick = t;
    }
    // Sent after the bundles were taken, so the echo also acknowledges the ticks just added.
    if (fresh) sendFrames();
}

// A piece of the host's world for joining its running game. The pieces come in order on the
// reliable channel; one that does not follow the last, or a whole whose check sum differs, is
// no world to play: the game ends here with a message (nothing of it was used).
void Session::Impl::clientWorld(const Packet& p) {
    if (started || local < 0) return drop("unerwartete Spielwelt", server);
    // In a world packet, stamp is the byte offset, ack the total size and hash the expected check
    // sum. The first piece fixes tick, size and sum; later ones must repeat them and begin exactly
    // where the collected bytes end, so after 1000 bytes the next offset is 1000.
    const bool first = p.stamp == 0 && world.empty() && worldTick == 0;
    if (first) {
        worldTick = p.tick;
        worldTotal = p.ack;
        worldSumWanted = p.hash;
    } else if (p.tick != worldTick || p.ack != worldTotal || p.hash != worldSumWanted || p.stamp != world.size()) {
        log("Netz: ein Teil der Spielwelt passt nicht zu den vorigen (Tick " + std::to_string(p.tick) + ", ab Byte " +
            std::to_string(p.stamp) + ")");
        world.clear();
        world.shrink_to_fit();
        return end(N_("Die Spielwelt des Gastgebers kam fehlerhaft an."));
    }
    world += p.text;
    // The sum can only be compared once the size is complete. A world still too short is caught
    // when Start arrives.
    if (world.size() == worldTotal && worldSum(world) != worldSumWanted) {
        log("Netz: die Pr\xfc" "fsumme der Spielwelt stimmt nicht");
        world.clear();
        world.shrink_to_fit();
        return end(N_("Die Spielwelt des Gastgebers kam fehlerhaft an."));
    }
}

// Checks sender, decoding, direction and channel in this order before a message is acted on; the
// cases then check whether it fits the present state.
void Session::Impl::clientReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size) {
    if (peer != server) return drop("unbekannter Absender", peer);
    // Set before decoding, so even a packet that is then dropped counts as a sign of life for the
    // timeout.
    lastHeardHost = now();
    Packet p;
    if (const char* bad = decode(data, size, p)) return drop(bad, peer);
    if (!fromHost(p.type)) return drop("falsche Richtung", peer);
    if (channel != (reliable(p.type) ? kChannelReliable : kChannelFrames))
        return drop("falscher Kanal", peer);
    switch (p.type) {
    case Msg::Welcome:
        // local is below 0 until the host has given a place, and a place is given only once.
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
        // The bit of the own slot must be clear: for slot 2, a mask containing 4 is refused.
        if (p.mask & (1u << local)) return drop("unbekannter Platz", peer);
        // worldTick is set by the first piece in clientWorld, so a value other than 0 means
        // joining a running game.
        if (worldTick != 0) {
            // A running game: its world came first, whole; the game goes on after its tick.
            if (world.size() != worldTotal) return end(N_("Die Spielwelt des Gastgebers kam unvollst\xe4ndig an."));
            started = true;
            blob = p.text;
            base = worldTick + 1;
            // All counters continue from the world's tick. For a world of tick 500, base is 501,
            // the first bundle taken is 501 and the first own frame is also for 501.
            lastTick = released = lastSubmitted = frameAck = worldTick;
            log("Netz: Spielwelt von Tick " + std::to_string(worldTick) + " erhalten (" +
                std::to_string(world.size()) + " Bytes)");
            return;
        }
        started = true;
        blob = p.text;
        // The first kStartDelay ticks of a new game count as submitted and acknowledged, so the
        // first own frame is for kStartDelay + 1.
        lastSubmitted = kStartDelay;
        frameAck = kStartDelay;
        return;
    case Msg::World:
        return clientWorld(p);
    case Msg::Bundles:
        return clientBundles(p);
    case Msg::Desync:
        if (!started) return drop("unerwartete Pr\xfc" "fsumme", peer);
        // The game ends for this client in both cases; the kind only decides whose world is named
        // as the differing one.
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
        // Taking the maximum keeps a smaller tick from turning the page back.
        pageTurnedUpTo = std::max(pageTurnedUpTo, p.tick);
        return;
    case Msg::ChatLine: {
        std::string name = nameOf(p.slot);
        if (name.empty()) return drop("unbekannter Spieler", peer);
        // Each slot has its own allowance of lines per time window. The excess is counted under a
        // key of that slot, apart from the other drops.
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
        case EventKind::Joined: message(name + tr(" ist dabei")); break;
        case EventKind::Desynced: message(leftLine(name) + tr(" (Spielwelt weicht ab)")); break;
        case EventKind::Stalled:
            message(me ? std::string(tr("Der Computer fliegt dein Schiff, bis deine Eingaben wieder ankommen"))
                       : name + tr(" wird vom Computer geflogen (keine Eingaben)"));
            break;
        case EventKind::Back: message(me ? std::string(tr("Du fliegst wieder selbst")) : name + tr(" fliegt wieder selbst")); break;
        // Any other kind is shown as the player having left.
        default: message(leftLine(name)); break;
        }
        return;
    }
    default:
        return drop("falsche Richtung", peer);
    }
}

// The time-driven part of the client: gives up on a silent host and repeats sendFrames when it is
// due.
void Session::Impl::clientHousekeeping() {
    if (over) return;
    int64_t now = this->now();
    // join() sets lastHeardHost, so the same limit also ends an attempt to connect that gets no
    // answer; `connected` picks the fitting text.
    if (now - lastHeardHost > opt.timeoutMs) {
        end(connected ? std::string(N_("Der Gastgeber antwortet nicht mehr.")) : tr("Keine Verbindung zu ") + serverText + ".");
        return;
    }
    // Nothing but the hello goes out before the host has given us a place.
    if (!connected || local < 0) return;
    // Unacknowledged frames or ticks not yet confirmed to the host call for the resend interval;
    // otherwise the heartbeat interval applies.
    bool owed = !myFrames.empty() || (started && lastTick != sentBundleAck);
    if (now - lastSentHost >= (owed ? kResendMs : kHeartbeatMs)) sendFrames();
}

void Session::Impl::clientDisconnected(uint32_t reason) {
    // The peer is gone, and send() ignores a null peer, so later calls send nothing.
    server = nullptr;
    switch (reason) {
    case kReasonFull: end(tr("Das Spiel ist voll (h\xf6" "chstens ") + std::to_string(kMaxPlayers) + tr(" Spieler).")); break;
    case kReasonStarted: end(N_("Das Spiel hat schon begonnen.")); break;
    case kReasonVersion: end(N_("Der Gastgeber spielt eine andere Version des Spiels.")); break;
    case kReasonHostLeft: end(N_("Der Gastgeber hat das Spiel beendet.")); break;
    case kReasonTimeout: end(N_("Der Gastgeber hat die Verbindung getrennt (keine Antwort).")); break;
    case kReasonDesync: end(N_("Deine Spielwelt weicht von der des Gastgebers ab.")); break;
    case kReasonDesyncAll: end(N_("Die Spielwelten weichen voneinander ab; das Spiel ist beendet.")); break;
    case kReasonWorld: end(N_("Der Gastgeber kann seine Spielwelt nicht senden.")); break;
    case kReasonNoSeat: end(N_("Das Spiel ist voll: kein Platz frei.")); break;
    default:
        end(connected ? std::string(N_("Die Verbindung zum Gastgeber ist abgebrochen."))
                      : tr("Keine Verbindung zu ") + serverText + ".");
    }
    // Cleared only after the switch, since the default text tells a broken connection from one
    // that never came about.
    connected = false;
}

// Checks the address, sets up ENet and starts connecting without waiting for the host. On failure
// it returns null with a message in `error`.
std::unique_ptr<Session> Session::join(const std::string& hostAndPort, const std::string& name,
                                       NetOptions o, std::string& error) {
    size_t colon = hostAndPort.rfind(':');
    std::string hostName = colon == std::string::npos ? std::string() : hostAndPort.substr(0, colon);
    std::string portText = colon == std::string::npos ? std::string() : hostAndPort.substr(colon + 1);
    long port = 0;
    // strtol would also accept signs and leading spaces, so only digits pass. Five digits cannot
    // overflow a long; 99999 gets through here and fails the range test below.
    bool digits = !portText.empty() && portText.size() <= 5 &&
                  std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) port = std::strtol(portText.c_str(), nullptr, 10);
    if (hostName.empty() || !digits || port < 1 || port > 65535) {
        error = "\x84" + hostAndPort + tr("\x93 ist keine Adresse (Rechner:Port, etwa 127.0.0.1:47000).");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->opt = std::move(o);
    impl->rng.seed(uint32_t(nowMs()) ^ 0x7f4a7c15u);
    if (!enetAcquire()) {
        error = N_("Das Netzwerk l\xe4sst sich nicht starten.");
        return nullptr;
    }
    // Set only after enetAcquire has succeeded, so it tells whether this session counts as a user
    // of ENet.
    impl->enetHeld = true;
    ENetAddress a{};
    if (enet_address_set_host(&a, hostName.c_str()) != 0) {
        error = tr("Den Rechner \x84") + hostName + tr("\x93 gibt es nicht.");
        return nullptr;
    }
    a.port = uint16_t(port);
    // Without an address the ENet host accepts no incoming connections; it has one peer, the
    // game's host, and no bandwidth limits.
    impl->enet = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!impl->enet) {
        error = N_("Das Netzwerk l\xe4sst sich nicht starten.");
        return nullptr;
    }
    impl->enet->maximumPacketSize = kEnetPacketLimit;
    impl->enet->maximumWaitingData = 4 * kEnetPacketLimit;
    impl->t0 = impl->looked = impl->arrivedAfter = impl->now();
    // This only begins the handshake; the outcome arrives later as an ENet event. The protocol
    // version travels with the request.
    impl->server = enet_host_connect(impl->enet, &a, kChannels, kProtocolVersion);
    if (!impl->server) {
        error = N_("Das Netzwerk l\xe4sst sich nicht starten.");
        return nullptr;
    }
    impl->serverText = hostName + ":" + std::to_string(port);
    impl->localName = cleanText(name, kMaxNameBytes);
    // Starts the timeout now; clientHousekeeping measures the wait for the first answer from here.
    impl->lastHeardHost = impl->now();
    impl->log("Netz: verbinde mit " + impl->serverText);
    return std::unique_ptr<Session>(new Session(std::move(impl)));
}

}  // namespace korvat::net
