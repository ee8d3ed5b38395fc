// The log file "\log.log": created empty at start-up, one text line per entry, write errors
// ignored.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace korvat {

class GameError;

struct LogFile {
    struct Closer {
        void operator()(std::FILE* f) const { if (f) std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file;  // open log, or none
    bool echo = false;                         // also copy every line to stderr

    // Creates the file empty (overwriting). A file that cannot be created leaves the log closed.
    void open(const std::filesystem::path& path);
    void close() { file.reset(); }
    // Appends one line (CR LF). Never fails visibly.
    void writeLn(std::string_view text);
};

// --- core/log.cpp ---
// "Fehler in Procedure <name> : <number> <description>" followed by extra text, if any.
std::string procedureErrorLine(std::string_view procedure, const GameError& e,
                               std::string_view extra = {});

}  // namespace korvat
