// korvat-assets: writes the complete program folder of the game.
//   korvat-assets --out DIR [--content DIR] [--only ships|sounds|pictures|scenery|saves|content|campaign]
//   korvat-assets --contact-sheet FILE [--out DIR]
// Without --content the text sources are found as the game finds its data: KORVAT_CONTENT,
// else content/ beside the program, else the source tree's content/ the program was built
// from; a folder that needs them and finds none stops with an error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <exception>
#include <string>

#include "assetgen.h"

namespace {

namespace fs = std::filesystem;

// The content folder: the one given, else KORVAT_CONTENT, else content/ beside the program,
// else the source tree's. Empty when none is a folder.
fs::path findContent(const fs::path& given, std::string& why) {
    std::error_code ec;
    if (!given.empty()) {
        if (fs::is_directory(given, ec)) return given;
        why = "--content " + given.string() + " is not a folder";
        return {};
    }
    if (const char* env = std::getenv("KORVAT_CONTENT"); env && *env) {
        if (fs::is_directory(env, ec)) return env;
        why = std::string("KORVAT_CONTENT=") + env + " is not a folder";
        return {};
    }
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::is_directory(exe.parent_path() / "content", ec)) return exe.parent_path() / "content";
#ifdef KORVAT_SOURCE_CONTENT
    if (fs::is_directory(KORVAT_SOURCE_CONTENT, ec)) return KORVAT_SOURCE_CONTENT;
#endif
    why = "no content folder found (give --content DIR or set KORVAT_CONTENT)";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = "data", content, sheet;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "korvat-assets: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") {
            out = next();
        } else if (a == "--content") {
            content = next();
        } else if (a == "--only") {
            only = next();
        } else if (a == "--contact-sheet") {
            sheet = next();
        } else if (a == "--help") {
            std::printf("korvat-assets --out DIR [--content DIR] [--only PART]\n"
                        "korvat-assets --contact-sheet FILE [--out DIR]\n");
            return 0;
        } else {
            std::fprintf(stderr, "korvat-assets: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    try {
        if (!sheet.empty()) {
            assetgen::contactSheet(out, sheet);
            return 0;
        }
        auto t0 = std::chrono::steady_clock::now();
        auto want = [&](const char* part) { return only.empty() || only == part; };
        if (want("saves") || want("content") || want("campaign")) {
            // The demonstration save's script and the campaign come from the content: without
            // it the folder would be written only in part and the game has nothing behind its menu.
            std::string why;
            content = findContent(content, why);
            if (content.empty()) {
                std::fprintf(stderr, "korvat-assets: %s\n", why.c_str());
                return 1;
            }
        }
        fs::create_directories(out);
        if (want("pictures")) assetgen::makePictures(out);
        if (want("ships")) assetgen::makeShips(out);
        if (want("sounds")) assetgen::makeSounds(out);
        if (want("scenery")) assetgen::makeScenery(out);
        // The save folder is written first: saving replaces the whole folder, and the script
        // of content/ goes in after it.
        if (want("saves")) assetgen::makeMovie(out);
        if (want("content")) assetgen::copyContent(content, out);
        if (want("campaign")) assetgen::makeCampaign(content / "campaign", out);
        if (only.empty() && !fs::is_regular_file(out / "saves" / "movie" / "ini.korvats")) {
            std::fprintf(stderr, "korvat-assets: the demonstration save is incomplete in %s\n", out.string().c_str());
            return 1;
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("korvat-assets: program folder written to %s in %.1f s\n", out.string().c_str(), s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvat-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
