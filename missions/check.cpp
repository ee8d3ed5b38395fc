// The data check of the mission scripts: every line a command with a valid argument, every named
// file, picture and folder present.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/textlines.h"
#include "core/paths.h"
#include "core/readfile.h"
#include "core/textnumbers.h"
#include "missions/missions.h"
#include "persist/persist.h"

namespace korvat {
namespace {

namespace fs = std::filesystem;

// What one argument must be.
enum class Arg { Any, Text, Save, Key, Queue, Level, Number, Slot, Zoom, Ticks, Template,
                 IntegerValue, ByteValue, GunLevel, ShieldLevel, Folder, File };

// Indexed by ScriptCommand, so the order must follow the keyword table: entry 12, kCmdWait, is
// Arg::Ticks. A new table command needs its kind at the same position. kCmdNone (34) and
// kCmdObjective (41) have no entry here, which is why checkScripts sorts them out before the
// lookup.
constexpr std::array<Arg, 34> kArgKinds = {
    Arg::Text,    Arg::Save,     Arg::Text,         Arg::Key,      Arg::Any,
    Arg::Queue,   Arg::Level,    Arg::Number,       Arg::Number,   Arg::Any,
    Arg::Slot,    Arg::Zoom,     Arg::Ticks,        Arg::Any,      Arg::Any,
    Arg::Any,     Arg::Any,      Arg::Any,          Arg::Slot,     Arg::Template,
    Arg::GunLevel, Arg::ShieldLevel, Arg::ByteValue, Arg::ByteValue, Arg::IntegerValue,
    Arg::IntegerValue, Arg::IntegerValue, Arg::Folder, Arg::Folder, Arg::Any,
    Arg::File,    Arg::File,     Arg::File,         Arg::File,
};

// A whole number within lo..hi, or the reason it is not.
std::string wholeIn(std::string_view a, double lo, double hi) {
    double v = 0;
    // guard turns the error scriptNumber raises on bad text into false, so a bad argument becomes
    // a reported fault and the check goes on.
    if (!guard([&] { v = scriptNumber(a); })) return "keine Zahl: \"" + std::string(a) + "\"";
    // Both bounds are allowed: for a key, 255 passes and 256 gives "Zahl 256 ausserhalb 0..255".
    if (v < lo || v > hi)
        return "Zahl " + std::string(a) + " ausserhalb " + std::to_string(long(lo)) + ".." +
               std::to_string(long(hi));
    return {};
}

// The fault of one argument, empty when it is valid.
std::string checkArgument(const Game& g, Arg kind, const std::string& a) {
    auto exists = [&](const std::string& path, bool folder) -> std::string {
        // Tested before the disk is touched, so a path leading out of the game folder is reported
        // as such and not looked up.
        if (!gamePathIsSafe(path)) return "Pfad ausserhalb des Programmordners: " + path;
        std::error_code ec;
        const fs::path p = mapGamePath(g.files.root, path);
        // With the error code passed in, a file system error reads as a missing entry and does not
        // throw.
        if (folder ? !fs::is_directory(p, ec) : !fs::is_regular_file(p, ec))
            return (folder ? "Ordner fehlt: " : "Datei fehlt: ") + path;
        return {};
    };
    switch (kind) {
    case Arg::Any:
    case Arg::Text: return {};
    case Arg::Save:
        // An empty name has to be caught first: the path built below would then name the saves
        // folder itself and could pass as present.
        if (a.empty()) return "Spielstand fehlt";
        return exists("\\saves\\" + a + "\\", true);
    case Arg::Key: return wholeIn(a, 0, 255);
    case Arg::Queue:
        if (a.empty()) return "leere Flotte";
        // Each character stands for one ship, so blanks and commas are faults too: "13a" passes,
        // "1 3" fails at the blank.
        for (char c : a)
            if (!((c >= '0' && c <= '9') || c == 'a'))
                return std::string("Schiffsstufe '") + c + "' unbekannt";
        return {};
    case Arg::Level: return wholeIn(a, 0, 10);
    case Arg::Number: return wholeIn(a, -2147483648.0, 2147483647.0);
    case Arg::Slot: return wholeIn(a, 0, 20);
    case Arg::Zoom: return wholeIn(a, 0, 5);
    case Arg::Ticks: return wholeIn(a, -2147483648.0, 2147483647.0);
    case Arg::Template: return wholeIn(a, 0, 10);
    case Arg::IntegerValue: return wholeIn(a, -32768, 32767);
    case Arg::ByteValue: return wholeIn(a, 0, 255);
    case Arg::GunLevel: return wholeIn(a, double(kMinGunLevel), double(kMaxGunLevel));
    case Arg::ShieldLevel: return wholeIn(a, double(kMinShieldLevel), 32767);
    case Arg::Folder: return exists(a, true);
    case Arg::File: return exists(a, false);
    }
    return {};
}

}  // namespace

// The folders below "\\saves\\", by name.
static std::vector<std::string> saveFolders(const Game& g) {
    std::vector<std::string> folders;
    std::error_code ec;
    // If the saves folder can't be opened, the error code form yields no entries and the list
    // comes back empty.
    for (const auto& e : fs::directory_iterator(mapGamePath(g.files.root, "\\saves\\"), ec))
        if (e.is_directory(ec)) folders.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting keeps the fault report and the collected
    // texts in the same order from run to run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Runs each line through the interpreter's own matchCommand but executes nothing. An unreadable
// script counts as one fault and the next folder follows.
int checkScripts(Game& g) {
    int faults = 0;
    const std::vector<std::string> folders = saveFolders(g);
    // matchCommand writes every argument into the shared scriptarg, so the value found here is put
    // back at the end for a mission that may be running.
    const std::string keep = g.missions.scriptarg;
    for (const std::string& folder : folders) {
        const std::string path = "\\saves\\" + folder + "\\ini.korvats";
        const fs::path file = mapGamePath(g.files.root, path);
        std::error_code ec2;
        if (!fs::exists(file, ec2)) continue;  // saved games have no script
        std::string text;
        int failed = 0;
        std::string why;
        guardProc([&] { text = readWholeFile(file, kMaxTextFile); },
                  [&](const GameError& e) {
                      failed = e.number();
                      why = e.detail();
                  });
        if (failed) {
            ++faults;
            std::printf("%s: %s\n", path.c_str(), why.c_str());
            continue;
        }
        int n = 0;
        for (const std::string& line : textLines(text)) {
            // Counted before empty lines are skipped, so the printed number is the line's place in
            // the file.
            ++n;
            if (line.empty()) continue;
            // An unknown line matches the first empty keyword, since every line starts with an
            // empty text. "hallo" thus gives 34, kCmdNone, with the whole line as its argument.
            const int k = matchCommand(g, line);
            std::string fault;
            // Has to come before the kCmdNone test, because the objective's index 41 would
            // otherwise count as no command.
            if (k == kCmdObjective) {
                if (g.missions.scriptarg.empty()) fault = "ziel ohne Text";
                else if (g.missions.scriptarg.size() > kMaxObjective)
                    fault = "ziel zu lang (" + std::to_string(g.missions.scriptarg.size()) + " Zeichen, hoechstens " +
                            std::to_string(kMaxObjective) + ")";
            } else if (k >= kCmdNone)
                fault = "kein Befehl: \"" + line + "\"";
            else
                fault = checkArgument(g, kArgKinds[size_t(k)], g.missions.scriptarg);
            if (fault.empty()) continue;
            ++faults;
            std::printf("%s:%d: %s\n", path.c_str(), n, fault.c_str());
        }
    }
    g.missions.scriptarg = keep;
    return faults;
}

// Keeps the order of first appearance: the scripts folder by folder, each story page where its
// script names it, then the campaign and mission titles. A text used twice is listed once.
std::vector<std::string> contentTexts(Game& g) {
    std::vector<std::string> out;
    auto add = [&](std::string_view t) {
        // Blanks at both ends go, inner ones stay; a text of blanks alone is dropped.
        const size_t first = t.find_first_not_of(' ');
        if (first == std::string_view::npos) return;
        t = t.substr(first, t.find_last_not_of(' ') - first + 1);
        if (std::find(out.begin(), out.end(), t) == out.end()) out.emplace_back(t);
    };
    auto lines = [&](const std::string& gamePath) {
        std::string text;
        // A file that can't be read leaves the text empty and so adds nothing; reporting it is
        // left to checkScripts.
        guard([&] { text = readWholeFile(mapGamePath(g.files.root, gamePath), kMaxTextFile); });
        return textLines(text);
    };
    const std::vector<std::string> folders = saveFolders(g);
    const std::string keep = g.missions.scriptarg;
    for (const std::string& folder : folders) {
        for (const std::string& line : lines("\\saves\\" + folder + "\\ini.korvats")) {
            if (line.empty()) continue;
            const int k = matchCommand(g, line);
            // A view into scriptarg, valid only until the next matchCommand call rewrites that
            // string.
            std::string_view arg = g.missions.scriptarg;
            if (k == kCmdNewMessage || k == kCmdFadeInfo) {
                add(arg);
            } else if (k == kCmdObjective) {
                // The order as shown: after its mark ("@tor ", "@3 ").
                arg = arg.substr(std::min(arg.size(), arg.find_first_not_of(' ')));
                if (!arg.empty() && arg[0] == '@') {
                    // "@3 Schutz" becomes "Schutz"; a mark with no blank after it leaves nothing
                    // to add.
                    const size_t blank = arg.find(' ');
                    arg = blank == std::string_view::npos ? std::string_view() : arg.substr(blank + 1);
                }
                add(arg);
            } else if (k == kCmdFadeText) {
                // Leading blanks are cut because the rest is used as a file path; an argument of
                // blanks names no page.
                const size_t first = arg.find_first_not_of(' ');
                if (first != std::string_view::npos)
                    for (const std::string& page : lines(std::string(arg.substr(first)))) add(page);
            }
        }
    }
    g.missions.scriptarg = keep;
    for (const Campaign& c : campaigns(g)) {
        add(c.title);
        for (const auto& m : c.missions) add(m.title);
    }
    return out;
}

}  // namespace korvat
