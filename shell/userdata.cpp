// The player's own files of an installed game: when the program folder cannot be written, the
// settings, logs, save folders, highscores and screenshots live in the user's data folder.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "shell/shell.h"

namespace korvat {

namespace fs = std::filesystem;

namespace {

bool writable(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

fs::path userDataFolder(const char* xdgDataHome, const char* home) {
    // XDG asks for an absolute path; anything else is ignored.
    if (xdgDataHome && *xdgDataHome == '/') return fs::path(xdgDataHome) / "korvat";
    if (home && *home) return fs::path(home) / ".local" / "share" / "korvat";
    return {};
}

bool chooseWriteFolder(Game& g, const char* xdgDataHome, const char* home, bool installed, std::string* note) {
    if (!installed && writable(g.files.root)) return true;
    fs::path user = userDataFolder(xdgDataHome, home);
    std::error_code ec;
    if (!user.empty()) fs::create_directories(user / "saves", ec);
    if (user.empty() || !writable(user / "saves")) {
        // No folder of the player's can be written: this run keeps its files in a temporary
        // folder of its own, and says so.
        const std::string wanted = user.empty() ? std::string("kein Benutzerordner") : user.string();
        std::string pattern = (fs::temp_directory_path(ec) / "korvat-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) return false;
        user = pattern;
        fs::create_directories(user / "saves", ec);
        if (!writable(user / "saves")) return false;
        if (note)
            *note = "Spielst\xe4nde und Einstellungen k\xf6nnen nicht in " + wanted +
                    " geschrieben werden; sie liegen diesmal in " + user.string() + " und gehen danach verloren";
    }
    g.files.userroot = user;
    // Save folders the player does not have yet (the demonstration, the campaign, new ones of
    // an update) are copied once; the player's own copies are never overwritten.
    for (const auto& e : fs::directory_iterator(g.files.root / "saves", ec)) {
        std::error_code ec2;
        if (!e.is_directory(ec2)) continue;
        const fs::path to = user / "saves" / e.path().filename();
        if (fs::exists(to, ec2)) continue;
        fs::copy(e.path(), to, fs::copy_options::recursive, ec2);
    }
    const fs::path conf = g.files.root / "conf.dat";
    if (!fs::exists(user / "conf.dat", ec) && fs::is_regular_file(conf, ec))
        fs::copy_file(conf, user / "conf.dat", ec);
    return true;
}

}  // namespace korvat
