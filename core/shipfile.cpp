#include "core/shipfile.h"

#include <array>
#include <cstdio>
#include <memory>
#include <system_error>

#include "core/errors.h"

namespace korvat {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The folder of a ship file must exist; the file itself is optional.
void requireFolder(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) raiseError(kErrPathNotFound, file.string());
}

}  // namespace

void readShipfile(const std::filesystem::path& file, classrec& r) {
    requireFolder(file);
    std::array<uint8_t, kClassrecSize> buf{};
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        // Only a regular file is read: a folder, a pipe or a device is refused at once.
        if (!std::filesystem::is_regular_file(file, ec)) raiseError(kErrPathFileAccess, file.string());
        FilePtr f(std::fopen(file.c_str(), "rb"));
        if (!f) raiseError(kErrPathFileAccess, file.string());
        // A short file leaves the rest of the record at 0.
        std::fread(buf.data(), 1, buf.size(), f.get());
        if (std::ferror(f.get())) raiseError(kErrPathFileAccess, file.string());
    }
    classrec out{};
    unpackClassrec(buf.data(), out);
    r = out;
}

void writeShipfile(const std::filesystem::path& file, const classrec& r) {
    requireFolder(file);
    std::array<uint8_t, kClassrecSize> buf{};
    packClassrec(r, buf.data());
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) raiseError(kErrPathFileAccess, file.string());
    // "r+b" keeps whatever follows record 1; only a missing file is created.
    const bool existed = std::filesystem::exists(file, ec);
    FilePtr f(std::fopen(file.c_str(), existed ? "r+b" : "wb"));
    if (!f) raiseError(kErrPathFileAccess, file.string());
    if (std::fwrite(buf.data(), 1, buf.size(), f.get()) != buf.size())
        raiseError(kErrPathFileAccess, file.string());
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0) raiseError(kErrPathFileAccess, file.string());
}

}  // namespace korvat
