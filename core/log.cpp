#include "core/log.h"

#include "core/errors.h"

namespace korvat {

void LogFile::open(const std::filesystem::path& path) {
    file.reset(std::fopen(path.string().c_str(), "wb"));
}

void LogFile::writeLn(std::string_view text) {
    if (echo) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file.get());
    std::fwrite("\r\n", 1, 2, file.get());
    std::fflush(file.get());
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
