// The editor's texts in the game's language: German as written, or the English of the game's
// own catalog of program texts (locale/en/korvat.mo of the program folder).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/cp1252.h"
#include "core/texts.h"
#include "editor/editor.h"

namespace korvat::edit {

namespace {

// The "sprache" line of a settings file, if it has one that names a language.
std::optional<Language> settingsLanguage(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int n = 0; n < 200 && std::getline(in, line); ++n) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("sprache ", 0) == 0) return parseLanguage(std::string_view(line).substr(8));
    }
    return std::nullopt;
}

}  // namespace

Language chooseLanguage(const std::filesystem::path& root, std::optional<Language> forced) {
    Language l = Language::German;
    if (forced) {
        l = *forced;
    } else {
        // The game's settings: those of the program folder when it can be written, else those
        // the game keeps in the player's data folder; without a choice there, the environment
        // decides as on the game's first start.
        std::optional<Language> chosen;
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::filesystem::path settings = root / "conf.dat";
        if (::access(root.c_str(), W_OK | X_OK) != 0) {
            if (xdg && *xdg == '/')
                settings = std::filesystem::path(xdg) / "korvat" / "conf.dat";
            else if (home && *home)
                settings = std::filesystem::path(home) / ".local" / "share" / "korvat" / "conf.dat";
        }
        chosen = settingsLanguage(settings);
        l = chosen ? *chosen
                   : languageFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                             std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    }
    setLanguage(l);
    programTexts().clear();
    // Without the catalog the texts stay German.
    if (l == Language::English && !programTexts().load(root / "locale" / "en" / "korvat.mo"))
        setLanguage(Language::German);
    return language();
}

QString edText(const char* german) {
    const QString de = QString::fromUtf8(german);
    if (language() == Language::German) return de;
    std::string key;
    for (int c : utf8ToCp1252(german)) key += char(c);
    const std::string* en = programTexts().find(key);
    return en ? QString::fromUtf8(cp1252ToUtf8(*en)) : de;
}

}  // namespace korvat::edit
