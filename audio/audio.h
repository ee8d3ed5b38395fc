// Sound: effect, information and engine voices and their placement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.h"
#include "platform/sound.h"

namespace korvat {

struct Game;

constexpr int kEffectSlots = 11;  // effect slots 0..10
constexpr int kEffectRows = 1;    // voices per effect slot
constexpr int kInfoVoices = 16;   // information voices 0..15
constexpr int kEngineVoices = 4;  // engine voices 0..3
constexpr int kMusicVoices = 1;   // the music voice (never loaded)

// State of the sound voices. A voice is a number of the sound device; 0 is an empty voice
// (not loaded, or no device), and every operation on it fails quietly.
struct AudioState {
    int soundmute = 0;  // effect sounds are skipped while above 0; the world tick clears it
    std::unique_ptr<SoundDevice> device;  // the sound output; none = the game is silent
    std::array<std::array<int, kEffectSlots>, kEffectRows> effectvoices{};  // [row][slot]
    std::array<int16_t, kEffectSlots> voicecursor{};  // row last used by each effect slot
    std::array<int, kInfoVoices> infovoices{};        // alarms, siren, menu click
    std::array<int, kEngineVoices> enginevoices{};    // engine sounds, taken in turn by `smdi`
    std::array<int, kMusicVoices> musicvoices{};      // never loaded; the music step stops it
    LogFile instlog;  // "\inst.log": the sound files loaded, open during start-up
};

// --- audio/sound.cpp ---

// Plays effect slot `index` placed by the world point (x, y); (fbx, fby) is a velocity for
// four-speaker mode; nod divides distance and loudness (every caller passes 1).
void playsound(Game& g, int index, long x, long y, long fbx, long fby, long nod);
// Starts information voice i once (no rewind).
void playinfsound(Game& g, int i);
// Stops information voice i where it is (the head-up display does this to voice 0 every frame).
void stopinfsound(Game& g, int i);
// The menu click.
void pp(Game& g);
// Stops every effect voice.
void stopsounds(Game& g);
// The music step: run at the end of start-up and at the start of every tick.
void musicstep(Game& g);
// The engine sound of ship slot i for this tick: while it accelerates or brakes near the view
// centre, and the sound mode is 3D, the next engine voice starts placed at the ship.
void enginesound(Game& g, int slot);

// --- audio/startup.cpp ---

// Opens the default sound output, unless a device is already set. Without one the game plays
// on silent; the reason goes to the log.
void soundopen(Game& g);
// Sets up the sound output for play: four speakers when `soundmod` is 3. Logs "DDSound Init".
void soundinit(Game& g);
// Loads every sound file into its voices, logging each one to "\log.log" and the effect sounds
// to "\inst.log". The first failure is logged and ends the loading; the rest stay empty.
void loadsounds(Game& g);
// Speaker configuration: four speakers or stereo (the options page switches it).
void speakerconfig(Game& g, bool quad);

// --- audio/recording.cpp ---

// A sound output that plays nothing and records every call it receives, so a test can check
// which sounds a step of the game asked for.
class RecordingSound final : public SoundDevice {
public:
    enum class Op { Create, PlayPosition, Play, Stop, Volume, Pan, Position3D, Velocity3D, Quad };
    struct Call {
        Op op;
        int voice;       // 0 for Quad
        double a, b, c;  // the values passed
    };
    std::vector<Call> calls;          // every call, in order
    std::vector<std::string> files;   // file of each voice (voice - 1)

    int createVoice(const std::filesystem::path& wav, int* error) override;
    bool setPlayPosition(int voice, long bytes) override;
    bool play(int voice) override;
    bool stop(int voice) override;
    bool setVolume(int voice, long hundredthsDb) override;
    bool setPan(int voice, long pan) override;
    bool setPosition3D(int voice, float x, float y, float z) override;
    bool setVelocity3D(int voice, float x, float y, float z) override;
    bool setQuadSpeakers(bool quad) override;
    bool playing(int voice) override;
    std::string name() const override { return "recording"; }

    // Number of recorded calls of this kind on this voice.
    int count(Op op, int voice) const;

private:
    bool known(int voice) const { return voice >= 1 && size_t(voice) <= files.size(); }
    std::vector<bool> playing_;
};

}  // namespace korvat
