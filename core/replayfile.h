// The replay file: the start of a game (the save it was loaded from, the random generator and
// the settings the world depends on), one input frame per tick and a hash of the world every
// 100 ticks. The format carries a version; a game refuses a replay of a newer format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/inputframe.h"

namespace korvat {

// The format this game writes, and the newest it reads (1: without size changes; 2: without
// the difficulty and the carried score).
constexpr uint16_t kReplayVersion = 3;
// Ticks between two world hashes.
constexpr uint32_t kReplayHashEvery = 100;
// Limits of a replay: one file of the start, all of them, the ticks.
constexpr size_t kReplayMaxFile = 16u << 20;
constexpr size_t kReplayMaxStart = 64u << 20;
constexpr size_t kReplayMaxTicks = 50000000;
constexpr size_t kReplayMaxFiles = 32;

// One file of the save folder the game started from, as the game read it.
struct ReplayFileEntry {
    std::string name;   // file name inside the save folder ("ships.dat")
    std::string bytes;  // its contents
};

// What a world's course depends on besides its save and its input frames: a replay's start and
// the start of a game for several carry these alike.
struct RulesStart {
    uint32_t rnd = 0;          // the random generator's state (24 bits)
    int32_t kiPerTick = 42;    // computer opponent thinking runs per tick
    int32_t swidth = 1024;     // view and screen size (what is on screen decides some rules)
    int32_t sheight = 768;
    int32_t viewwidth = 1024;
    int32_t viewheight = 768;
    int32_t detail = 0;        // graphics detail (the beam weapons' glows take random numbers)
    bool autopilot = false;    // computer control flies the (first) player's ship
};

// Where a game starts; the random state is the one after loading.
struct ReplayStart : RulesStart {
    std::string save;          // the save folder's name
    int32_t difficulty = 1;    // the game's difficulty (a save's own stand.ini says it again)
    int64_t carry = 0;         // the score a mission played again started with (0: none)
    uint8_t players = 1;       // players of the game (2..4: a game for several, seen from one machine)
    uint8_t mode = 0;          // a game for several: 0 together, 1 team against team
    std::vector<ReplayFileEntry> files;  // its files as they were loaded
    InputFrame first{};        // the mouse's part of the tick the game was started in, after the start
};

// A world hash after a tick.
struct ReplayHash {
    uint32_t tick = 0;   // ticks run since the start
    uint64_t hash = 0;
};

// The screen size changed in the game: the view the rules read took this size before tick
// `tick` + 1 ran.
struct ReplaySize {
    uint32_t tick = 0;   // ticks run before the change
    int32_t swidth = 1024;
    int32_t sheight = 768;
    int32_t viewwidth = 1024;
    int32_t viewheight = 768;
    friend bool operator==(const ReplaySize&, const ReplaySize&) = default;
};

// Player slots of a game for several: the input frames of a tick, one per slot.
constexpr int kReplaySlots = 4;

struct Replay {
    uint16_t version = kReplayVersion;
    ReplayStart start;
    std::vector<InputFrame> frames;  // frame i is the input of tick i + 1 (a game for several: of slot 0)
    std::vector<InputFrame> others;  // a game for several: slots 1..3 of tick i at 3i..3i+2
    std::vector<uint8_t> computer;   // a game for several: bit k, computer control flies slot k in tick i + 1
    std::vector<ReplayHash> hashes;  // ascending ticks
    std::vector<ReplaySize> sizes;   // ascending ticks, at most one per tick
};

// How reading a replay ended.
enum class ReplayRead { Ok, Newer, Bad };

// --- core/replayfile.cpp ---
// The bytes of a replay file.
std::string encodeReplay(const Replay& r);
// Reads a replay file's bytes. Newer: the file is of a newer format (error names it); Bad: the
// bytes are no replay (error says where). Never trusts a length it reads.
ReplayRead decodeReplay(std::string_view bytes, Replay& out, std::string& error);
// True for a file name a replay's start may carry: letters, digits, '.', '_', '-', not
// starting with '.', at most 64 characters.
bool replayFileNameOk(std::string_view name);

}  // namespace korvat
