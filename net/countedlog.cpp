// The counted log of dropped packets and receive errors.
#include "net/countedlog.h"

namespace korvat::net {

// The first line for a key goes out at once and opens an entry, and repeats only raise its count.
// summaries() writes that count and restarts it, or erases an entry without repeats, so the key's
// next line appears in full again.
void CountedLog::line(int64_t now, const std::string& key, const std::string& line, const std::string& what,
                      const Sink& log) {
    // With 64 keys held, a new key falls to "andere", so the map ends at 65 entries at most.
    const std::string k = counted_.size() >= kCountedLogKeys && !counted_.count(key) ? std::string("andere") : key;
    auto it = counted_.find(k);
    if (it == counted_.end()) {
        counted_[k] = Counted{now, 0, what};
        if (log) log(line);
        return;
    }
    ++it->second.more;
}

void CountedLog::summaries(int64_t now, bool all, const Sink& log) {
    for (auto it = counted_.begin(); it != counted_.end();) {
        Counted& c = it->second;
        if (!all && now - c.since < kCountedLogMs) {
            ++it;
            continue;
        }
        if (c.more > 0) {
            if (log)
                log("Netz: weitere " + std::to_string(c.more) + " Mal " + c.what + " in " +
                    std::to_string((now - c.since + 999) / 1000) + " s");
            // Still coming: the next ones are counted on.
            c.since = now;
            c.more = 0;
            ++it;
        } else {
            it = counted_.erase(it);
        }
    }
}

}  // namespace korvat::net
