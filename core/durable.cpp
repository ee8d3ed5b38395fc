/*
 * Writes, flushes, renames and removes files through POSIX calls, so that new contents are on the
 * disk before they take an old file's place. replaceFile ties the steps together: it writes a
 * temporary neighbour, renames it over the target and turns a failure into a GameError. The
 * functions below it report failed system calls through the error code, and a shared hook is
 * called ahead of each rename and removal.
 */
#include "core/texts.h"
#include "core/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/errors.h"

namespace korvat {
namespace {

namespace fs = std::filesystem;

// A function-local static is built on first use, so the hook can be reached even while other
// static objects are still being set up.
FileStepHook& stepHook() {
    static FileStepHook hook;
    return hook;
}

void step(std::string_view what, const fs::path& path) {
    if (stepHook()) stepHook()(what, path);
}

void setErrno(std::error_code& ec) { ec = std::error_code(errno, std::generic_category()); }

}  // namespace

void setFileStepHook(FileStepHook hook) { stepHook() = std::move(hook); }

// Opening already empties an existing file, which is why replaceFile passes the suffixed name
// here.
bool writeFileSynced(const fs::path& file, std::string_view bytes, std::error_code& ec) {
    ec.clear();
    // O_NONBLOCK: a pipe under the name never holds the game; it is refused below.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        setErrno(ec);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ec = std::make_error_code(std::errc::invalid_argument);
        ::close(fd);
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    // A write may take only a part: if 4096 of 10000 bytes are accepted, the loop goes on with the
    // other 5904. EINTR means nothing was written, so the same piece is tried again.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before the close, which may overwrite it.
            setErrno(ec);
            ::close(fd);
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0) {
        setErrno(ec);
        ::close(fd);
        return false;
    }
    // Some file systems report a delayed write error only at the close, so its result counts as
    // well.
    if (::close(fd) != 0) {
        setErrno(ec);
        return false;
    }
    return true;
}

namespace {

// Opens a path with the given flags and flushes it to the disk.
bool syncOpened(const char* path, int flags, std::error_code& ec) {
    ec.clear();
    const int fd = ::open(path, flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setErrno(ec);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) setErrno(ec);
    ::close(fd);
    return ok;
}

}  // namespace

bool syncFile(const fs::path& file, std::error_code& ec) {
    return syncOpened(file.c_str(), O_NOFOLLOW | O_NONBLOCK, ec);
}

bool syncFolder(const fs::path& folder, std::error_code& ec) {
    // The parent path of a bare file name is empty and stands for the current folder.
    return syncOpened(folder.empty() ? "." : folder.c_str(), O_DIRECTORY, ec);
}

bool renameSynced(const fs::path& from, const fs::path& to, std::error_code& ec) {
    step("rename", from);
    fs::rename(from, to, ec);
    if (ec) return false;
    // The new name is sure to outlast a crash only once the folder that holds it is flushed.
    return syncFolder(to.parent_path(), ec);
}

bool removeTree(const fs::path& path, std::error_code& ec) {
    ec.clear();
    // The status is that of the name itself, so a link to a folder is removed as a link and the
    // folder's contents stay.
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) ec.clear();
        return !ec;
    }
    if (st.type() == fs::file_type::not_found) return true;
    if (st.type() == fs::file_type::directory) {
        // The names are collected first, because the iterator gives no promise about entries
        // removed while it runs.
        std::vector<fs::path> names;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path());
        if (ec) return false;
        for (const fs::path& n : names)
            if (!removeTree(n, ec)) return false;
    }
    step("unlink", path);
    fs::remove(path, ec);
    return !ec;
}

// The umlauts are Windows-1252 bytes, so the text needs cp1252ToUtf8 before a window or the log
// can show it.
std::string writeFailureText(const std::error_code& ec) {
    switch (ec.value()) {
    case ENOSPC: return N_("kein Platz auf dem Datentr\xe4ger");
    case EDQUOT: return N_("Speicherkontingent ersch\xf6pft");
    case EROFS: return N_("der Datentr\xe4ger ist schreibgesch\xfctzt");
    case EACCES:
    case EPERM: return N_("keine Schreibrechte");
    case ENOENT:
    case ENOTDIR: return N_("der Ordner fehlt");
    case EIO: return N_("Lese- oder Schreibfehler des Datentr\xe4gers");
    case ENAMETOOLONG: return N_("der Name ist zu lang");
    case EFBIG: return N_("die Datei ist zu gro\xdf");
    case ELOOP: return N_("der Name ist eine Verkn\xfcpfung");
    case EISDIR:
    case EINVAL: return N_("unter dem Namen steht etwas anderes als eine Datei");
    default: return ec ? "Schreibfehler (" + ec.message() + ")" : N_("Schreibfehler");
    }
}

void raiseWriteError(const fs::path& file, const std::error_code& ec) {
    const bool noFolder = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    throw GameError(noFolder ? kErrPathNotFound : kErrPathFileAccess, file.string(), writeFailureText(ec));
}

void replaceFile(const fs::path& file, std::string_view bytes, std::string_view suffix) {
    fs::path tmp = file;
    tmp += std::string(suffix);
    std::error_code ec;
    if (!writeFileSynced(tmp, bytes, ec) || !renameSynced(tmp, file, ec)) {
        // The clean-up has its own error code, so ec still holds the cause of the failure for
        // raiseWriteError.
        std::error_code ignored;
        removeTree(tmp, ignored);
        raiseWriteError(file, ec);
    }
}

}  // namespace korvat
