// Texts in the player's language. The game's own texts are German (Windows-1252, as every text of
// the game); English comes beside them from catalogs: GNU gettext's compiled message files (.mo),
// keyed by the German text. A text without an English entry shows in German, never empty.
//
// Marking: tr("...") looks a program text up where it is shown; N_("...") only marks a text that
// a table holds and that is looked up later (tr(table[i])). xgettext collects both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#define N_(text) text

namespace korvat {

enum class Language : uint8_t { German, English };

// "de" / "en" (also "deutsch", "english", any case); nothing for anything else.
std::optional<Language> parseLanguage(std::string_view name);
// The short name: "de" or "en".
const char* languageCode(Language l);
// The language a first start follows: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that
// is set and not empty decides (German for "de...", English otherwise; LANGUAGE's first entry
// of its list); German when none is, or when it is the plain "C"/"POSIX" locale.
Language languageFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                 const char* lang);

// One catalog: German text -> English text, both Windows-1252.
class Catalog {
   public:
    // Reads a compiled message file (.mo, either byte order). Its texts are UTF-8 (or plain
    // ASCII) and become Windows-1252. The header entry and entries with an empty English text
    // are left out. On a file that is missing or not a message file, returns false with the
    // reason in *why and keeps what the catalog held.
    bool load(const std::filesystem::path& file, std::string* why = nullptr);
    bool parse(std::string_view bytes, std::string* why = nullptr);
    // The English of german, or null.
    const std::string* find(std::string_view german) const;
    // Every German text of the catalog (for the data check).
    template <class F>
    void eachGerman(F&& f) const {
        for (const auto& [de, en] : entries_) f(std::string_view(de));
    }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

   private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> entries_;
};

// The process's language and its two catalogs: the program's texts and the content's (the
// campaign's messages, orders, titles and pages).
Language language();
void setLanguage(Language l);
Catalog& programTexts();
Catalog& contentTexts();

// The shown form of a marked program text: its English when English is chosen and the catalog
// has it, else the text itself. The result lives as long as the text or the catalog.
const char* tr(const char* german);
std::string_view tr(std::string_view german);
// The same for a content text (a mission's message, order or page).
std::string_view trContent(std::string_view german);
// A whole text that may be either (a message line): the program's catalog, then the content's.
std::string_view trAny(std::string_view german);

// Where the catalogs of a language lie below the program folder: "\locale\en\korvat.mo" and
// "\locale\en\inhalt.mo".
std::string programCatalogPath(Language l);
std::string contentCatalogPath(Language l);

}  // namespace korvat
