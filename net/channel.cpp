// The channel of a network game session: sending through the simulated loss and delay (a
// reliable packet never overtakes an earlier one), and the counted log of drops and receive errors.
#include "net/session_impl.h"

namespace korvat::net {

namespace {

// ENet is set up once for the process, while any session lives.
std::mutex gEnetLock;
int gEnetUsers = 0;

}  // namespace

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

void Session::Impl::log(const std::string& line) {
    if (opt.log) opt.log(line);
}

// Logs `line` the first time for `key`; the next ones are counted (net/countedlog.h).
void Session::Impl::countedLog(const std::string& key, const std::string& line, const std::string& what) {
    counts.line(now(), key, line, what, opt.log);
}

// The counts whose time has come (all with `all`).
void Session::Impl::countedSummaries(bool all) { counts.summaries(now(), all, opt.log); }

void Session::Impl::drop(const std::string& reason, ENetPeer* from) {
    ++dropped;
    std::string who = from ? addressText(from->address) : std::string("?");
    countedLog(who + "|" + reason, "Netz: Paket von " + who + " verworfen (" + reason + ")",
               "Paket von " + who + " verworfen (" + reason + ")");
}

void Session::Impl::send(ENetPeer* peer, const Packet& p) {
    if (!peer) return;
    bool rel = reliable(p.type);
    std::string bytes = encode(p);
    // Nothing goes out that the other side's reader would refuse: it would be lost.
    if (bytes.size() > kMaxPacketBytes) {
        countedLog("zu lang|" + std::to_string(int(p.type)),
                   "Netz: Paket nicht gesendet (" + std::to_string(bytes.size()) + " Bytes, zu lang)",
                   "ein zu langes Paket nicht gesendet");
        return;
    }
    int64_t due = now() + opt.delayMs;
    if (opt.loss > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < opt.loss) {
        if (!rel) return;
        // A reliable packet lost on the way comes later, as its repeat would.
        due += std::max<int64_t>(2 * int64_t(opt.delayMs), 100);
    }
    outq.push_back(Outgoing{due, peer, rel, std::move(bytes)});
    flushOut(false);
}

// Sends what is due (everything with `all`); a reliable packet never overtakes an earlier
// one to the same peer.
void Session::Impl::flushOut(bool all) {
    if (outq.empty()) return;
    int64_t now = this->now();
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
        if (pk && enet_peer_send(it->peer, it->reliable ? kChannelReliable : kChannelFrames, pk) != 0) {
            enet_packet_destroy(pk);
            countedLog("senden", "Netz: ENet nimmt ein Paket nicht an", "ein Paket nicht angenommen");
        }
        sent = true;
        it = outq.erase(it);
    }
    if (sent) enet_host_flush(enet);
}

void Session::Impl::forgetOutgoing(ENetPeer* peer) {
    outq.erase(std::remove_if(outq.begin(), outq.end(),
                              [&](const Outgoing& o) { return o.peer == peer; }),
               outq.end());
}

int64_t Session::Impl::nextDue() const {
    int64_t d0 = INT64_MAX;
    for (const Outgoing& o : outq) d0 = std::min(d0, o.due);
    return d0;
}

}  // namespace korvat::net
