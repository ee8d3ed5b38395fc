// A network game of two to four players over UDP (ENet), in lockstep through the host.
//
// Star: the clients talk only to the host. Every peer sends its own input frame for tick t + d
// to the host; the host collects the frames of all players for a tick and sends the bundle
// "tick t: the frame of every slot, and the slots the computer flies from now on" to every
// client, and uses it itself. A peer runs tick t once it holds the bundle of tick t, so every
// peer runs the same ticks with the same frames. A player who leaves or is silent for the
// timeout is marked "computer" in the bundles from the next tick the host has not bundled yet;
// so is a connected player whose frames the game has waited for too long (until they come
// again), and a player whose world differs from the host's (it is told and leaves). The host's
// world is the reference: only its own hash against every client's ends the game for all.
//
// A player may join a running game: under the name it had it takes its own place again, else a
// place whose player left (a full game refuses it). The host sends it the world as it stands
// after a tick (in pieces, with a check sum) and the bundles since; the computer flies its ship
// until its frames come, so nobody waits for it meanwhile.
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
    // A connected player whose frames the game has waited for this long is flown by the
    // computer until its frames come again (the host's rule).
    int stallMs = 10000;
    // The clock of the session's rules (timeouts, repeats, round trips), in ms; empty: the
    // steady clock. A test may run it faster than the wall clock.
    std::function<int64_t()> clock;
    // Where dropped packets and other network events are logged (may be empty). A drop is
    // logged once and then counted: one line of the count at most every 10 s per sender and why.
    std::function<void(const std::string&)> log;
    // What a host in its lobby says of its game to a search nearby (net/discovery.h): what is
    // played and the game's version.
    uint8_t mode = 0;
    std::string version;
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

    // Joining a running game. The host: a player who joined waits for the world; sendWorld sends
    // it the world as it stands after `tick` (the last tick run and released; at most
    // kMaxWorldBytes).
    bool worldWanted() const;
    void sendWorld(uint32_t tick, const std::string& world);
    // A client: the tick of the world it was sent (0: it plays from the first tick), and that
    // world (its check sum verified); forgetWorld once it is loaded.
    uint32_t joinedAt() const;
    const std::string& world() const;
    void forgetWorld();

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

    // World hashes (every 100 ticks), with the hashes of the world's tables (kHashTableNames)
    // so that a difference is logged with the tables that differ, on both sides. A client whose
    // hash differs from the host's is told and leaves (the computer flies its ship); when the
    // host's hash differs from every client's (two at least) the game ends for everyone.
    void reportHash(uint32_t tick, uint64_t hash, const HashTables& tables = {});
    // True (and the tick) once this peer's game ended because its world, or every world,
    // differed (ended() then says which).
    bool desync(uint32_t& tick) const;

    // Story pages that wait for a key: the host turns the page shown during `tick` for every
    // player (host only); a client asks whether the host turned it (or a later one).
    void turnPage(uint32_t tick);
    bool pageTurned(uint32_t tick) const;
    // The last tick whose bundle this peer holds (a peer far behind it catches up).
    uint32_t lastReady() const;

    // Chat and events for the message lines. A line is cut to kMaxChatBytes; one more than
    // kChatLines in kChatWindowMs is not sent (the message lines say so).
    void chat(const std::string& text);
    // "NAME: text", "NAME hat das Spiel verlassen", ...
    bool nextMessage(std::string& line);
    // The game is over for this peer, and why: the host is gone, refused us or could not be
    // reached, or the worlds differ.
    bool ended(std::string& why) const;

    // Packets dropped as unfit so far.
    uint64_t droppedPackets() const;

    struct Impl;

private:
    explicit Session(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvat::net
