// The game's run-time errors. A failing statement raises a GameError with the error number and
// description the game reports; the guards below skip one statement or end a procedure, so a
// failure never reaches the player as a crash.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace korvat {

// Error numbers the game uses.
enum : int {
    kErrInvalidCall = 5,        // Invalid procedure call or argument
    kErrOverflow = 6,           // Overflow
    kErrOutOfMemory = 7,        // Out of memory
    kErrSubscript = 9,          // Subscript out of range
    kErrDivisionByZero = 11,    // Division by zero
    kErrTypeMismatch = 13,      // Type mismatch
    kErrBadFileName = 52,       // Bad file name or number
    kErrFileNotFound = 53,      // File not found
    kErrInputPastEnd = 62,      // Input past end of file
    kErrPermissionDenied = 70,  // Permission denied
    kErrPathFileAccess = 75,    // Path/File access error
    kErrPathNotFound = 76,      // Path not found
    kErrObjectNotSet = 91,      // Object variable or With block variable not set
};

// --- core/errors.cpp ---
// The game's description of an error number ("Overflow", "Division by zero", ...).
const char* errorDescription(int number);
// Raises the game's run-time error `number`.
[[noreturn]] void raiseError(int number, std::string detail = {});

// --- in this header: the error and the statement guards ---
// A run-time error of the game.
class GameError : public std::exception {
public:
    explicit GameError(int number, std::string detail = {}, std::string reason = {})
        : number_(number), detail_(std::move(detail)), reason_(std::move(reason)) {}
    int number() const { return number_; }
    const char* description() const { return errorDescription(number_); }
    // Extra text for the log (a file name, say); may be empty.
    const std::string& detail() const { return detail_; }
    // What the player is told: the cause in the player's words where one is known ("kein Platz
    // auf dem Datentr\xe4ger"), else the error's description.
    std::string reason() const { return reason_.empty() ? std::string(description()) : reason_; }
    const char* what() const noexcept override { return errorDescription(number_); }

private:
    int number_;
    std::string detail_;
    std::string reason_;
};

// The game's error for an exception of the standard library (a file system call that failed,
// memory that ran out, a container access out of range): the error number that fits, with the
// library's text as the detail. The guards below treat such an exception as this error, so a
// library failure never ends the game.
GameError libraryError(const std::exception& e);

// Runs one statement; an error skips it. Returns false when it failed, and stores the error
// number in *failed when given.
template <class F>
bool guard(F&& statement, int* failed = nullptr) {
    try {
        statement();
        return true;
    } catch (const GameError& e) {
        if (failed) *failed = e.number();
        return false;
    } catch (const std::exception& e) {
        if (failed) *failed = libraryError(e).number();
        return false;
    }
}

// Runs a procedure body that ends at its first error; on error calls onError(const GameError&).
template <class F, class E>
bool guardProc(F&& body, E&& onError) {
    try {
        body();
        return true;
    } catch (const GameError& e) {
        onError(e);
        return false;
    } catch (const std::exception& e) {
        onError(libraryError(e));
        return false;
    }
}

// Checked table access: an index outside the table raises error 9.
template <class Table>
auto& at(Table& t, long long i) {
    if (i < 0 || static_cast<unsigned long long>(i) >= t.size()) raiseError(kErrSubscript);
    return t[static_cast<size_t>(i)];
}

}  // namespace korvat
