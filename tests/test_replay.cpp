// Input frames and replays: the world takes the player's input only through one frame per
// tick, so a game recorded with its start and frames plays back to the same world; a replay
// file that was altered, cut short or made by a newer game is refused with the tick it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "core/replayfile.h"
#include "persist/persist.h"
#include "shell/shell.h"
#include "world/world.h"
#include "flight_fixture.h"
#include "temp_folder.h"

namespace korvat {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// A small replay of a made-up game: two files, 250 frames with bits of every kind, hashes.
Replay sampleReplay() {
    Replay r;
    r.start.save = "velmora";
    r.start.files = {{"ships.dat", std::string(144, '\x01')}, {"ini.korvats", "warte 10\r\n"}};
    r.start.rnd = 0x123456;
    r.start.detail = 3;
    r.start.first.flags = kInMouseFire;
    for (uint32_t t = 0; t < 250; ++t) {
        InputFrame f;
        f.flags = (t * 2654435761u) & kInAllBits;
        f.sel = uint8_t(t % 8);
        f.aim = uint8_t(t % 61);
        f.code = uint8_t(t % 4);
        r.frames.push_back(f);
        if ((t + 1) % kReplayHashEvery == 0) r.hashes.push_back({t + 1, 0x9E3779B97F4A7C15ull * (t + 1)});
    }
    // The screen made larger before tick 31 and smaller again before tick 201.
    r.sizes = {{30, 1920, 1080, 1920, 1080}, {200, 800, 600, 800, 600}};
    return r;
}

TEST(InputFrames, PackAndRefuseWhatNoGameWrites) {
    InputFrame f;
    f.flags = kInLeft | kInFire | kInMouseThrust;
    f.sel = 6;
    f.aim = 60;
    f.code = kCodeVoltmax;
    uint8_t b[kInputFrameSize];
    packInputFrame(f, b);
    InputFrame back;
    ASSERT_TRUE(unpackInputFrame(b, back));
    EXPECT_EQ(back, f);
    struct Case {
        int byte;
        uint8_t value;
        const char* what;
    } cases[] = {{2, 0x80, "unknown bit"}, {3, 0x01, "unknown high bit"}, {4, 8, "weapon slot 8"},
                 {5, 61, "heading 61"},  {6, 4, "code word 4"},        {7, 1, "spare byte"}};
    for (const Case& c : cases) {
        uint8_t bad[kInputFrameSize];
        packInputFrame(f, bad);
        bad[c.byte] = c.value;
        InputFrame out = back;
        EXPECT_FALSE(unpackInputFrame(bad, out)) << c.what;
        EXPECT_EQ(out, back) << c.what << ": a refused frame leaves the record as it was";
    }
}

TEST(ReplayFile, RoundTripsAndRefusesNewerCutOrAlteredFiles) {
    const Replay r = sampleReplay();
    const std::string bytes = encodeReplay(r);
    Replay back;
    std::string error;
    ASSERT_EQ(decodeReplay(bytes, back, error), ReplayRead::Ok) << error;
    EXPECT_EQ(back.start.save, r.start.save);
    EXPECT_EQ(back.start.rnd, r.start.rnd);
    EXPECT_EQ(back.start.first, r.start.first);
    ASSERT_EQ(back.start.files.size(), 2u);
    EXPECT_EQ(back.start.files[1].bytes, r.start.files[1].bytes);
    EXPECT_EQ(back.frames, r.frames);
    ASSERT_EQ(back.hashes.size(), 2u);
    EXPECT_EQ(back.hashes[1].tick, 200u);
    EXPECT_EQ(back.hashes[1].hash, r.hashes[1].hash);
    EXPECT_EQ(back.sizes, r.sizes);

    // A newer format is refused as such, with both versions named.
    std::string newer = bytes;
    newer[4] = char(kReplayVersion + 1);
    EXPECT_EQ(decodeReplay(newer, back, error), ReplayRead::Newer);
    EXPECT_NE(error.find("neueren Version"), std::string::npos) << error;

    // Cut anywhere: refused, never read past the end.
    for (size_t n = 0; n < bytes.size(); n += 7)
        EXPECT_EQ(decodeReplay(std::string_view(bytes).substr(0, n), back, error), ReplayRead::Bad) << n;

    // Any single byte changed: refused with the tick it concerns (the start and every stretch
    // of frames carry a check sum), except a recorded world hash, which the world itself checks
    // when the replay runs.
    for (size_t i = 8; i < bytes.size(); i += 3) {
        std::string altered = bytes;
        altered[i] = char(altered[i] ^ 0x10);
        Replay out;
        const ReplayRead rr = decodeReplay(altered, out, error);
        if (rr == ReplayRead::Ok) {
            EXPECT_TRUE(out.frames == r.frames && out.start.files[0].bytes == r.start.files[0].bytes &&
                        (out.hashes[0].hash != r.hashes[0].hash || out.hashes[1].hash != r.hashes[1].hash))
                << "byte " << i << " changed more than a world hash unnoticed";
        } else {
            EXPECT_EQ(rr, ReplayRead::Bad) << "byte " << i;
            EXPECT_NE(error.find("Tick"), std::string::npos) << "byte " << i << ": " << error;
        }
    }
}

// Screen sizes beyond the game's largest screen, at the start or in a size change, are refused
// while the file is read, before anything is made for them.
TEST(ReplayFile, SizesBeyondTheLargestScreenAreRefused) {
    struct Case {
        const char* what;
        ReplaySize start, change;
        bool ok;
    };
    const Case cases[] = {
        {"the largest", {0, 7680, 4320, 7680, 4320}, {30, 800, 600, 800, 600}, true},
        {"8192 square at the start", {0, 8192, 8192, 8192, 8192}, {30, 800, 600, 800, 600}, false},
        {"a view beyond it", {0, 1024, 768, 8000, 768}, {30, 800, 600, 800, 600}, false},
        {"8192 square later", {0, 1024, 768, 1024, 768}, {30, 8192, 8192, 8192, 8192}, false},
        {"too small later", {0, 1024, 768, 1024, 768}, {30, 200, 100, 200, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay r = sampleReplay();
        r.start.swidth = c.start.swidth;
        r.start.sheight = c.start.sheight;
        r.start.viewwidth = c.start.viewwidth;
        r.start.viewheight = c.start.viewheight;
        r.sizes = {c.change};
        Replay back;
        std::string error;
        EXPECT_EQ(decodeReplay(encodeReplay(r), back, error), c.ok ? ReplayRead::Ok : ReplayRead::Bad) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("Bildgroesse"), std::string::npos) << error;
        }
    }
}

// The game run as its command line runs it, in a copy of the generated data.
struct CommandLine {
    TempFolder folder{TempFolder::GeneratedData};
    const std::string korvat = std::string(KORVAT_BUILD_DIR) + "/korvat";

    // Runs korvat with `args` over the folder; the exit code, stderr in `err`.
    int run(const std::string& args, std::string* err = nullptr) {
        const fs::path errFile = folder.path() / "stderr.txt";
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + korvat + " --root " +
                                folder.path().string() + " " + args + " 2>" + errFile.string() + " >/dev/null";
        const int status = std::system(cmd.c_str());
        if (err) *err = folder.read("stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const std::string& rel) const { return (folder.path() / rel).string(); }
};

// A new game and a game loaded from a save the game wrote (with its stand.ini) are recorded from
// the command line and play back to their ends; a save that cannot be loaded ends the program
// with a message.
TEST(Replays, NewGamesAndSavedGamesReplayFromTheCommandLine) {
    CommandLine c;
    std::string err;
    ASSERT_EQ(c.run("--headless --fast --new-game --seed 1 --autopilot --ticks 301 --save-at 300 a --record " +
                        c.path("n.kvr"), &err), 0) << err;
    EXPECT_EQ(c.run("--headless --fast --replay " + c.path("n.kvr"), &err), 0) << err;
    ASSERT_EQ(c.run("--headless --fast --load a --ticks 300 --record " + c.path("a.kvr"), &err), 0) << err;
    EXPECT_EQ(c.run("--headless --fast --replay " + c.path("a.kvr"), &err), 0) << err;
    EXPECT_EQ(c.run("--headless --fast --load keinspielstand --ticks 5", &err), 1);
    EXPECT_NE(err.find("keinspielstand"), std::string::npos) << err;
}

// Every command-line action that fails ends the program with exit code 1 and the reason on
// standard error; a program folder without the game's data says what is missing and how to
// make it, and starts nothing.
TEST(CommandLineFailures, ExitNonZeroWithTheReason) {
    CommandLine c;
    c.folder.write("notiz.txt", "meine Notizen");
    const std::string shipClass = c.folder.read("ships/t20/so.spo");
    struct Case {
        std::string args;
        std::string said;
        bool spoilData = false;
    };
    const Case cases[] = {
        {"--headless --fast --load movie --ticks 3 --save-at 2 ../x", "Speichern fehlgeschlagen: ung\xc3\xbcltiger Name"},
        {"--headless --fast --load movie --ticks 3 --save-at 2 .versteckt", "Speichern fehlgeschlagen"},
        {"--headless --fast --load movie --ticks 3 --record " + c.path("notiz.txt"), "keine Aufzeichnung"},
        {"--headless --fast --load movie --ticks 3", "so.spo: fehlt", true},
        {"--headless --fast --load movie --ticks 3 --language en", "so.spo: missing", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        if (!k.spoilData) c.folder.write("ships/t20/so.spo", shipClass);
        else fs::remove(c.folder.path() / "ships" / "t20" / "so.spo");
        std::string err;
        EXPECT_EQ(c.run(k.args, &err), 1) << err;
        EXPECT_NE(err.find(k.said), std::string::npos) << err;
    }
    EXPECT_EQ(c.folder.read("notiz.txt"), "meine Notizen");
    EXPECT_FALSE(fs::exists(c.folder.path() / "x"));

    // An empty program folder: the message names it and the data generator, exit 1.
    const TempFolder empty;
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + c.korvat + " --root " +
                            empty.path().string() + " --headless --fast --ticks 3 2>" +
                            (c.folder.path() / "leer.txt").string() + " >/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = c.folder.read("leer.txt");
    for (const char* said : {"keine Spieldaten", "korvat-assets", "README"})
        EXPECT_NE(err.find(said), std::string::npos) << said << " in: " << err;
}

TEST(Replays, ARecordedCampaignPlaysBackToTheSameWorldAndAnAlteredOneStopsAtATick) {
    CommandLine c;
    ASSERT_EQ(c.run("--headless --fast --load velmora --autopilot --record " + c.path("r.kvr") +
                    " --ticks 3001 --save-at 3000 a"),
              0);
    std::string err;
    ASSERT_EQ(c.run("--headless --fast --replay " + c.path("r.kvr") + " --ticks 3001 --save-at 3000 b", &err), 0)
        << err;
    for (const char* file : {"ships.dat", "bigast.dat", "shoot2.dat", "q.dat"}) {
        const std::string a = c.folder.read(std::string("saves/a/") + file);
        EXPECT_FALSE(a.empty()) << file;
        EXPECT_TRUE(a == c.folder.read(std::string("saves/b/") + file)) << file << " differs";
    }

    // Altered replays: in the saved ships, in the frames, in a recorded world hash.
    const std::string bytes = c.folder.read("r.kvr");
    const size_t ships = bytes.find("ships.dat");
    ASSERT_NE(ships, std::string::npos);
    struct Case {
        const char* what;
        size_t at;
        size_t hashTick;  // a world hash altered: the world differs at this tick
    } cases[] = {{"a ship of the start", ships + 9 + 4 + 40, 0},
                 {"a frame", bytes.size() - 9 - 13 * 9, 0},
                 {"the hash of tick 100", 0, 100}};
    for (const Case& k : cases) {
        std::string altered = bytes;
        if (k.hashTick) {
            // The first hash record: tag 'H', tick 100 (4 bytes), then the hash.
            const std::string tag = std::string("H") + char(100) + std::string(3, '\0');
            const size_t h = altered.find(tag);
            ASSERT_NE(h, std::string::npos);
            altered[h + 5] = char(altered[h + 5] ^ 0x01);
        } else {
            altered[k.at] = char(altered[k.at] ^ 0x04);
        }
        std::ofstream(c.path("x.kvr"), std::ios::binary | std::ios::trunc) << altered;
        EXPECT_EQ(c.run("--headless --fast --replay " + c.path("x.kvr") + " --ticks 3001", &err), 1) << k.what;
        EXPECT_NE(err.find("Tick"), std::string::npos) << k.what << ": " << err;
        if (k.hashTick) {
            EXPECT_NE(err.find("Tick 100"), std::string::npos) << err;
        }
    }

    // A replay of a newer format: a message, exit code 1, no crash.
    std::string newer = bytes;
    newer[4] = char(kReplayVersion + 1);
    std::ofstream(c.path("n.kvr"), std::ios::binary | std::ios::trunc) << newer;
    EXPECT_EQ(c.run("--headless --fast --replay " + c.path("n.kvr") + " --ticks 10", &err), 1);
    EXPECT_NE(err.find("neueren Version"), std::string::npos) << err;
}

// The demonstration battle with a player at the keys, the mouse and the typed text: recorded,
// then fed back into a second game whose devices do something else entirely.
TEST(Replays, TheWorldTakesThePlayersInputOnlyThroughTheFrames) {
    TempFolder fa{TempFolder::GeneratedData}, fb{TempFolder::GeneratedData};
    auto a = std::make_unique<Game>();
    auto b = std::make_unique<Game>();
    std::string error;
    ASSERT_TRUE(testing::startHeadless(*a, fa.path(), "movie", error)) << error;
    ASSERT_TRUE(a->replay.recording);
    auto press = [](Game& g, long t, bool other) {
        auto ev = [&](PlatformEvent::Type type, int key, double x = 0, double y = 0, int button = 0) {
            PlatformEvent e;
            e.type = type;
            e.key = key;
            e.x = x;
            e.y = y;
            e.button = button;
            handleEvent(g, e);
        };
        if (other) {
            // The replaying game's own devices: nothing of this may reach its world.
            if (t % 7 == 0) ev(PlatformEvent::KeyDown, kVkRight);
            if (t % 11 == 0) ev(PlatformEvent::MouseDown, 0, 100, 100, 1);
            if (t == 50) for (char ch : std::string("VOLTMAX")) { PlatformEvent e; e.type = PlatformEvent::Char; e.ch = ch; handleEvent(g, e); }
            return;
        }
        if (t == 10) ev(PlatformEvent::KeyDown, kVkLeft);
        if (t == 30) ev(PlatformEvent::KeyUp, kVkLeft);
        if (t == 40) ev(PlatformEvent::KeyDown, kVkControl);
        if (t == 90) ev(PlatformEvent::KeyUp, kVkControl);
        if (t == 100) ev(PlatformEvent::KeyDown, '5');
        if (t == 101) ev(PlatformEvent::KeyUp, '5');
        if (t == 120) ev(PlatformEvent::MouseMove, 0, 900, 100);
        if (t == 130) ev(PlatformEvent::MouseDown, 0, 900, 100, 1);
        if (t == 160) ev(PlatformEvent::MouseUp, 0, 900, 100, 0);
        if (t == 170) for (char ch : std::string("sunflare")) { PlatformEvent e; e.type = PlatformEvent::Char; e.ch = ch; handleEvent(g, e); }
        if (t == 180) ev(PlatformEvent::KeyDown, kVkS);
        if (t == 200) ev(PlatformEvent::KeyDown, kVkSpace);
    };
    LoopOptions lo;
    lo.maxTicks = 300;
    lo.afterTick = [&](Game& g) { press(g, g.shell.tickcount, false); };
    runMainLoop(*a, lo);
    ASSERT_EQ(a->replay.rec.frames.size(), 300u);
    // The player did reach the world.
    int firing = 0;
    for (const InputFrame& f : a->replay.rec.frames) firing += f.has(kInFire) || f.has(kInMouseFire);
    EXPECT_GT(firing, 50);

    b->files.root = fb.path();
    Options o;
    o.headless = true;
    o.noLauncher = true;
    o.fast = true;
    ASSERT_TRUE(startup(*b, o, error)) << error;
    Replay r = a->replay.rec;
    beginReplay(*b, std::move(r));
    lo.afterTick = [&](Game& g) { press(g, g.shell.tickcount, true); };
    runMainLoop(*b, lo);
    EXPECT_EQ(b->replay.mismatch, 0) << "the world differed at tick " << b->replay.mismatch;
    EXPECT_EQ(b->replay.next, 300u);
    EXPECT_EQ(worldhash(*a), worldhash(*b));
}

// The screen size changed twice in a recorded game (the rules read the view's size): the replay
// changes it at the same ticks and reaches the same world; without the changes it would not.
TEST(Replays, ASizeChangeInTheGameIsReplayedAtItsTick) {
    TempFolder fa{TempFolder::GeneratedData}, fb{TempFolder::GeneratedData}, fc{TempFolder::GeneratedData};
    auto a = std::make_unique<Game>();
    std::string error;
    ASSERT_TRUE(testing::startHeadless(*a, fa.path(), "movie", error)) << error;
    ASSERT_TRUE(a->replay.recording);
    // Chosen on the video page during the game, as its buttons do.
    auto want = [](Game& g, int w, int h) {
        g.ui.wantw = w;
        g.ui.wanth = h;
        g.ui.wantfull = false;
        g.ui.screenwanted = true;
    };
    LoopOptions lo;
    lo.maxTicks = 400;
    lo.afterTick = [&](Game& g) {
        if (g.shell.tickcount == 120) want(g, 1920, 1080);
        if (g.shell.tickcount == 260) want(g, 800, 600);
    };
    runMainLoop(*a, lo);
    ASSERT_EQ(a->replay.rec.frames.size(), 400u);
    ASSERT_EQ(a->replay.rec.sizes.size(), 2u);
    EXPECT_EQ(a->replay.rec.sizes[0], (ReplaySize{120, 1920, 1080, 1920, 1080}));
    EXPECT_EQ(a->replay.rec.sizes[1].tick, 260u);
    EXPECT_EQ(a->world.viewwidth, 800);
    EXPECT_EQ(a->render.backbuffer.w, 800);
    EXPECT_EQ(a->render.backbuffer.h, 600);

    // Through the file, into a game started at the standard size.
    Replay r;
    ASSERT_EQ(decodeReplay(encodeReplay(a->replay.rec), r, error), ReplayRead::Ok) << error;
    auto play = [&](const fs::path& root, Replay rep) {
        auto b = std::make_unique<Game>();
        b->files.root = root;
        Options o;
        o.headless = true;
        o.noLauncher = true;
        o.fast = true;
        EXPECT_TRUE(startup(*b, o, error)) << error;
        beginReplay(*b, std::move(rep));
        LoopOptions plo;
        plo.maxTicks = 400;
        runMainLoop(*b, plo);
        return b;
    };
    auto b = play(fb.path(), r);
    EXPECT_EQ(b->replay.mismatch, 0) << "the world differed after tick " << b->replay.mismatch;
    EXPECT_EQ(b->replay.next, 400u);
    EXPECT_EQ(b->world.viewwidth, 800);
    EXPECT_EQ(worldhash(*a), worldhash(*b));

    // The same frames without the size changes end in another world.
    r.sizes.clear();
    auto c = play(fc.path(), r);
    EXPECT_NE(c->replay.mismatch, 0) << "the view's size changed nothing: the test shows nothing";
}

}  // namespace
}  // namespace korvat
