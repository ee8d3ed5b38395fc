// The log file "\log.log": created empty at start-up, one UTF-8 text line per entry, write
// errors ignored.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvat {

class GameError;

struct LogFile {
    struct Closer {
        void operator()(std::FILE* f) const { if (f) std::fclose(f); }
    };
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<std::FILE, Closer> file;  // open log, or none
    bool echo = false;                         // also copy every line to stderr
    std::function<Clock::time_point()> clock;  // the time of a line (empty: the steady clock)

    // Creates the file empty (overwriting). A file that cannot be created leaves the log closed.
    void open(const std::filesystem::path& path);
    // Writes the counts of lines held back, then closes the file.
    void close();
    // Appends one line (the text as UTF-8, then LF). Never fails visibly. A line written more than kRepeatsShown times
    // within a minute is held back from then on and counted; the count follows as one line
    // ("<line> ... (weitere N Male)") when the minute is over or the log closes.
    void writeLn(std::string_view text);

    static constexpr int kRepeatsShown = 10;

private:
    struct Repeats {
        std::string text;
        Clock::time_point since;  // the start of its minute
        long written = 0;         // lines written in that minute
        long held = 0;            // lines held back in it
    };
    std::vector<Repeats> recent_;  // the lines of the last minute, at most kRecentLines

    void put(std::string_view text);
    void countsDue(Clock::time_point now, bool all);
};

// --- core/log.cpp ---
// "Fehler in Procedure <name> : <number> <description>" followed by extra text, if any.
std::string procedureErrorLine(std::string_view procedure, const GameError& e,
                               std::string_view extra = {});

}  // namespace korvat
