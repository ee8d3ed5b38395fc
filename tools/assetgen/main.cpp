// korvat-assets: writes the complete program folder of the game.
//   korvat-assets --out DIR [--content DIR] [--only ships|sounds|pictures|scenery|saves]
//   korvat-assets --contact-sheet FILE [--out DIR]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "assetgen.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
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
        fs::create_directories(out);
        auto want = [&](const char* part) { return only.empty() || only == part; };
        if (want("pictures")) assetgen::makePictures(out);
        if (want("ships")) assetgen::makeShips(out);
        if (want("sounds")) assetgen::makeSounds(out);
        if (want("scenery")) assetgen::makeScenery(out);
        // The save folder is written first: saving replaces the whole folder, and the script
        // of content/ goes in after it.
        if (want("saves")) assetgen::makeMovie(out);
        if (want("content") && !content.empty()) assetgen::copyContent(content, out);
        if (want("campaign") && !content.empty()) assetgen::makeCampaign(content / "campaign", out);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("korvat-assets: program folder written to %s in %.1f s\n", out.string().c_str(), s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvat-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
