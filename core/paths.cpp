/*
 * Turns the game's backslash paths into paths below a root folder, picks out the player's own
 * files, and locates the program folder. Mapping and the safety test share splitSafe, so a path
 * passes one exactly when it passes the other. The checks work on the text alone; only the folder
 * search asks the file system.
 */
#include "core/paths.h"

#include <string>
#include <vector>

#include "core/errors.h"

namespace korvat {
namespace {

// The game path without its leading separator, separators as '/'.
std::string plainPath(std::string_view gamePath) {
    std::string p(gamePath);
    for (char& c : p)
        if (c == '\\') c = '/';
    // Leading separators are dropped, so "\saves\a" and "saves\a" compare alike; a path of
    // separators alone becomes empty.
    size_t a = p.find_first_not_of('/');
    return a == std::string::npos ? std::string() : p.substr(a);
}

// True when p is the folder `name` or lies inside it.
bool inFolder(const std::string& p, std::string_view name) {
    // The name must end at the end of p or at a separator: "saves/a" matches "saves", "saves2/a"
    // does not.
    return p.compare(0, name.size(), name) == 0 && (p.size() == name.size() || p[name.size()] == '/');
}

// Splits a game path into its names, refusing anything that climbs out of the folder.
bool splitSafe(std::string_view p, std::vector<std::string>& parts) {
    if (p.size() >= 2 && p[1] == ':') return false;  // a drive letter
    std::string cur;
    auto flush = [&]() -> bool {
        // Empty names come from leading, doubled or trailing separators and are skipped, which is
        // how "\saves" lands below the root.
        if (cur.empty() || cur == ".") {
            cur.clear();
            return true;
        }
        if (cur == "..") {
            // A ".." may only take back a name already collected: "a\..\b" gives b, while
            // "a\..\..\b" is refused.
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(cur);
        }
        cur.clear();
        return true;
    };
    for (char c : p) {
        if (c == '\0') return false;
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else {
            cur += c;
        }
    }
    // The last name has no separator after it, so it is handled here; a closing ".." can still
    // refuse the path.
    return flush();
}

}  // namespace

bool gamePathIsSafe(std::string_view gamePath) {
    std::vector<std::string> parts;
    return splitSafe(gamePath, parts);
}

std::filesystem::path mapGamePath(const std::filesystem::path& root, std::string_view gamePath) {
    std::vector<std::string> parts;
    if (!splitSafe(gamePath, parts)) raiseError(kErrPathNotFound, std::string(gamePath));
    std::filesystem::path out = root;
    // Names are appended one by one; none is empty or "..", so each step goes one level deeper.
    for (const auto& s : parts) out /= s;
    return out;
}

bool isUserPath(std::string_view gamePath) {
    const std::string p = plainPath(gamePath);
    return p == "conf.dat" || p == "log.log" || p == "log.lgt" || p == "inst.log" ||
           inFolder(p, "saves") || inFolder(p, "screenshots") || inFolder(p, "replays");
}


std::filesystem::path findProgramFolder(const std::string& rootArg, const char* env,
                                        const std::filesystem::path& exeDir,
                                        const std::filesystem::path& buildData) {
    if (!rootArg.empty()) return rootArg;
    if (env && *env) return env;
    // With an error code, is_directory reports a folder it cannot examine as false instead of
    // throwing, and the search goes on.
    std::error_code ec;
    const std::filesystem::path beside = exeDir / "data";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    const std::filesystem::path installed = exeDir.parent_path() / "share" / "korvat" / "data";
    if (std::filesystem::is_directory(installed, ec)) return installed;
    if (!buildData.empty() && std::filesystem::is_directory(buildData, ec)) return buildData;
    return beside;
}

}  // namespace korvat
