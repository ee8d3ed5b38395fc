// The settings file "\conf.dat": nine lines, one value each, in a fixed order, then a line
// "pad <action> <input>" for each gamepad binding the player changed, "taste <action> <key>"
// for each keyboard key the player bound to another action, "qualitaet <0..50>" for the quality
// slider's position, the line "schwierigkeit leicht|schwer" when new games start at another
// difficulty than "normal", "smooth 0" when smooth motion is switched off, and "sprache de|en"
// once the player's language is known. A file of nine
// lines (or fewer) leaves the gamepad and the keys as they come, the quality at the ninth line's
// level, and smooth motion on; a game that reads only nine lines ignores the rest.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "core/durable.h"
#include "core/errors.h"
#include "core/readfile.h"
#include "core/texts.h"
#include "persist/persist.h"

namespace korvat {

namespace {

std::string trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Reads a decimal number with a point or a comma; raises error 13 when the line is no number.
double number(const std::string& line) {
    std::string s = trim(line);
    for (char& c : s)
        if (c == ',') c = '.';
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) raiseError(kErrTypeMismatch);
    return v;
}

// A Currency value in plain decimal with a point: "1", "0.75", "-2.5".
std::string currencyText(Currency c) {
    int64_t raw = c.raw;
    std::string s = raw < 0 ? "-" : "";
    uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    s += std::to_string(a / Currency::kScale);
    uint64_t frac = a % Currency::kScale;
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", unsigned(frac));
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        s += f;
    }
    return s;
}

}  // namespace

void loadsettings(Game& g) {
    World& w = g.world;
    // Read whole and bounded: a pipe or a huge file under the name is refused, not waited on.
    std::istringstream in;
    if (!guard([&] { in.str(readWholeFile(gameFile(g, "\\conf.dat"), kMaxTextFile)); })) return;
    std::string line;
    // Each line its own step: a line that does not convert (or does not fit) keeps the value.
    int lineno = 0;
    auto next = [&](auto&& store) {
        if (!std::getline(in, line)) return;
        ++lineno;
        guardProc([&] { store(number(line)); }, [&](const GameError& e) {
            WriteLn(g, procedureErrorLine("loadsettings", e,
                                          "(conf.dat, Zeile " + std::to_string(lineno) + ")"));
        });
    };
    next([&](double v) { w.volume = v; });
    next([&](double v) { w.soundmod = v; });
    next([&](double v) { w.blurmode = v; });
    next([&](double v) { w.SHeight = v; });
    next([&](double v) { w.SWidth = v; });
    next([&](double v) { w.screencolors = v; });
    next([&](double v) { w.grdivi = v; });
    next([&](double v) { w.fullscreen = v; });
    next([&](double v) {
        w.detail = v;
        // A file without the slider's own line: the slider stands where the level puts it.
        g.ui.qualitystate = 50 - 5 * int64_t(w.detail);
    });
    // The gamepad bindings the player changed and the video switches; a line that is none of
    // them is left alone.
    while (std::getline(in, line)) {
        // The language the texts are shown in.
        if (trim(line).rfind("sprache ", 0) == 0) {
            if (const auto l = parseLanguage(trim(line).substr(8)))
                g.persist.languagechoice = *l == Language::English ? 1 : 0;
            continue;
        }
        // The difficulty the next new game starts at.
        if (trim(line).rfind("schwierigkeit ", 0) == 0) {
            const int d = difficultyOf(trim(line).substr(14));
            if (d >= 0) g.persist.difficultychoice = d;
            continue;
        }
        int on = 0;
        char rest = 0;
        if (std::sscanf(trim(line).c_str(), "qualitaet %d %c", &on, &rest) == 1 && on >= 0 && on <= 50) {
            g.ui.qualitystate = on;
            w.detail = 10 - roundeven(double(on) / 5);
            continue;
        }
        int action = 0, input = 0;
        if (std::sscanf(trim(line).c_str(), "taste %d %d %c", &action, &input, &rest) == 2) {
            // A key of the keyboard (codes 1..255) for an action that has a key at all.
            if (action > 0 && action <= 255 && input > 0 && input <= 255 && !padOnlyAction(action))
                g.input.keptkeys[size_t(action)] = int16_t(input);
            continue;
        }
        if (std::sscanf(trim(line).c_str(), "smooth %d %c", &on, &rest) == 1 && (on == 0 || on == 1)) {
            g.shell.smooth = on == 1;
            continue;
        }
        char word[4] = {};
        if (std::sscanf(trim(line).c_str(), "%3s %d %d", word, &action, &input) != 3) continue;
        if (std::string(word) != "pad" || action < 0 || action > 255 || input < -1 ||
            input >= kPadInputs)
            continue;
        g.input.padlayout[size_t(action)] = int8_t(input);
    }
}

void savesettings(Game& g) {
    World& w = g.world;
    guardProc(
        [&] {
            const std::filesystem::path file = gameFile(g, "\\conf.dat");
            std::string text;
            for (int64_t v : {int64_t(w.volume), int64_t(w.soundmod), int64_t(w.blurmode),
                              int64_t(w.SHeight), int64_t(w.SWidth), int64_t(w.screencolors)})
                text += std::to_string(v) + "\r\n";
            text += currencyText(w.grdivi) + "\r\n";
            text += std::to_string(int64_t(w.fullscreen)) + "\r\n";
            text += std::to_string(int64_t(w.detail)) + "\r\n";
            // Smooth motion is on unless the player switched it off.
            if (!g.shell.smooth) text += "smooth 0\r\n";
            if (g.ui.qualitystate >= 0 && g.ui.qualitystate <= 50)
                text += "qualitaet " + std::to_string(g.ui.qualitystate) + "\r\n";
            for (int a = 1; a < 256; ++a) {
                const int k = g.input.keptkeys[size_t(a)];
                if (k > 0 && k != a && !padOnlyAction(a))
                    text += "taste " + std::to_string(a) + " " + std::to_string(k) + "\r\n";
            }
            const auto pads = defaultPadLayout();
            for (int a = 0; a < 256; ++a)
                if (g.input.padlayout[size_t(a)] != pads[size_t(a)])
                    text += "pad " + std::to_string(a) + " " +
                            std::to_string(int(g.input.padlayout[size_t(a)])) + "\r\n";
            if (g.persist.languagechoice >= 0)
                text += std::string("sprache ") +
                        languageCode(g.persist.languagechoice == 1 ? Language::English : Language::German) + "\r\n";
            if (g.persist.difficultychoice != 1)
                text += std::string("schwierigkeit ") + difficultyName(g.persist.difficultychoice) + "\r\n";
            // The new file is written beside the old one and then takes its place, so the
            // settings are either the old or the new ones, never half of them.
            replaceFile(file, text, ".tmp");
        },
        [&](const GameError& e) { tellWriteFailure(g, N_("Einstellungen nicht gespeichert"), e); });
}

}  // namespace korvat

namespace korvat {

void applyLanguage(Game& g, int cli) {
    Language l = cli == 1 ? Language::English : Language::German;
    if (cli < 0) {
        if (g.persist.languagechoice < 0)
            g.persist.languagechoice =
                languageFromEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                        std::getenv("LC_MESSAGES"), std::getenv("LANG")) == Language::English
                    ? 1
                    : 0;
        l = g.persist.languagechoice == 1 ? Language::English : Language::German;
    }
    setLanguage(l);
    programTexts().clear();
    contentTexts().clear();
    if (l == Language::German) return;
    std::string why;
    for (const auto& entry : {std::pair{&programTexts(), programCatalogPath(l)},
                              std::pair{&contentTexts(), contentCatalogPath(l)}}) {
        Catalog* catalog = entry.first;
        const std::string& path = entry.second;
        std::filesystem::path file;
        if (!guard([&] { file = gameFile(g, path); }) || !catalog->load(file, &why))
            WriteLn(g, "Sprachkatalog " + path + ": " + why + " (die Texte bleiben deutsch)");
    }
}

}  // namespace korvat
