// A log that does not flood: a line is written the first time for its key (a sender and a
// reason); the ones after it are counted, and their count is written once kCountedLogMs after
// the first (the count then starts anew while more come).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace korvat::net {

constexpr int64_t kCountedLogMs = 10000;
// Keys counted at once at most (more share one count).
constexpr size_t kCountedLogKeys = 64;

class CountedLog {
public:
    using Sink = std::function<void(const std::string&)>;
    // `line` now when `key` is new, else one more of `what` for the summary.
    void line(int64_t now, const std::string& key, const std::string& line, const std::string& what,
              const Sink& log);
    // The counts whose time has come (all with `all`): "Netz: weitere N Mal <what> in S s".
    void summaries(int64_t now, bool all, const Sink& log);

private:
    struct Counted {
        int64_t since = 0;
        uint64_t more = 0;
        std::string what;
    };
    std::map<std::string, Counted> counted_;
};

}  // namespace korvat::net
