// A network game of two to four players over UDP (ENet), in lockstep through the host.
//
// Star: the clients talk only to the host. Every peer sends its own input frame for tick t + d
// to the host; the host collects the frames of all players for a tick and sends the bundle
// "tick t: the frame of every slot, and the slots the computer flies from now on" to every
// client, and uses it itself. A peer runs tick t once it holds the bundle of tick t, so every
// peer runs the same ticks with the same frames. A player who leaves or is silent for the
// timeout is marked "computer" in the bundles from the next tick the host has not bundled yet.
//
// Frames and bundles travel unreliably, every packet repeating what the other side has not
// acknowledged yet; the rest (lobby, start, chat, hashes, events) travels reliably. Everything
// that arrives is checked (net/packet.h) and what does not fit is dropped and logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/inputframe.h"
#include "net/packet.h"

namespace korvat::net {

struct NetOptions {
    double loss = 0;    // share of this peer's outgoing packets lost on purpose (--net-loss)
    int delayMs = 0;    // outgoing packets held this long (--net-delay)
    // A peer that sends nothing for this long is dropped (the host hands its ship to the
    // computer; a client ends the game).
    int timeoutMs = 10000;
    // Where dropped packets and other network events are logged (may be empty).
    std::function<void(const std::string&)> log;
};

struct PeerInfo {
    int slot = 0;
    std::string name;
    bool connected = false;
};

class Session {
public:
    // nullptr and a German message in `error` when the port or address is unusable. Port 0
    // takes a free port (see port()).
    static std::unique_ptr<Session> host(uint16_t port, const std::string& name, NetOptions o,
                                         std::string& error);
    static std::unique_ptr<Session> join(const std::string& hostAndPort, const std::string& name,
                                         NetOptions o, std::string& error);
    ~Session();  // leaves politely
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Pumps the network; never waits longer than waitMs.
    void service(int waitMs);
    bool isHost() const;
    // 0 = host; -1 while a client is not yet welcomed.
    int localSlot() const;
    // The lobby list, slot order.
    const std::vector<PeerInfo>& players() const;
    // The UDP port this peer uses.
    uint16_t port() const;

    // Start: the host sends an opaque start record (at most kMaxStartBytes); clients receive it.
    // Slots without a player are the computer's from the first tick.
    void start(const std::string& blob);  // host only
    bool started() const;
    const std::string& startBlob() const;

    // Lockstep. The input delay in ticks: kStartDelay at first, then as the host sets it from
    // the round trip. Every peer's frames of ticks 1..kStartDelay are empty.
    int delay() const;
    // This peer's frame for `tick` (tick >= 1), normally tick = the tick now running + delay().
    // A tick already given is ignored (its code word goes with the next frame); ticks skipped
    // since the last one repeat the last frame without its code word.
    void submit(uint32_t tick, const InputFrame& f);
    // The bundle of `tick` is here.
    bool ready(uint32_t tick) const;
    // The bundle of `tick`: frames[slot], and computer[slot] where the computer flies that slot
    // (left, timed out, or never there). Only after ready(tick).
    void frames(uint32_t tick, InputFrame out[kMaxPlayers], bool computer[kMaxPlayers]) const;
    // Ticks up to here are done and may be forgotten.
    void release(uint32_t tick);
    // The names of the players whose frames are late.
    std::vector<std::string> waitingFor() const;

    // World hashes (every 100 ticks): a mismatch ends the game for everyone.
    void reportHash(uint32_t tick, uint64_t hash);
    // True (and the first tick found to differ) once any peer's world differs from the host's.
    bool desync(uint32_t& tick) const;

    // Chat and events for the message lines.
    void chat(const std::string& text);
    // "NAME: text", "NAME hat das Spiel verlassen", ...
    bool nextMessage(std::string& line);
    // The host is gone, refused us, or could not be reached.
    bool ended(std::string& why) const;

    // Packets dropped as unfit so far.
    uint64_t droppedPackets() const;

    struct Impl;

private:
    explicit Session(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvat::net
