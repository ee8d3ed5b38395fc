// Games nearby: "Beitreten" sends a small UDP query to every port of the game's port range, on
// the local network's broadcast address (or only on this machine, for tests and scripts); a
// host whose game is still in its lobby answers on its game port with its name, what it plays,
// how many players are in and the versions. The host's answer is read by the session's socket
// itself (ENet lets it look at each datagram first), so a game needs no second port.
//
// Everything of an answer is checked (exact sizes, the protocol version, printable names of
// bounded length); a name is only shown. The list is bounded; what does not fit is dropped with
// a counted log line. A query is as long as the longest answer, so answering it never sends
// more than came.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/countedlog.h"

namespace korvat::net {

// The ports a search asks: the game's default port and the next ones.
constexpr uint16_t kSearchFirstPort = 47000;
constexpr int kSearchPorts = 16;
// Games listed at most.
constexpr size_t kMaxGamesNearby = 8;
// A query goes out this often; a game not heard of for kSearchForgetMs leaves the list.
constexpr int64_t kSearchEveryMs = 1000;
constexpr int64_t kSearchForgetMs = 3500;
// The bytes of a query (and the most an answer may have).
constexpr size_t kQueryBytes = 64;
constexpr size_t kMaxVersionBytes = 24;

// What a host says of its game.
struct GameAdvert {
    std::string name;     // the host's name (only shown)
    uint8_t mode = 0;     // what is played (the shell's NetMode)
    uint8_t players = 0;  // players in the lobby
    uint8_t seats = 0;    // players the game takes at most
    std::string version;  // the game's version
};

// A game found.
struct GameNearby {
    std::string host;     // its address, numeric
    uint16_t port = 0;
    GameAdvert advert;
    int64_t seen = 0;     // when its last answer came
    std::string address() const { return host + ":" + std::to_string(port); }
};

// --- the packets (net/discovery.cpp) ---
std::string encodeQuery(uint32_t nonce);
// True for a query of this game (of any protocol version: `version` says which).
bool readQuery(const uint8_t* data, size_t size, uint32_t& nonce, uint8_t& version);
std::string encodeAnswer(uint32_t nonce, const GameAdvert& a);
// nullptr when the answer is whole and sound (and of this protocol version), else why not.
const char* readAnswer(const uint8_t* data, size_t size, uint32_t& nonce, GameAdvert& a);

struct SearchOptions {
    bool local = false;  // ask only this machine (127.0.0.1), not the local network
    uint16_t firstPort = kSearchFirstPort;
    int ports = kSearchPorts;
    std::function<int64_t()> clock;  // ms; empty: the steady clock
    std::function<void(const std::string&)> log;
};

class Search {
public:
    // nullptr and a German message when no socket can be opened.
    static std::unique_ptr<Search> open(SearchOptions o, std::string& error);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Asks again when it is time, reads the answers, forgets the games gone quiet. Never waits.
    void service();
    // The games found, in the order they were first heard of.
    const std::vector<GameNearby>& games() const;
    // Answers dropped as unfit so far.
    uint64_t dropped() const;

    struct Impl;

private:
    explicit Search(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvat::net
