#include "core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"

namespace korvat {

void LogFile::open(const std::filesystem::path& path) {
    // A regular file only (made or emptied): a pipe or a device under the name is left alone,
    // and opening never waits for a reader.
    file.reset();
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
