// The catalogs of English texts and the process's language.
#include "core/texts.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/cp1252.h"

namespace korvat {

namespace {

// Turns German texts into English by looking them up in two process-wide tables, and falls back to
// the German wherever a lookup fails. Catalog::load gathers a file's bytes and hands them to
// parse, which checks them and converts both sides of each pair to Windows-1252, the form in which
// lookups pass their keys. The tr functions test gLanguage first and consult no catalog in German.
// What they return can point into a catalog, so reloading or clearing one invalidates texts still
// held.
Language gLanguage = Language::German;

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, which a signed char gives for bytes
    // from 0x80 up; hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string toCp1252(std::string_view utf8) {
    std::string out;
    for (int c : utf8ToCp1252(utf8)) out += static_cast<char>(c);
    return out;
}

// A message file holds at most this much; anything larger is not one of ours.
constexpr size_t kMaxCatalogBytes = 16u << 20;

}  // namespace

std::optional<Language> parseLanguage(std::string_view name) {
    const std::string n = lower(name);
    if (n == "de" || n == "deutsch" || n == "german") return Language::German;
    if (n == "en" || n == "english" || n == "englisch") return Language::English;
    return std::nullopt;
}

const char* languageCode(Language l) { return l == Language::English ? "en" : "de"; }

Language languageFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                 const char* lang) {
    // LANGUAGE only counts beside a real locale, as gettext has it; it is a list "en:de".
    const char* locale = nullptr;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            locale = v;
            break;
        }
    auto plain = [](std::string_view v) { return v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0; };
    // With no locale variable set, LANGUAGE still decides; only a plain locale switches it off:
    // LANGUAGE="en:de" with LANG="C" gives German.
    if (language && *language && !(locale && plain(locale))) {
        std::string_view first(language);
        first = first.substr(0, first.find(':'));
        // An empty first entry, as in ":de", decides nothing and leaves the choice to the locale.
        if (!first.empty()) return lower(first).rfind("de", 0) == 0 ? Language::German : Language::English;
    }
    if (!locale || plain(locale)) return Language::German;
    return lower(locale).rfind("de", 0) == 0 ? Language::German : Language::English;
}

bool Catalog::load(const std::filesystem::path& file, std::string* why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (why) *why = "fehlt";
        return false;
    }
    std::string bytes;
    char buf[65536];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // them. 70000 bytes come as 65536, then 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kMaxCatalogBytes) {
            if (why) *why = "zu gro\xdf";
            return false;
        }
    }
    return parse(bytes, why);
}

bool Catalog::parse(std::string_view bytes, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (bytes.size() < 28) return fail("keine Katalogdatei");
    // Builds the number byte by byte, so neither the alignment of the data nor the byte order of
    // the machine matters.
    auto word = [&](size_t at, bool swap) -> uint32_t {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        return swap ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    };
    bool swap = false;
    if (word(0, false) != 0x950412deu) {
        if (word(0, true) != 0x950412deu) return fail("keine Katalogdatei");
        swap = true;
    }
    if ((word(4, swap) >> 16) > 1) return fail("Katalog einer unbekannten Version");
    // Held in 64 bits so the bounds sums cannot wrap: a count of 0x20000000 times 8 would be 0 in
    // 32 bits and pass the check.
    const uint64_t count = word(8, swap), ids = word(12, swap), strs = word(16, swap);
    if (ids + count * 8 > bytes.size() || strs + count * 8 > bytes.size())
        return fail("Katalogdatei abgeschnitten");
    // A table entry is 8 bytes, length then offset: with the table at 28, entry 2 has its length
    // at 44 and its offset at 48.
    auto text = [&](uint64_t table, uint64_t i, std::string_view& out) {
        const uint64_t len = word(static_cast<size_t>(table + 8 * i), swap);
        const uint64_t at = word(static_cast<size_t>(table + 8 * i + 4), swap);
        if (at + len > bytes.size()) return false;
        out = bytes.substr(static_cast<size_t>(at), static_cast<size_t>(len));
        return true;
    };
    decltype(entries_) read;
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view de, en;
        if (!text(ids, i, de) || !text(strs, i, en)) return fail("Katalogdatei abgeschnitten");
        // The header (empty key), plural forms and contexts are not used by the game.
        if (de.empty() || en.empty() || de.find('\0') != std::string_view::npos ||
            de.find('\x04') != std::string_view::npos)
            continue;
        read.insert_or_assign(toCp1252(de), toCp1252(en));
    }
    // Replaced only after every entry was read, so a failure halfway leaves the old texts in
    // place.
    entries_ = std::move(read);
    return true;
}

const std::string* Catalog::find(std::string_view german) const {
    const auto it = entries_.find(german);
    return it == entries_.end() ? nullptr : &it->second;
}

Language language() { return gLanguage; }
void setLanguage(Language l) { gLanguage = l; }

Catalog& programTexts() {
    static Catalog c;
    return c;
}

Catalog& contentTexts() {
    static Catalog c;
    return c;
}

const char* tr(const char* german) {
    // Null must leave here, since a string_view cannot be built from it for the lookup.
    if (gLanguage == Language::German || !german) return german;
    const std::string* en = programTexts().find(german);
    return en ? en->c_str() : german;
}

std::string_view tr(std::string_view german) {
    if (gLanguage == Language::German) return german;
    const std::string* en = programTexts().find(german);
    return en ? std::string_view(*en) : german;
}

// A script's text comes with the blanks around it that its command leaves ("newmessage  Text"):
// the catalog keys the text without them.
static std::string_view trimmed(std::string_view t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// The exact text goes first, so a key that itself has outer blanks is found. A match by the
// trimmed text returns the English without the blanks german had.
static const std::string* findText(const Catalog& c, std::string_view german) {
    if (const std::string* en = c.find(german)) return en;
    const std::string_view core = trimmed(german);
    return core.size() == german.size() || core.empty() ? nullptr : c.find(core);
}

std::string_view trContent(std::string_view german) {
    if (gLanguage == Language::German) return german;
    const std::string* en = findText(contentTexts(), german);
    return en ? std::string_view(*en) : german;
}

// A text in both catalogs takes the program's English; only the content lookup also tries it
// without outer blanks.
std::string_view trAny(std::string_view german) {
    if (gLanguage == Language::German) return german;
    if (const std::string* en = programTexts().find(german)) return *en;
    if (const std::string* en = findText(contentTexts(), german)) return *en;
    return german;
}

std::string programCatalogPath(Language l) { return std::string("\\locale\\") + languageCode(l) + "\\korvat.mo"; }
std::string contentCatalogPath(Language l) { return std::string("\\locale\\") + languageCode(l) + "\\inhalt.mo"; }

}  // namespace korvat
