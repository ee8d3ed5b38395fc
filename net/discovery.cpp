// Games nearby: the query and answer packets, and the search of "Beitreten".
#include "net/discovery.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <random>

#include "net/packet.h"
#include "net/session_impl.h"

namespace korvat::net {

namespace {

// Writes and reads the two datagrams of the game search and runs the asking side. open() prepares
// a non-blocking socket and a random nonce; after that the list only moves when the caller runs
// service(), which sends a query when one is due, takes in the waiting answers and then removes
// stale games. The nonce ties the two directions together: an answer enters the list only if it
// repeats the one this search sent.
constexpr char kQueryMagic[4] = {'K', 'R', 'V', 'S'};
constexpr char kAnswerMagic[4] = {'K', 'R', 'V', 'A'};
// Magic, protocol version, nonce, mode, players, seats, and the two lengths.
constexpr size_t kAnswerHead = 4 + 1 + 4 + 3 + 2;
// Datagrams read in one service at most.
constexpr int kReadsPerService = 64;

// Low byte first by shifts, whatever the machine's own order: 0x12345678 goes out as 78 56 34 12.
void putU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(uint8_t(v >> (8 * i))));
}

uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bytes from 0x80 up pass, so one-byte umlauts are allowed in names.
bool printableBytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < 0x20 || p[i] == 0x7f) return false;
    return true;
}

}  // namespace

std::string encodeQuery(uint32_t nonce) {
    std::string s(kQueryMagic, 4);
    s.push_back(char(kProtocolVersion));
    putU32(s, nonce);
    // Pads the 9 bytes written so far to 64, the only size readQuery accepts.
    s.resize(kQueryBytes, '\0');
    return s;
}

bool readQuery(const uint8_t* data, size_t size, uint32_t& nonce, uint8_t& version) {
    // The size is tested first, so the reads up to data[8] stay inside the datagram.
    if (size != kQueryBytes || std::memcmp(data, kQueryMagic, 4) != 0) return false;
    version = data[4];
    nonce = getU32(data + 5);
    return true;
}

std::string encodeAnswer(uint32_t nonce, const GameAdvert& a) {
    const std::string name = cleanText(a.name, kMaxNameBytes);
    const std::string version = cleanText(a.version, kMaxVersionBytes);
    std::string s(kAnswerMagic, 4);
    s.push_back(char(kProtocolVersion));
    putU32(s, nonce);
    s.push_back(char(a.mode));
    s.push_back(char(a.players));
    s.push_back(char(a.seats));
    // The length comes from the cleaned text, so it matches the bytes that follow it.
    s.push_back(char(name.size()));
    s += name;
    s.push_back(char(version.size()));
    s += version;
    return s;
}

// Works on a local advert and moves it to `a` at the very end, so a refused answer leaves `a` as
// it was; `nonce` may already be set by then. With a 5-byte name and a 3-byte version, the
// version's length is at data[18] and the whole must be 14 + 5 + 3 = 22 bytes.
const char* readAnswer(const uint8_t* data, size_t size, uint32_t& nonce, GameAdvert& a) {
    if (size < kAnswerHead || size > kQueryBytes) return "falsche L\xe4nge";
    if (std::memcmp(data, kAnswerMagic, 4) != 0) return "kein Spiel";
    if (data[4] != kProtocolVersion) return "andere Version";
    GameAdvert r;
    nonce = getU32(data + 5);
    r.mode = data[9];
    r.players = data[10];
    r.seats = data[11];
    const size_t nameLen = data[12];
    // Must come before the next read: only size >= 14 + nameLen puts data[13 + nameLen] inside the
    // datagram.
    if (nameLen < 1 || nameLen > kMaxNameBytes || size < kAnswerHead + nameLen) return "falsche L\xe4nge";
    const size_t versionLen = data[13 + nameLen];
    // An empty version is allowed, an empty name is not; bytes left over at the end refuse the
    // answer.
    if (versionLen > kMaxVersionBytes || size != kAnswerHead + nameLen + versionLen) return "falsche L\xe4nge";
    if (!printableBytes(data + 13, nameLen) || !printableBytes(data + 14 + nameLen, versionLen))
        return "Steuerzeichen im Text";
    if (r.mode > 1 || r.seats < 1 || r.seats > kMaxPlayers || r.players > r.seats) return "ung\xfcltiger Wert";
    r.name.assign(reinterpret_cast<const char*>(data + 13), nameLen);
    r.version.assign(reinterpret_cast<const char*>(data + 14 + nameLen), versionLen);
    a = std::move(r);
    return nullptr;
}

struct Search::Impl {
    SearchOptions opt;
    ENetSocket socket = ENET_SOCKET_NULL;
    bool enetHeld = false;
    uint32_t nonce = 0;
    // Far enough back that the first service() asks at once; halved so that now - lastQuery does
    // not overflow.
    int64_t lastQuery = INT64_MIN / 2;
    std::vector<GameNearby> games;
    uint64_t dropped = 0;
    CountedLog counts;

    ~Impl() {
        if (socket != ENET_SOCKET_NULL) enet_socket_destroy(socket);
        if (enetHeld) enetRelease();
    }

    int64_t now() const {
        if (opt.clock) return opt.clock();
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // The key joins sender and reason, so a sender repeating one mistake gets one line and then a
    // count.
    void drop(const std::string& who, const std::string& why) {
        ++dropped;
        counts.line(now(), who + "|" + why, "Netz: Antwort von " + who + " verworfen (" + why + ")",
                    "eine Antwort von " + who + " verworfen (" + why + ")", opt.log);
    }

    void query() {
        const std::string q = encodeQuery(nonce);
        ENetBuffer b;
        b.data = const_cast<char*>(q.data());
        b.dataLength = q.size();
        ENetAddress to{};
        // ENet keeps the host in network byte order but the port in the machine's own, so only the
        // address is converted.
        to.host = opt.local ? ENET_HOST_TO_NET_32(0x7f000001u) : ENET_HOST_BROADCAST;
        for (int k = 0; k < opt.ports; ++k) {
            to.port = uint16_t(opt.firstPort + k);
            // A failed port does not stop the others, and the shared key turns many failures into
            // one line and a count.
            if (enet_socket_send(socket, &to, &b, 1) < 0)
                counts.line(now(), "senden", "Netz: die Suche nach Spielen kann nicht senden",
                            "die Suche konnte nicht senden", opt.log);
        }
    }

    void answer(const ENetAddress& from, const uint8_t* data, size_t size) {
        char ip[64] = "?";
        enet_address_get_host_ip(&from, ip, sizeof ip);
        const std::string who = std::string(ip) + ":" + std::to_string(from.port);
        uint32_t n = 0;
        GameAdvert a;
        if (const char* bad = readAnswer(data, size, n, a)) return drop(who, bad);
        // An answer to another search (or an old one) is not ours.
        if (n != nonce) return drop(who, "fremde Anfrage");
        // A known game is updated in place, which keeps the list's order and works even when the
        // list is full.
        for (GameNearby& g : games)
            if (g.host == ip && g.port == from.port) {
                g.advert = std::move(a);
                g.seen = now();
                return;
            }
        if (games.size() >= kMaxGamesNearby) return drop(who, "Liste voll");
        games.push_back(GameNearby{ip, from.port, std::move(a), now()});
    }
};

Search::Search(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Search::~Search() = default;

std::unique_ptr<Search> Search::open(SearchOptions o, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->opt = std::move(o);
    impl->opt.ports = std::clamp(impl->opt.ports, 1, 64);
    if (!enetAcquire()) {
        error = N_("Das Netzwerk l\xe4sst sich nicht starten.");
        return nullptr;
    }
    // Set only after enetAcquire() succeeded; from here the destructor closes the socket and
    // releases ENet on every early return.
    impl->enetHeld = true;
    impl->socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    // Binding to nullptr lets the system choose a free port, to which the answers come back.
    if (impl->socket == ENET_SOCKET_NULL || enet_socket_bind(impl->socket, nullptr) < 0 ||
        enet_socket_set_option(impl->socket, ENET_SOCKOPT_NONBLOCK, 1) < 0 ||
        (!impl->opt.local && enet_socket_set_option(impl->socket, ENET_SOCKOPT_BROADCAST, 1) < 0)) {
        error = N_("Die Suche nach Spielen l\xe4sst sich nicht starten.");
        return nullptr;
    }
    impl->nonce = std::random_device{}();
    return std::unique_ptr<Search>(new Search(std::move(impl)));
}

void Search::service() {
    Impl& m = *impl_;
    const int64_t now = m.now();
    if (now - m.lastQuery >= kSearchEveryMs) {
        m.lastQuery = now;
        m.query();
    }
    for (int k = 0; k < kReadsPerService; ++k) {
        // One byte over the limit, so a 65-byte datagram is seen as too long instead of passing
        // for 64.
        uint8_t buf[kQueryBytes + 1];
        ENetBuffer b;
        b.data = buf;
        b.dataLength = sizeof buf;
        ENetAddress from{};
        const int got = enet_socket_receive(m.socket, &from, &b, 1);
        if (got == 0) break;
        if (got < 0) {
            // A datagram larger than any answer (cut off), or an error of the socket.
            ++m.dropped;
            m.counts.line(now, "Empfang", "Netz: Fehler beim Empfangen einer Antwort (etwa ein zu gro\xdf" "es Datagramm)",
                          "Fehler beim Empfangen einer Antwort", m.opt.log);
            // A failed read also uses up one of the 64 tries, so a lasting socket error cannot
            // hold the loop.
            continue;
        }
        m.answer(from, buf, size_t(got));
    }
    // Done after reading, so an answer just taken in saves its game. One last seen at 10000 stays
    // up to 13500, which outlasts a few lost answers at one query a second.
    std::erase_if(m.games, [&](const GameNearby& g) { return now - g.seen > kSearchForgetMs; });
    m.counts.summaries(now, false, m.opt.log);
}

const std::vector<GameNearby>& Search::games() const { return impl_->games; }
uint64_t Search::dropped() const { return impl_->dropped; }

}  // namespace korvat::net
