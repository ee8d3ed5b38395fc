#include "core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/cp1252.h"
#include "core/errors.h"

namespace korvat {

void LogFile::open(const std::filesystem::path& path) {
    // A regular file only (made or emptied): a pipe or a device under the name is left alone,
    // and opening never waits for a reader.
    file.reset();
    recent_.clear();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    file.reset(::fdopen(fd, "wb"));
    if (!file) ::close(fd);
}

namespace {
// How many different lines the repeat count keeps; a new line beyond them replaces the oldest.
constexpr size_t kRecentLines = 64;
constexpr auto kRepeatWindow = std::chrono::minutes(1);
}  // namespace

void LogFile::put(std::string_view text) {
    // The game's 8-bit text as UTF-8, one line each.
    const std::string line = cp1252ToUtf8(text) + '\n';
    if (echo) std::fwrite(line.data(), 1, line.size(), stderr);
    if (!file) return;
    std::fwrite(line.data(), 1, line.size(), file.get());
    std::fflush(file.get());
}

void LogFile::countsDue(Clock::time_point now, bool all) {
    for (auto it = recent_.begin(); it != recent_.end();) {
        if (!all && now - it->since < kRepeatWindow) {
            ++it;
            continue;
        }
        if (it->held > 0) put(it->text + " ... (weitere " + std::to_string(it->held) + " Male)");
        it = recent_.erase(it);
    }
}

void LogFile::writeLn(std::string_view text) {
    const Clock::time_point now = clock ? clock() : Clock::now();
    countsDue(now, false);
    auto it = std::find_if(recent_.begin(), recent_.end(), [&](const Repeats& r) { return r.text == text; });
    if (it == recent_.end()) {
        if (recent_.size() >= kRecentLines) {
            // The oldest line leaves the count; what it held back is said now.
            auto oldest = std::min_element(recent_.begin(), recent_.end(),
                                           [](const Repeats& a, const Repeats& b) { return a.since < b.since; });
            if (oldest->held > 0) put(oldest->text + " ... (weitere " + std::to_string(oldest->held) + " Male)");
            recent_.erase(oldest);
        }
        recent_.push_back(Repeats{std::string(text), now, 0, 0});
        it = recent_.end() - 1;
    }
    if (it->written < kRepeatsShown) {
        ++it->written;
        put(text);
    } else {
        ++it->held;
    }
}

void LogFile::close() {
    countsDue(Clock::time_point::max(), true);
    file.reset();
}

std::string procedureErrorLine(std::string_view procedure, const GameError& e,
                               std::string_view extra) {
    std::string s = "Fehler in Procedure ";
    s += procedure;
    s += " : ";
    s += std::to_string(e.number());
    s += ' ';
    s += e.description();
    if (!extra.empty()) {
        s += ' ';
        s += extra;
    }
    return s;
}

}  // namespace korvat
