/*
 * Reads a regular file into a string without ever holding more than the limit. The type is checked
 * on the opened descriptor, not on the name, so the file tested is the file read. The size found
 * there only sets the first buffer; the loop reads until the end of the file, whether it has grown
 * or shrunk meanwhile.
 */
#include "core/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/errors.h"

namespace korvat {

std::string readWholeFile(const std::filesystem::path& file, uintmax_t limit) {
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) raiseError(kErrFileNotFound, file.string());
        raiseError(kErrPathFileAccess, file.string() + ": nicht lesbar");
    }
    // Closes the descriptor however the function is left, by return or by an exception.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) raiseError(kErrPathFileAccess, file.string() + ": nicht lesbar");
    if (!S_ISREG(st.st_mode)) raiseError(kErrPathFileAccess, file.string() + ": keine gewoehnliche Datei");
    auto tooLarge = [&](uintmax_t n) {
        raiseError(kErrPathFileAccess, file.string() + ": zu gross (" + std::to_string(n) + " Bytes, hoechstens " +
                                           std::to_string(limit) + ")");
    };
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (uintmax_t(st.st_size) > limit) tooLarge(uintmax_t(st.st_size));
    std::string out;
    out.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // The file may have grown since: read on, up to the limit.
            if (out.size() >= limit) {
                // The buffer is full at the limit, so one byte is read aside: getting one means
                // the file is too large.
                char extra = 0;
                const ssize_t n = ::read(fd, &extra, 1);
                if (n > 0) tooLarge(uintmax_t(out.size()) + 1);
                break;
            }
            out.resize(size_t(std::min<uintmax_t>(limit, uintmax_t(out.size()) + 65536)));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            // A signal interrupted the read before any data came; the same read is tried again.
            if (errno == EINTR) continue;
            raiseError(kErrPathFileAccess, file.string() + ": nicht lesbar");
        }
        if (n == 0) break;
        got += size_t(n);
    }
    // Cuts the unused tail. A 10-byte file with limit 100 fills 10 bytes, grows the buffer to 100,
    // reads 0 and is cut back to 10.
    out.resize(got);
    return out;
}

}  // namespace korvat
