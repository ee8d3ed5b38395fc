/*
 * Gives error numbers their texts and turns standard library exceptions into GameErrors, so that
 * the guards have one kind of error to deal with. libraryError chooses the number by the
 * exception's type, and for failed system calls by the errno value as well.
 */
#include "core/errors.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace korvat {

// The texts are string literals, so the pointer stays valid for good and what() can hand it out
// without allocating.
const char* errorDescription(int number) {
    switch (number) {
        case 3: return "Return without GoSub";
        case 5: return "Invalid procedure call or argument";
        case 6: return "Overflow";
        case 7: return "Out of memory";
        case 9: return "Subscript out of range";
        case 10: return "This array is fixed or temporarily locked";
        case 11: return "Division by zero";
        case 13: return "Type mismatch";
        case 28: return "Out of stack space";
        case 52: return "Bad file name or number";
        case 53: return "File not found";
        case 54: return "Bad file mode";
        case 55: return "File already open";
        case 57: return "Device I/O error";
        case 58: return "File already exists";
        case 61: return "Disk full";
        case 62: return "Input past end of file";
        case 63: return "Bad record number";
        case 67: return "Too many files";
        case 70: return "Permission denied";
        case 75: return "Path/File access error";
        case 76: return "Path not found";
        case 91: return "Object variable or With block variable not set";
        case 94: return "Invalid use of Null";
        default: return "Application-defined or object-defined error";
    }
}

// The reason stays empty, so GameError::reason() falls back to the description.
void raiseError(int number, std::string detail) { throw GameError(number, std::move(detail)); }

namespace {

// The game's error number for a failed system call.
int errnoError(int e) {
    // A missing name is error 53 here, while raiseWriteError reports 76 for the same ENOENT, since
    // a write creates a missing file and so lacks the folder.
    switch (e) {
        case ENOENT: return kErrFileNotFound;
        case ENOTDIR: return kErrPathNotFound;
        case ENAMETOOLONG: return kErrBadFileName;
        case EACCES:
        case EPERM:
        case EROFS: return kErrPermissionDenied;
        case ENOSPC:
        case EDQUOT: return 61;  // Disk full
        case EEXIST: return 58;  // File already exists
        case EMFILE:
        case ENFILE: return 67;  // Too many files
        case ENOMEM: return kErrOutOfMemory;
        case EIO: return 57;     // Device I/O error
        default: return kErrPathFileAccess;
    }
}

}  // namespace

GameError libraryError(const std::exception& e) {
    // A GameError is copied as it is and keeps its number, detail and reason.
    if (const auto* ge = dynamic_cast<const GameError*>(&e)) return *ge;
    // filesystem_error derives from system_error and would match the next test too, so it is asked
    // for first.
    if (const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        std::string detail = fe->what();
        return GameError(errnoError(fe->code().value()), detail);
    }
    if (const auto* se = dynamic_cast<const std::system_error*>(&e)) {
        // Only values of these two categories are read as errno: ENOSPC becomes 61, while a number
        // from another category could mean anything and becomes 75.
        const int n = se->code().category() == std::generic_category() ||
                              se->code().category() == std::system_category()
                          ? errnoError(se->code().value())
                          : kErrPathFileAccess;
        return GameError(n, se->what());
    }
    // A length_error comes from asking a container for more than it can ever hold, so it counts as
    // memory that ran out.
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
        return GameError(kErrOutOfMemory, e.what());
    if (dynamic_cast<const std::out_of_range*>(&e)) return GameError(kErrSubscript, e.what());
    return GameError(kErrInvalidCall, e.what());
}

}  // namespace korvat
