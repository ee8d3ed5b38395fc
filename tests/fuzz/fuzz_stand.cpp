// Saves as the game writes them: stand.ini, stand.dat, the record files and the script, cut from
// the input at the separator line "--8<--", go through the load every start takes and then
// run a tick of the world, without a crash or undefined behaviour.
#include <array>
#include <string_view>

#include "fuzz_support.h"
#include "persist/persist.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvat;
    static constexpr std::array<std::string_view, 7> kNames = {
        "stand.ini", "stand.dat", "ships.dat", "bigast.dat", "shoot2.dat", "q.dat", "ini.korvats"};
    static constexpr std::string_view kCut = "\n--8<--\n";
    std::string_view in(reinterpret_cast<const char*>(data), size);
    SaveFiles files;
    for (std::string_view name : kNames) {
        const size_t at = in.find(kCut);
        // A part left out is a file the save does not have.
        if (!in.empty() || at != std::string_view::npos)
            files.push_back({std::string(name), std::string(in.substr(0, at))});
        in = at == std::string_view::npos ? std::string_view() : in.substr(at + kCut.size());
    }
    Game* g = &fuzz::freshGame();
    GameStart s;
    s.save = "f";
    s.files = &files;
    s.record = false;
    if (!guard([&] { beginGame(*g, s); })) return 0;
    guard([&] { GameLoop(*g); });
    return 0;
}
