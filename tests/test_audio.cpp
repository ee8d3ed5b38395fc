// Sound voices: placement, volume, voice rules and loading, heard through OpenAL's loopback
// device (samples mixed into memory) and checked against the recording output.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/recording.h"
#include "temp_folder.h"

using namespace korvat;
namespace fs = std::filesystem;
using Op = RecordingSound::Op;
using korvat::testing::TempFolder;

namespace {

constexpr int kRate = 22050;
constexpr int kLeadIn = 64;

// Writes a 16-bit PCM WAV of 22050 samples per second; sample(frame, channel).
template <class F>
void writeWav(const fs::path& path, int frames, int channels, F sample) {
    fs::create_directories(path.parent_path());
    std::vector<uint8_t> d;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { d.push_back(uint8_t(v)); d.push_back(uint8_t(v >> 8)); };
    uint32_t bytes = uint32_t(frames * channels * 2);
    d.insert(d.end(), {'R', 'I', 'F', 'F'});
    u32(36 + bytes);
    d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(kRate);
    u32(uint32_t(kRate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    d.insert(d.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) u16(uint16_t(int16_t(sample(f, c))));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), d.size());
}

// A stereo ramp: frame i holds the value i, so the mixed output tells the play position.
void writeRamp(const fs::path& path, int frames = 30000) {
    writeWav(path, frames, 2, [](int f, int) { return f; });
}

// Every sound file the game loads, as ramps, in the program folder root.
void writeRamps(const fs::path& root) {
    for (const char* f : {"music/bass.wav", "music/allfx.wav", "sounds/piep.wav", "sounds/peng5.wav",
                          "sounds/hit.wav", "sounds/phaser.wav", "sounds/ex.wav", "sounds/lig.wav",
                          "sounds/peng3.wav", "sounds/sel.wav", "sounds/sirene.wav",
                          "sounds/peng4.wav"})
        writeRamp(root / f);
}

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        EXPECT_TRUE(l.empty() || l.back() != '\r') << "line ends in CR: " << l;
        lines.push_back(l);
    }
    return lines;
}

// A game over a program folder of its own with its sounds loaded into the loopback device and
// an 800 x 600 view at the origin.
struct Heard {
    TempFolder folder;
    Game g{};
    LoopbackSoundDevice* out = nullptr;
    std::vector<float> mix;    // the last rendered samples
    bool leadInSilent = true;  // nothing was heard in the lead-in before them

    explicit Heard(bool quad = false) {
        std::string why;
        auto dev = openLoopbackSoundDevice(kRate, &why);
        if (!dev) return;
        out = dev.get();
        if (quad) out->setQuadSpeakers(true);
        g.audio.device = std::move(dev);
        g.files.root = folder;
        writeRamps(folder);
        loadsounds(g);
        g.world.viewwidth = 800;
        g.world.viewheight = 600;
        g.world.volume = 0;
    }
    // Mixes a short lead-in (a voice fades in over the first block mixed after its start), then
    // `frames` frames for the test to look at; positions count from the start of the lead-in.
    void render(int frames) {
        mix = out->render(kLeadIn);
        leadInSilent = silent();
        mix = out->render(frames);
    }
    float at(int frame, int ch) const { return mix[size_t(frame * out->channels() + ch)] * 32768; }
    // Gain of a channel around a frame: the slope of the ramp, 1 = full.
    double gain(int frame, int ch) const { return (at(frame + 100, ch) - at(frame, ch)) / 100; }
    // Play position (in frames of the file) at a frame of the mix.
    double position(int frame, int ch) const { return at(frame, ch) / gain(frame, ch); }
    // Nothing heard after the lead-in (a stopped voice fades out during it).
    bool silentAfterLeadIn() const {
        for (float s : mix)
            if (s != 0) return false;
        return true;
    }
    bool silent() const { return leadInSilent && silentAfterLeadIn(); }
};

#define NEED_LOOPBACK(h) \
    if (!(h).out) GTEST_SKIP() << "no OpenAL loopback device"

}  // namespace

TEST(Sound, StereoPanLowersTheFarSideByTheViewOffset) {
    // Pan = 1000 x offset / 80.33 from the centre of the 800-pixel view: at either edge about
    // 4979, that is the far channel 49.79 dB below the near one.
    struct Case { long x; double rightOverLeftDb; };
    for (Case c : {Case{400, 0.0}, Case{800, 49.79}, Case{0, -49.79}, Case{500, 12.45}}) {
        Heard h;
        NEED_LOOPBACK(h);
        playsound(h.g, 4, c.x, 300, 0, 0, 1);
        h.render(1000);
        double db = 20 * std::log10(h.gain(500, 1) / h.gain(500, 0));
        EXPECT_NEAR(db, c.rightOverLeftDb, 0.05) << "x " << c.x;
        EXPECT_NEAR(std::max(h.gain(500, 0), h.gain(500, 1)), 1.0, 1e-3);
        EXPECT_EQ(h.g.audio.soundmute, 0);
    }
}

TEST(Sound, FarOffScreenIsNotPlayed) {
    struct Case { int viewwidth; long x, y; };
    // Outside the view; and inside a wide view but more than 10 units right of its centre.
    for (Case c : {Case{800, 5000, 300}, Case{800, 400, -400}, Case{2000, 1900, 300}}) {
        Heard h;
        NEED_LOOPBACK(h);
        h.g.world.viewwidth = c.viewwidth;
        playsound(h.g, 4, c.x, c.y, 0, 0, 1);
        h.render(2000);
        EXPECT_TRUE(h.silent()) << c.x << "," << c.y;
        EXPECT_EQ(h.g.audio.soundmute, 0);
    }
}

TEST(Sound, VolumeIsInHundredthsOfADecibel) {
    // Effect sounds take half the attenuation of the setting, the menu click all of it.
    auto level = [](int volume, bool click) {
        Heard h;
        if (!h.out) return 0.0;
        h.g.world.volume = volume;
        if (click) pp(h.g);
        else playsound(h.g, 4, 400, 300, 0, 0, 1);
        h.render(1000);
        return std::max(h.gain(500, 0), h.gain(500, 1));
    };
    if (level(0, false) == 0) GTEST_SKIP() << "no OpenAL loopback device";
    EXPECT_NEAR(level(-1200, false) / level(0, false), std::pow(10, -600.0 / 2000), 1e-3);
    EXPECT_NEAR(level(-1200, true) / level(0, true), std::pow(10, -1200.0 / 2000), 1e-3);
    EXPECT_NEAR(level(-2000, true) / level(0, true), 0.1, 1e-3);
}

TEST(Sound, SecondHitInATickCutsOffTheFirst) {
    Heard h;
    NEED_LOOPBACK(h);
    playsound(h.g, 5, 400, 300, 0, 0, 1);
    h.render(3000);
    EXPECT_NEAR(h.position(2800, 0), kLeadIn + 2800, 2);
    playsound(h.g, 5, 400, 300, 0, 0, 1);
    h.render(1000);
    // One voice, started again from the beginning: not two sounds on top of each other.
    EXPECT_NEAR(h.position(500, 0), kLeadIn + 500, 2);
    EXPECT_NEAR(h.gain(500, 0), 1.0, 1e-3);
}

TEST(Sound, InformationSoundsAreNotRewoundButTheClickIs) {
    struct Case { bool click; double positionAfter; };
    for (Case c : {Case{false, 2 * kLeadIn + 3500}, Case{true, kLeadIn + 500}}) {
        Heard h;
        NEED_LOOPBACK(h);
        auto start = [&] { c.click ? pp(h.g) : playinfsound(h.g, 5); };
        start();
        h.render(3000);
        start();
        h.render(1000);
        EXPECT_NEAR(h.position(500, 0), c.positionAfter, 2) << (c.click ? "pp" : "playinfsound");
    }
}

TEST(Sound, AStoppedInformationSoundGoesOnWhereItStopped) {
    Heard h;
    NEED_LOOPBACK(h);
    playinfsound(h.g, 0);
    h.render(1000);
    stopinfsound(h.g, 0);
    h.render(1000);
    EXPECT_TRUE(h.silentAfterLeadIn());
    playinfsound(h.g, 0);
    h.render(1000);
    EXPECT_NEAR(h.position(500, 0), kLeadIn + 1000 + kLeadIn + 500, 2);
}

TEST(Sound, AFailedCallMutesEffectSoundsUntilTheNextTick) {
    Heard h;
    NEED_LOOPBACK(h);
    const int shot = h.g.audio.effectvoices[0][4];
    playsound(h.g, 2, 400, 300, 0, 0, 1);  // slot 2 has no sound
    EXPECT_EQ(h.g.audio.soundmute, 100);
    playsound(h.g, 4, 400, 300, 0, 0, 1);
    EXPECT_FALSE(h.out->playing(shot));
    h.render(1000);
    EXPECT_TRUE(h.silent());
    playinfsound(h.g, 6);  // information sounds are not muted
    EXPECT_TRUE(h.out->playing(h.g.audio.infovoices[6]));

    h.g.audio.soundmute = 0;  // what the next world tick does first
    playsound(h.g, 4, 400, 300, 0, 0, 1);
    EXPECT_TRUE(h.out->playing(shot));
}

TEST(Sound, EngineSoundStartsAt1000BytesAndTakesTheEngineVoicesInTurn) {
    Heard h;
    NEED_LOOPBACK(h);
    World& w = h.g.world;
    w.soundmod = 2;
    w.ships[3].x = 400;
    w.ships[3].y = 300;
    w.shipctl[3].accel = kTrue;
    enginesound(h.g, 3);
    EXPECT_EQ(w.smdi, 1);
    EXPECT_TRUE(h.out->playing(h.g.audio.enginevoices[1]));
    h.render(1000);
    EXPECT_NEAR(h.position(300, 0), 250 + kLeadIn + 300, 2);  // 1000 bytes = 250 stereo frames

    // The index runs 1, 2, 0, 1, ... (the last engine voice is left over).
    std::vector<long> seen;
    for (int i = 0; i < 4; ++i) {
        enginesound(h.g, 3);
        seen.push_back(w.smdi);
    }
    EXPECT_EQ(seen, (std::vector<long>{2, 0, 1, 2}));
}

TEST(Sound, EngineSoundOnlyInThe3DModesNearTheCentreWhileAcceleratingOrBraking) {
    struct Case { int soundmod; bool accel, brake; long x; bool heard; };
    for (Case c : {Case{2, true, false, 400, true}, Case{3, false, true, 400, true},
                   Case{1, true, false, 400, false}, Case{2, false, false, 400, false},
                   Case{2, true, false, 400 + 501, false}, Case{3, true, false, 400 + 500, true}}) {
        auto game = std::make_unique<Game>();  // a fresh game for each case, on the heap
        Game& g = *game;
        auto rec = std::make_unique<RecordingSound>();
        RecordingSound& r = *rec;
        g.audio.device = std::move(rec);
        loadsounds(g);
        g.world.viewwidth = 800;
        g.world.viewheight = 600;
        g.world.soundmod = c.soundmod;
        g.world.ships[0].x = c.x;
        g.world.ships[0].y = 300;
        g.world.ships[0].vx = 40;
        g.world.ships[0].vy = -20;
        g.world.shipctl[0].accel = c.accel ? kTrue : kFalse;
        g.world.shipctl[0].brake = c.brake ? kTrue : kFalse;
        size_t before = r.calls.size();
        enginesound(g, 0);
        int v = g.audio.enginevoices[1];
        EXPECT_EQ(r.count(Op::Play, v), c.heard ? 1 : 0) << "case soundmod " << c.soundmod;
        if (!c.heard) {
            EXPECT_EQ(r.calls.size(), before);
            continue;
        }
        // Placed in the plane of the sound mode, moving with the ship.
        const auto& pos = r.calls[r.calls.size() - 2];
        const auto& vel = r.calls.back();
        ASSERT_EQ(pos.op, Op::Position3D);
        ASSERT_EQ(vel.op, Op::Velocity3D);
        double ux = double(c.x - 400) / 50;
        if (c.soundmod == 3) {
            EXPECT_EQ((std::array{pos.a, pos.b, pos.c}), (std::array{ux, 0.0, 0.0}));
            EXPECT_EQ((std::array{vel.a, vel.b, vel.c}), (std::array{20.0, 0.0, -10.0}));
        } else {
            EXPECT_EQ((std::array{vel.a, vel.b, vel.c}), (std::array{20.0, -10.0, 0.0}));
        }
    }
}

TEST(Sound, PlacementFollowsTheSoundMode) {
    // A hit 160 pixels right of and 80 below the centre: 1.99 and 0.996 units.
    struct Case { int soundmod; long fbx, fby; std::array<double, 3> pos; bool velocity; };
    const double px = 160 / (80 + 1 / 3.0), py = 80 / (80 + 1 / 3.0);
    for (Case c : {Case{2, 5, 7, {px, py, 0}, false}, Case{3, 0, 0, {px, 0, py}, false},
                   Case{3, 5, 7, {px, 0, py}, true}}) {
        auto game = std::make_unique<Game>();  // a fresh game for each case, on the heap
        Game& g = *game;
        auto rec = std::make_unique<RecordingSound>();
        RecordingSound& r = *rec;
        g.audio.device = std::move(rec);
        loadsounds(g);
        g.world.viewwidth = 800;
        g.world.viewheight = 600;
        g.world.soundmod = c.soundmod;
        r.calls.clear();
        playsound(g, 5, 560, 380, c.fbx, c.fby, 1);
        int v = g.audio.effectvoices[0][5];
        ASSERT_EQ(r.count(Op::Position3D, v), 1);
        EXPECT_EQ(r.count(Op::Pan, v), 0);
        EXPECT_EQ(r.count(Op::Velocity3D, v), c.velocity ? 1 : 0);
        for (const auto& call : r.calls) {
            if (call.op == Op::Position3D) {
                EXPECT_NEAR(call.a, c.pos[0], 1e-5);
                EXPECT_NEAR(call.b, c.pos[1], 1e-5);
                EXPECT_NEAR(call.c, c.pos[2], 1e-5);
            }
            if (call.op == Op::Velocity3D) {
                EXPECT_EQ((std::array{call.a, call.b, call.c}), (std::array{5.0, 0.0, 7.0}));
            }
        }
        EXPECT_EQ(g.audio.soundmute, 0);
    }
}

TEST(Sound, FourSpeakersPutSoundsBelowTheCentreBehindTheListener) {
    Heard h(true);
    NEED_LOOPBACK(h);
    ASSERT_EQ(h.out->channels(), 4);
    h.g.world.soundmod = 3;
    playsound(h.g, 4, 400, 580, 0, 0, 1);  // 280 pixels below the centre
    h.render(1000);
    double front = std::abs(h.gain(500, 0)) + std::abs(h.gain(500, 1));
    double rear = std::abs(h.gain(500, 2)) + std::abs(h.gain(500, 3));
    EXPECT_GT(rear, 4 * front);
}

TEST(Startup, LoadsEverySoundAndLogsEachFile) {
    Heard h;
    NEED_LOOPBACK(h);
    Game& g = h.g;
    fs::path root = g.files.root;
    // Load again, this time with the logs open.
    g.audio = AudioState{};
    g.audio.device = openLoopbackSoundDevice(kRate, nullptr);
    g.log.open(root / "log.log");
    g.audio.instlog.open(root / "inst.log");
    loadsounds(g);
    g.log.close();
    g.audio.instlog.close();

    const std::vector<std::string> effects = {
        "\\music\\bass.wav",   "", "\\sounds\\piep.wav", "\\sounds\\peng5.wav",
        "\\sounds\\hit.wav",   "\\sounds\\phaser.wav", "\\sounds\\ex.wav",
        "\\sounds\\ex.wav",    "\\sounds\\lig.wav",    "\\sounds\\peng3.wav"};
    const std::vector<std::string> infos = {
        "\\music\\allfx.wav", "\\music\\bass.wav", "\\music\\allfx.wav",
        "\\sounds\\ex.wav",   "\\music\\bass.wav", "\\sounds\\sel.wav",
        "\\sounds\\sirene.wav", "\\sounds\\sirene.wav"};
    std::vector<std::string> log = {"..."}, inst;
    for (size_t s = 1; s <= effects.size(); ++s) {
        if (effects[s - 1].empty()) continue;
        inst.push_back(effects[s - 1] + "=1");
        log.push_back("lade Datei(" + std::to_string(s) + ")" + effects[s - 1]);
    }
    log.push_back("Sounds 1 geladen");
    for (size_t i = 0; i < infos.size(); ++i)
        log.push_back("lade Infsound(" + std::to_string(i) + ")" + infos[i]);
    log.push_back("Sounds 2 geladen");
    for (int i = 0; i < 4; ++i) log.push_back("soundbuffer(m) : " + std::to_string(i));
    log.push_back("Sounds 3 geladen");
    EXPECT_EQ(readLines(root / "log.log"), log);
    EXPECT_EQ(readLines(root / "inst.log"), inst);

    for (int s = 0; s < kEffectSlots; ++s)
        EXPECT_EQ(g.audio.effectvoices[0][s] != 0, s != 0 && s != 2) << "effect slot " << s;
    for (int i = 0; i < kInfoVoices; ++i)
        EXPECT_EQ(g.audio.infovoices[i] != 0, i < 8) << "information slot " << i;
    for (int v : g.audio.enginevoices) EXPECT_NE(v, 0);
    EXPECT_EQ(g.audio.musicvoices[0], 0);
    EXPECT_EQ(g.world.lade, "sounds");
}

TEST(Startup, AFaultySoundEndsTheLoadingAndTheGamePlaysOnSilent) {
    struct Case { const char* name; bool device; const char* damage; std::string lastLines[2]; };
    const Case cases[] = {
        {"nodevice", false, nullptr,
         {"lade Datei(1)\\music\\bass.wav",
          "Fehler beim Laden eines Sounds in Startup 91 Object variable or With block variable not set"}},
        {"missing", true, "missing",
         {"lade Datei(5)\\sounds\\hit.wav", "Fehler beim Laden eines Sounds in Startup 53 File not found"}},
        {"broken", true, "broken",
         {"lade Datei(5)\\sounds\\hit.wav",
          "Fehler beim Laden eines Sounds in Startup 5 Invalid procedure call or argument"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        auto game = std::make_unique<Game>();  // a fresh game for each case, on the heap
        Game& g = *game;
        g.files.root = folder;
        writeRamps(folder);
        fs::path hit = g.files.root / "sounds" / "hit.wav";
        if (c.damage && std::string(c.damage) == "missing") fs::remove(hit);
        if (c.damage && std::string(c.damage) == "broken") std::ofstream(hit) << "not a sound";
        if (c.device) {
            g.audio.device = openLoopbackSoundDevice(kRate, nullptr);
            if (!g.audio.device) GTEST_SKIP() << "no OpenAL loopback device";
        }
        g.log.open(g.files.root / "log.log");
        soundinit(g);
        loadsounds(g);
        g.log.close();
        auto lines = readLines(g.files.root / "log.log");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], c.lastLines[0]) << c.name;
        EXPECT_EQ(lines.back(), c.lastLines[1]) << c.name;
        if (!c.device) {
            EXPECT_EQ(lines[0], "Kein Tonausgabeger\xC3\xA4t: das Spiel l\xC3\xA4uft ohne Ton");  // as UTF-8
        }
        // The voices after the fault stay empty; the game goes on without them.
        EXPECT_EQ(g.audio.effectvoices[0][5], 0);
        EXPECT_EQ(g.audio.infovoices[5], 0);
        EXPECT_EQ(g.audio.enginevoices[0], 0);
        g.world.soundmod = 2;
        g.world.shipctl[0].accel = kTrue;
        g.world.ships[0].x = 512;
        g.world.ships[0].y = 384;
        playinfsound(g, 6);
        pp(g);
        stopsounds(g);
        musicstep(g);
        enginesound(g, 0);
        playsound(g, 5, 512, 384, 0, 0, 1);
        EXPECT_EQ(g.audio.soundmute, 100) << c.name;
    }
}
