// The command line of the game.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>

#include "core/readfile.h"
#include "shell/shell.h"

namespace korvat {

namespace {

// Turns the program's arguments into a filled Options, or into one line of error text, and
// supplies the help text that describes them. parseCommandLine walks the arguments once from left
// to right; each option takes its own values and moves the index past them, and whole numbers go
// through wholeNumber, which checks text and range together. Values are stored as they are read,
// so after a failure Options may hold part of the command line and only the error text counts.
// Rules between options are checked after the walk, so the order in which they were typed does not
// matter there.
bool wholeNumber(std::string_view s, long lo, long hi, long& out) {
    long v = 0;
    // from_chars reads decimal digits with an optional minus sign. It skips no leading blanks,
    // takes no plus sign and ignores the locale, so " 5" and "+5" are refused.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // All of the text must be used up: for "12x" the reading stops at the x, end is not the end of
    // the text, and the result is false. A number too large for long arrives as an error in ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        return false;
    // Written only on success, so callers can pass a field of Options directly and a bad value
    // leaves it as it was.
    out = v;
    return true;
}

}  // namespace

// The ranges and defaults in this text are written out by hand, while parseCommandLine checks its
// own numbers. Whoever changes a limit or adds an option there has to change it here too.
std::string usageText() {
    return "Usage: korvat [options]\n"
           "\n"
           "  --help               show this text and exit\n"
           "  --version            show the version and exit\n"
           "  --root DIR           program folder (default: $KORVAT_ROOT, else data/ beside\n"
           "                       the program)\n"
           "  --windowed           play in a window\n"
           "  --fullscreen         play full screen\n"
           "  --mode WxH           screen size in pixels, e.g. 1024x768\n"
           "  --no-launcher        start the game at once\n"
           "  --headless           run without window and sound\n"
           "  --fast               run ticks without waiting (with --headless)\n"
           "  --ticks N            quit after N ticks\n"
           "  --ki-per-tick K      computer opponent thinking runs between two ticks\n"
           "                       (default 42)\n"
           "  --screenshot-at N FILE  write the frame of tick N as a bitmap file\n"
           "  --load NAME          start by loading the save game NAME\n"
           "  --save-at N NAME     save the game as NAME after tick N\n"
           "  --check-data         check every game file and exit (0: all good)\n"
           "  --autopilot          computer control flies the player's ship\n"
           "  --record FILE        write the replay of the game played to FILE at the end\n"
           "  --replay FILE        play the replay FILE back (stops with exit code 1 where\n"
           "                       the world differs from the recorded one)\n"
           "  --new-game           start a new game at the campaign's first mission\n"
           "  --difficulty D       difficulty of a new game: leicht, normal or schwer\n"
           "                       (default: as chosen in the options)\n"
           "  --seed N             random sequence of a new game (0 to 2147483647), so that\n"
           "                       two runs can be compared (default: from the clock)\n"
           "  --language de|en     language of the texts for this run (default: as chosen in\n"
           "                       the options, else the environment's LANGUAGE, LC_ALL,\n"
           "                       LC_MESSAGES or LANG)\n"
           "  --smooth on|off      frames between the ticks at the display's rate (default:\n"
           "                       as set in the video options, on)\n"
           "  --renderer software|gpu  how frames reach the window: written into the window's\n"
           "                       own pixels, or uploaded to the graphics card (default:\n"
           "                       software where the display has no graphics card)\n"
           "  --host PORT          open a game for several players on UDP port PORT\n"
           "  --join HOST:PORT     join the game opened at HOST:PORT\n"
           "  --name NAME          your name in a game for several (up to 16 characters)\n"
           "  --players N          the host starts when N players are in (2 to 4, default 2)\n"
           "  --teams              team against team instead of together (with --host)\n"
           "  --net-loss P         tests: lose this share (0 to 0.9) of the packets sent\n"
           "  --net-delay MS       tests: hold every packet sent back this long (0 to 2000)\n"
           "  --tick-ms MS         tests: the least time between two ticks (10 to 1000,\n"
           "                       default 60)\n"
           "  --net-search lan|local  where \"Beitreten\" looks for games: the local network\n"
           "                       (default) or only this machine (127.0.0.1, for tests)\n"
           "\n"
           "Exit codes: 0 ok, 1 runtime failure, 2 bad arguments.\n";
}

// Returns true with error untouched, or false with error set at the first problem found. An option
// given twice is no error: the later value replaces the earlier one.
bool parseCommandLine(int argc, const char* const* argv, Options& o, std::string& error) {
    // One thousand million still fits a 32-bit long, whose largest value is 2147483647, so the
    // limit holds on platforms where long is that short.
    constexpr long kMaxTicks = 1000000000L;
    // Argument 0 is the program's name, so the walk starts at 1.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // The value(s) following the option; a missing value is an error.
        auto value = [&](int k) -> const char* {
            // A null result means the command line ends too early. Callers test for it before they
            // read the text or build a string_view, which must not be made from a null pointer.
            if (i + k >= argc) return nullptr;
            return argv[i + k];
        };
        // Returns false so that a branch can set the text and leave in one statement. It serves
        // for values that are absent and for values that are present but not acceptable.
        auto missing = [&](const char* what) {
            error = std::string(a) + " needs " + what;
            return false;
        };
        if (a == "--help" || a == "-h") {
            // Help and version only set a flag and the walk goes on, so a mistake later on the
            // command line still makes the parse fail.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--root") {
            // An empty argument, as a shell passes for "", is refused like an absent one.
            if (!value(1) || !*value(1)) return missing("a folder");
            o.root = value(1);
            ++i;
        } else if (a == "--windowed") {
            // Each of the two window options clears the other's flag, so the last one typed wins
            // and both are never set together.
            o.windowed = true;
            o.fullscreen = false;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
            o.windowed = false;
        } else if (a == "--mode") {
            if (!value(1)) return missing("a size WxH");
            std::string_view m = value(1);
            // For "1024x768" the x is at position 4: the text before it gives 1024, the text from
            // position 5 gives 768. With "1024x" the second part is empty and with "1024x768x32"
            // it is "768x32"; wholeNumber refuses both.
            size_t x = m.find_first_of("xX");
            long w = 0, h = 0;
            // The test for npos has to come first, since x + 1 would wrap round to 0 for it and
            // the whole text would be read as the height.
            if (x == std::string_view::npos || !wholeNumber(m.substr(0, x), kMinScreenWidth, kMaxScreenWidth, w) ||
                !wholeNumber(m.substr(x + 1), kMinScreenHeight, kMaxScreenHeight, h)) {
                // This option has a message of its own because it names the smallest and largest
                // size, taken from the same constants as the check.
                error = "--mode: '" + std::string(m) + "' is not a screen size WxH (" +
                        std::to_string(kMinScreenWidth) + "x" + std::to_string(kMinScreenHeight) + " up to " +
                        std::to_string(kMaxScreenWidth) + "x" + std::to_string(kMaxScreenHeight) + ")";
                return false;
            }
            o.modeW = int(w);
            o.modeH = int(h);
            ++i;
        } else if (a == "--language") {
            // An absent value becomes empty text, which matches neither language and so ends in
            // the same error as a wrong one. The options below that choose between words do the
            // same.
            const std::string_view v = value(1) ? value(1) : "";
            if (v != "de" && v != "en") return missing("de or en");
            // Stored as a number: 0 for de, 1 for en.
            o.language = v == "en" ? 1 : 0;
            ++i;
        } else if (a == "--no-launcher") {
            o.noLauncher = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--smooth") {
            const std::string_view v = value(1) ? value(1) : "";
            if (v != "on" && v != "off") return missing("on or off");
            o.smooth = v == "on" ? 1 : 0;
            ++i;
        } else if (a == "--renderer") {
            const std::string_view v = value(1) ? value(1) : "";
            if (v != "software" && v != "gpu") return missing("software or gpu");
            // Counts from 1, unlike the language: 1 is software, 2 is gpu.
            o.renderer = v == "software" ? 1 : 2;
            ++i;
        } else if (a == "--ticks") {
            if (!value(1) || !wholeNumber(value(1), 1, kMaxTicks, o.ticks))
                return missing("a number of ticks (1 or more)");
            ++i;
        } else if (a == "--ki-per-tick") {
            long k = 0;
            if (!value(1) || !wholeNumber(value(1), 0, 100000, k))
                return missing("a number of runs (0 to 100000)");
            o.kiPerTick = int(k);
            ++i;
        } else if (a == "--screenshot-at") {
            // Both values are tested for null before either is read; the && and || chain stops at
            // the first failure, so the order of the tests must stay.
            if (!value(1) || !value(2) || !wholeNumber(value(1), 1, kMaxTicks, o.screenshotAt) ||
                !*value(2))
                return missing("a tick number (1 or more) and a file name");
            {
                // The picture takes the place of a file only, never of a folder.
                std::error_code ec;
                // The form with an error code does not throw. A path that does not exist yet gives
                // false and is accepted, which is the normal case for a new picture.
                if (std::filesystem::is_directory(value(2), ec)) {
                    error = std::string("--screenshot-at: ") + value(2) + " is a folder, not a file name";
                    return false;
                }
            }
            o.screenshotFile = value(2);
            // Skips the tick number and the file name; with only one step the file name would be
            // read as the next option.
            i += 2;
        } else if (a == "--load") {
            if (!value(1) || !*value(1)) return missing("the name of a save game");
            o.load = value(1);
            ++i;
        } else if (a == "--save-at") {
            if (!value(1) || !value(2) || !wholeNumber(value(1), 1, kMaxTicks, o.saveAt) ||
                !*value(2))
                return missing("a tick number (1 or more) and the name of a save game");
            o.saveName = value(2);
            i += 2;
        } else if (a == "--check-data") {
            o.checkData = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--record" || a == "--replay") {
            if (!value(1) || !*value(1)) return missing("a file name");
            std::error_code ec;
            // One test serves both directions: a folder can neither take a recording nor be played
            // back.
            if (std::filesystem::is_directory(value(1), ec)) {
                error = std::string(a) + ": " + value(1) + " is a folder, not a file name";
                return false;
            }
            (a == "--record" ? o.record : o.replay) = value(1);
            ++i;
        } else if (a == "--new-game") {
            o.newGame = true;
        } else if (a == "--difficulty") {
            const std::string_view d = value(1) ? value(1) : "";
            if (d == "leicht") o.difficulty = 0;
            else if (d == "normal") o.difficulty = 1;
            else if (d == "schwer") o.difficulty = 2;
            else return missing("leicht, normal or schwer");
            ++i;
        } else if (a == "--seed") {
            if (!value(1) || !wholeNumber(value(1), 0, 2147483647L, o.seed))
                return missing("a number (0 to 2147483647)");
            // 0 is a valid seed, so the number alone cannot tell whether one was given; this flag
            // does.
            o.haveSeed = true;
            ++i;
        } else if (a == "--host") {
            long port = 0;
            // Port 0 is refused, which keeps hostPort == 0 free to mean "not hosting" in the
            // checks after the loop.
            if (!value(1) || !wholeNumber(value(1), 1, 65535, port)) return missing("a port (1 to 65535)");
            o.hostPort = int(port);
            ++i;
        } else if (a == "--join") {
            const std::string_view v = value(1) ? value(1) : "";
            // The last colon separates the port, so a host part that contains colons itself stays
            // whole: "[::1]:7000" splits into "[::1]" and 7000.
            const size_t colon = v.rfind(':');
            long port = 0;
            // A colon at position 0 means an empty host. Only the port is checked here; the host
            // is not looked up.
            if (colon == std::string_view::npos || colon == 0 || !wholeNumber(v.substr(colon + 1), 1, 65535, port))
                return missing("an address HOST:PORT");
            // Kept as one text, host and port together, so whoever uses it has to split it again.
            o.join = std::string(v);
            ++i;
        } else if (a == "--name") {
            const std::string_view v = value(1) ? value(1) : "";
            if (v.empty() || v.size() > 16) return missing("a name of 1 to 16 characters");
            o.name = std::string(v);
            ++i;
        } else if (a == "--players") {
            long n = 0;
            if (!value(1) || !wholeNumber(value(1), 2, 4, n)) return missing("a number of players (2 to 4)");
            o.players = int(n);
            ++i;
        } else if (a == "--teams") {
            o.teams = true;
        } else if (a == "--net-loss") {
            const char* v = value(1);
            char* end = nullptr;
            // The -1 stands in for an absent value and lies outside the accepted range.
            const double p = v ? std::strtod(v, &end) : -1;
            // end == v means no number was read, and anything left after it, as in "0.5%", is
            // refused. The range test is written as a negated "inside" so that NaN, for which
            // every such comparison is false, is refused too.
            if (!v || end == v || *end != '\0' || !(p >= 0 && p <= 0.9)) return missing("a share from 0 to 0.9");
            o.netLoss = p;
            ++i;
        } else if (a == "--net-delay") {
            long ms = 0;
            if (!value(1) || !wholeNumber(value(1), 0, 2000, ms)) return missing("milliseconds (0 to 2000)");
            o.netDelay = int(ms);
            ++i;
        } else if (a == "--tick-ms") {
            long ms = 0;
            if (!value(1) || !wholeNumber(value(1), 10, 1000, ms)) return missing("milliseconds (10 to 1000)");
            o.tickMs = int(ms);
            ++i;
        } else if (a == "--net-search") {
            const std::string_view v = value(1) ? value(1) : "";
            if (v != "lan" && v != "local") return missing("lan or local");
            o.netSearchLocal = v == "local";
            ++i;
        } else {
            error = "unknown option '" + std::string(a) + "' (see --help)";
            return false;
        }
    }
    // An empty join means the option was not given, because the loop accepts no empty address.
    if (o.hostPort != 0 && !o.join.empty()) {
        error = "--host and --join exclude each other";
        return false;
    }
    // Someone who joins gets the game from the host, so the options that choose a starting point
    // of their own are turned away.
    if (!o.join.empty() && (!o.load.empty() || o.newGame || !o.replay.empty())) {
        error = "--join plays the host's game; it cannot be combined with --load, --new-game or --replay";
        return false;
    }
    if (o.hostPort != 0 && !o.replay.empty()) {
        error = "--host cannot play a replay";
        return false;
    }
    // Both options would decide the state the game begins with.
    if (!o.replay.empty() && !o.load.empty()) {
        error = "--replay starts from the replay's own save; it cannot be combined with --load";
        return false;
    }
    return true;
}

}  // namespace korvat
