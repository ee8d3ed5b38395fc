// The player's language: the English catalog, its checks, the choice from the environment, the
// settings and the command line, and the captions the pages show.
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/texts.h"
#include "flight_fixture.h"
#include "persist/persist.h"
#include "temp_folder.h"
#include "ui/ui.h"

using namespace korvat;
using korvat::testing::TempFolder;

namespace {

const std::filesystem::path kCatalog = std::filesystem::path(KORVAT_BUILD_DIR) / "data/locale/en/korvat.mo";

// A compiled message file of the given pairs, little- or big-endian, as msgfmt writes it.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& pairs, bool big = false) {
    auto word = [&](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char(big ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    const uint32_t n = uint32_t(pairs.size());
    std::string head, ids, strs, text;
    const uint32_t textAt = 28 + 16 * n;
    for (const auto& [de, en] : pairs) {
        word(ids, uint32_t(de.size()));
        word(ids, textAt + uint32_t(text.size()));
        text += de + '\0';
    }
    for (const auto& [de, en] : pairs) {
        word(strs, uint32_t(en.size()));
        word(strs, textAt + uint32_t(text.size()));
        text += en + '\0';
    }
    word(head, 0x950412de);
    word(head, 0);
    word(head, n);
    word(head, 28);
    word(head, 28 + 8 * n);
    word(head, 0);
    word(head, 0);
    return head + ids + strs + text;
}

// Sets the locale variables for one scope; null unsets.
struct Environment {
    explicit Environment(std::vector<std::pair<const char*, const char*>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        setLanguage(Language::German);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

}  // namespace

TEST(Texts, TheBuiltCatalogGivesEnglishAndMissingEntriesStayGerman) {
    Catalog c;
    std::string why;
    ASSERT_TRUE(c.load(kCatalog, &why)) << why;
    ASSERT_NE(c.find("Neues Spiel"), nullptr);
    EXPECT_EQ(*c.find("Neues Spiel"), "New Game");
    ASSERT_NE(c.find("Hauptmen\xfc"), nullptr);  // keys in the game's own 8-bit text
    EXPECT_EQ(*c.find("Hauptmen\xfc"), "Main menu");
    EXPECT_EQ(c.find(""), nullptr);  // the header is no text

    programTexts() = c;
    setLanguage(Language::English);
    EXPECT_STREQ(tr("Neues Spiel"), "New Game");
    EXPECT_STREQ(tr("Kein solcher Text"), "Kein solcher Text");
    setLanguage(Language::German);
    EXPECT_STREQ(tr("Neues Spiel"), "Neues Spiel");
    programTexts().clear();
}

// A save keeps its title in German ("Mission 1: Patrouille am Rand"); the load page's row shows
// it in the player's language, its number kept. A title of no mission stays as it is.
TEST(Texts, TheLoadPagesRowsShowTheSavesTitleInThePlayersLanguage) {
    ASSERT_TRUE(programTexts().load(kCatalog));
    ASSERT_TRUE(contentTexts().load(std::filesystem::path(kCatalog).parent_path() / "inhalt.mo"));
    struct Case {
        const char* title;
        const char* german;
        const char* english;
    };
    for (const Case& c : {Case{"Mission 1: Patrouille am Rand", "Mission 1: Patrouille am Rand", "Mission 1: Patrol at the Edge"},
                          Case{"Mission 12: Patrouille am Rand", "Mission 12: Patrouille am Rand", "Mission 12: Patrol at the Edge"},
                          Case{"Patrouille am Rand", "Patrouille am Rand", "Patrol at the Edge"},
                          Case{"Mission X: Patrouille am Rand", "Mission X: Patrouille am Rand", "Mission X: Patrouille am Rand"},
                          Case{"meine Sicherung", "meine Sicherung", "meine Sicherung"}}) {
        SaveRow row;
        row.title = c.title;
        setLanguage(Language::German);
        EXPECT_EQ(saveRowText(row), c.german);
        setLanguage(Language::English);
        EXPECT_EQ(saveRowText(row), c.english);
    }
    setLanguage(Language::German);
    programTexts().clear();
    contentTexts().clear();
}

TEST(Texts, BrokenCatalogsAreRefusedAndKeepWhatWasRead) {
    Catalog c;
    ASSERT_TRUE(c.parse(moFile({{"Ja", "Yes"}, {"Gr\xc3\xbc\xc3\x9f" "e", "Greetings"}})));
    ASSERT_NE(c.find("Gr\xfc\xdf" "e"), nullptr);  // UTF-8 in the file, 8-bit in the game
    ASSERT_TRUE(Catalog().parse(moFile({{"Ja", "Yes"}}, true)));

    const std::string good = moFile({{"Nein", "No"}});
    std::string farText = good;
    farText[28 + 4] = char(0xf0);  // the first text lies beyond the file
    std::string manyEntries = good;
    manyEntries[8] = char(0xff);  // more entries than the file holds
    std::string newerVersion = good;
    newerVersion[6] = 2;
    struct Case { const char* what; std::string bytes; };
    for (const Case& k : {Case{"empty", ""}, Case{"not a catalog", std::string(64, 'x')},
                          Case{"cut short", good.substr(0, 20)}, Case{"text beyond the end", farText},
                          Case{"too many entries", manyEntries}, Case{"unknown version", newerVersion}}) {
        std::string why;
        EXPECT_FALSE(c.parse(k.bytes, &why)) << k.what;
        EXPECT_FALSE(why.empty()) << k.what;
        EXPECT_EQ(c.size(), 2u) << k.what;  // what was read stays
    }
    std::string why;
    EXPECT_FALSE(c.load("/nonexistent/korvat.mo", &why));
    EXPECT_EQ(why, "fehlt");
}

TEST(Texts, TheFirstStartFollowsTheEnvironment) {
    struct Case { const char *language, *lcAll, *lcMessages, *lang; Language want; };
    const Language de = Language::German, en = Language::English;
    for (const Case& k : {Case{nullptr, nullptr, nullptr, nullptr, de},
                          Case{nullptr, nullptr, nullptr, "en_US.UTF-8", en},
                          Case{nullptr, nullptr, nullptr, "de_AT.UTF-8", de},
                          Case{nullptr, nullptr, nullptr, "fr_FR.UTF-8", en},
                          Case{nullptr, "de_DE.UTF-8", nullptr, "en_GB.UTF-8", de},
                          Case{nullptr, "", "en_GB.UTF-8", "de_DE.UTF-8", en},
                          Case{"de:en", nullptr, nullptr, "en_US.UTF-8", de},
                          Case{"en", nullptr, nullptr, "C", de},  // LANGUAGE needs a real locale
                          Case{nullptr, nullptr, nullptr, "C.UTF-8", de},
                          Case{nullptr, "POSIX", nullptr, nullptr, de}})
        EXPECT_EQ(languageFromEnvironment(k.language, k.lcAll, k.lcMessages, k.lang), k.want)
            << (k.language ? k.language : "-") << " " << (k.lcAll ? k.lcAll : "-") << " "
            << (k.lcMessages ? k.lcMessages : "-") << " " << (k.lang ? k.lang : "-");
}

// An English environment: the main menu and the in-game menu read English, the choice is kept in
// the settings, and --language de shows German for one run without changing what is kept.
TEST(Texts, TheChoiceIsKeptAndTheCommandLineCountsForOneRun) {
    TempFolder data{TempFolder::GeneratedData};
    Environment env({{"LANGUAGE", nullptr}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr},
                     {"LANG", "en_US.UTF-8"}});
    std::string error;
    auto a = std::make_unique<Game>();
    ASSERT_TRUE(korvat::testing::bootHeadless(*a, data.path(), error)) << error;
    std::vector<std::string> shown;
    for (const widget& b : a->ui.mainbuttons) shown.emplace_back(tr(std::string_view(b.caption)));
    EXPECT_EQ(shown, (std::vector<std::string>{"New Game", "Continue", "Load", "Multiplayer", "High Scores",
                                               "Options", "Quit"}));
    for (auto [b, en] : {std::pair{&a->ui.resumebutton, "Resume"}, std::pair{&a->ui.savebutton, "Save"},
                         std::pair{&a->ui.loadbutton, "Load"}, std::pair{&a->ui.messagesbutton, "Messages"}})
        EXPECT_EQ(tr(std::string_view(b->caption)), en);
    EXPECT_EQ(a->ui.mainbuttons[0].caption, "Neues Spiel");  // the widget keeps the German text
    savesettings(*a);
    EXPECT_NE(data.read("conf.dat").find("\r\nsprache en\r\n"), std::string::npos);

    // Kept, whatever the environment says now; --language de only for this run.
    setenv("LANG", "de_DE.UTF-8", 1);
    auto b = std::make_unique<Game>();
    ASSERT_TRUE(korvat::testing::bootHeadless(*b, data.path(), error)) << error;
    EXPECT_EQ(language(), Language::English);
    applyLanguage(*b, 0);
    EXPECT_EQ(language(), Language::German);
    EXPECT_STREQ(tr("Neues Spiel"), "Neues Spiel");
    savesettings(*b);
    EXPECT_NE(data.read("conf.dat").find("\r\nsprache en\r\n"), std::string::npos);

    // Without its catalog English shows the German texts and says so in the log.
    std::filesystem::remove(data.path() / "locale/en/korvat.mo");
    applyLanguage(*b, 1);
    EXPECT_EQ(language(), Language::English);
    EXPECT_STREQ(tr("Neues Spiel"), "Neues Spiel");
}
