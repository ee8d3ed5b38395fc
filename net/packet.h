// The packets of a network game: their layout on the wire and the reader that checks every byte
// before anything of a packet is used. Little-endian throughout; every packet starts with the
// protocol version and its type, and every type has an exact length (or an exact length for its
// counts), so a packet that is a byte short or long is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/inputframe.h"

namespace korvat::net {

constexpr int kMaxPlayers = 4;
// The version of the packets; a peer of another version is refused when it says hello.
constexpr uint8_t kProtocolVersion = 3;
// Limits of the fields.
constexpr size_t kMaxNameBytes = 16;
constexpr size_t kMaxChatBytes = 200;
constexpr size_t kMaxStartBytes = 4096;
constexpr size_t kMaxFramesPerPacket = 32;
constexpr size_t kMaxBundlesPerPacket = 32;
// The host's world sent to a player joining a running game: at most kMaxWorldBytes, in pieces of
// at most kWorldPieceBytes.
constexpr size_t kMaxWorldBytes = 8u << 20;
constexpr size_t kWorldPieceBytes = 4000;
// The largest packet a peer sends or reads (a start record with its header).
constexpr size_t kMaxPacketBytes = kMaxStartBytes + 16;
// The largest packet ENet itself takes or sends (both ends' maximumPacketSize). Above
// kMaxPacketBytes so that a longer message of a foreign peer (a 100 kB chat line) is taken whole
// by ENet, acknowledged, and dropped by the reader with a counted log line: the sender's channel
// goes on. Only what is larger still ENet refuses itself (that sender's channel then stalls).
constexpr size_t kEnetPacketLimit = 256 * 1024;
// Chat: a line of at most kMaxChatBytes characters; at most kChatLines lines in kChatWindowMs per
// player (the host drops what comes faster; a client takes at most twice as many from the host).
constexpr int kChatLines = 5;
constexpr int kChatWindowMs = 5000;
// The world hash comes with a hash of each of its tables, so that a difference names them.
constexpr int kHashTables = 7;
using HashTables = std::array<uint64_t, kHashTables>;
// Their names, for the log: ships, shots, missiles, asteroids, effects, random state, script.
extern const char* const kHashTableNames[kHashTables];
// "Schiffe, Zufall": the tables of a mask (bit i: table i).
std::string tableNames(uint8_t mask);
// The tables whose hashes differ.
uint8_t differingTables(const HashTables& a, const HashTables& b);
// The input delay in ticks, at the start and its bounds.
constexpr int kStartDelay = 2;
constexpr int kMinDelay = 2;
constexpr int kMaxDelay = 10;

enum class Msg : uint8_t {
    Hello = 1,     // client -> host: my name (reliable)
    Welcome = 2,   // host -> client: your slot (reliable)
    Lobby = 3,     // host -> client: the players (reliable)
    Start = 4,     // host -> client: the start record and the slots without a player (reliable)
    Frames = 5,    // client -> host: my frames from a tick on, acks (unreliable, repeated)
    Bundles = 6,   // host -> client: the bundles from a tick on, acks (unreliable, repeated)
    Hash = 7,      // client -> host: my world's hash and its tables' at a tick (reliable)
    Desync = 8,    // host -> client: your world, or every world, differs at a tick (reliable)
    Chat = 9,      // client -> host: a chat line (reliable)
    ChatLine = 10, // host -> client: a player's chat line (reliable)
    Event = 11,    // host -> client: a player joined, left, timed out, ... (reliable)
    Page = 12,     // host -> client: the host turned the story page shown at a tick (reliable)
    World = 13,    // host -> client joining a running game: a piece of the world at a tick (reliable)
};
constexpr uint8_t kMsgLast = 13;

// Whether a type travels reliably (lobby, start, chat, hashes, events) or repeated (frames).
bool reliable(Msg m);
// Whether a type goes from the host to the clients (else from a client to the host).
bool fromHost(Msg m);

enum class EventKind : uint8_t {
    Joined = 1,
    Left = 2,
    TimedOut = 3,   // silent for the timeout: the computer flies the ship
    Desynced = 4,   // its world differed from the host's: it left, the computer flies the ship
    Stalled = 5,    // connected, but its frames stopped: the computer flies the ship meanwhile
    Back = 6,       // its frames come again: it flies its ship itself again
};
constexpr uint8_t kEventLast = 6;

// Desync: whose world differs.
enum class DesyncKind : uint8_t { Yours = 1, All = 2 };

struct LobbyEntry {
    uint8_t slot = 0;
    bool connected = false;
    std::string name;
};

// One tick's bundle: every slot's frame and which slots the computer flies.
struct Bundle {
    uint8_t computer = 0;  // bit per slot
    InputFrame frames[kMaxPlayers];
    friend bool operator==(const Bundle&, const Bundle&) = default;
};

struct Packet {
    Msg type = Msg::Hello;
    uint8_t slot = 0;         // Welcome, ChatLine, Event
    uint8_t kind = 0;         // Event (EventKind), Desync (DesyncKind)
    uint8_t mask = 0;         // Start: slots without a player; Bundles: slots the host waits for;
                              // Desync: the tables that differ
    uint8_t delay = 0;        // Bundles: the input delay
    uint16_t hold = 0;        // Frames: ms the echoed stamp was held by the client
    uint32_t tick = 0;        // Hash, Desync, Page, World; Frames and Bundles: the first tick
    uint32_t ack = 0;         // Frames: bundles held up to; Bundles: frames held up to;
                              // World: the bytes of the whole world
    uint32_t stamp = 0;       // Bundles: host time; Frames: the echoed host time; World: the
                              // piece's offset
    uint64_t hash = 0;        // Hash; World: the whole world's check sum (worldSum)
    HashTables tables{};      // Hash
    std::string text;         // Hello: name; Chat, ChatLine: text; Start: the record; World: the piece
    std::vector<LobbyEntry> lobby;     // Lobby
    std::vector<InputFrame> frames;    // Frames
    std::vector<Bundle> bundles;       // Bundles
};

// --- net/packet.cpp ---
// The bytes of a packet (which must satisfy the reader's checks).
std::string encode(const Packet& p);
// Reads a packet; nullptr when it is whole and sound, else why it is refused (for the log).
const char* decode(const uint8_t* data, size_t size, Packet& p);
// The check sum of a world sent to a joining player (FNV-1a, 64 bits).
uint64_t worldSum(std::string_view bytes);
// A name or chat text as it may travel (the game's 8-bit text): control bytes dropped, at most
// `max` bytes, spaces trimmed at both ends.
std::string cleanText(const std::string& s, size_t max);

}  // namespace korvat::net
