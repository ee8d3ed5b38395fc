// The sound output: voices made from WAV files, each with volume, pan, play position and a 3D
// placement relative to a listener at the origin. The OpenAL back end is the only code that
// talks to the sound card; the game above it sees only this interface.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvat {

// One sound output. Voices are numbered from 1; 0 is never a voice. Every operation reports
// failure by returning false (an unknown voice, a value out of range, a device fault) and never
// throws, so a failing sound costs nothing more than the call.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // Creates a voice holding the sound of a PCM WAV file (8 or 16 bits, mono or stereo).
    // Returns the voice, or 0 with the game's error number in *error: 53 when the file is
    // missing, 5 when it is not a sound we can play.
    virtual int createVoice(const std::filesystem::path& wav, int* error) = 0;

    // Sets the play position in bytes of the file's own sample format (0 = start). A playing
    // voice jumps there at once; a stopped one starts there on the next play.
    virtual bool setPlayPosition(int voice, long bytes) = 0;
    // Plays the voice once from its play position; a voice that is already playing goes on.
    virtual bool play(int voice) = 0;
    // Stops the voice where it is; the next play goes on from there.
    virtual bool stop(int voice) = 0;
    // Volume in hundredths of a decibel, -10000 (silent) .. 0 (full): gain 10^(v / 2000).
    virtual bool setVolume(int voice, long hundredthsDb) = 0;
    // Stereo pan -10000 (left) .. 10000 (right): the far channel is lowered by |pan| hundredths
    // of a decibel. Plays the voice's stereo sound.
    virtual bool setPan(int voice, long pan) = 0;
    // Places the voice in 3D around the listener (x right, y up, z behind) and plays its mono
    // sound there from now on.
    virtual bool setPosition3D(int voice, float x, float y, float z) = 0;
    // Velocity of a 3D-placed voice (units per second), for the pitch shift of passing sounds.
    virtual bool setVelocity3D(int voice, float x, float y, float z) = 0;
    // Speaker layout: four speakers or stereo.
    virtual bool setQuadSpeakers(bool quad) = 0;
    // True while the voice is playing.
    virtual bool playing(int voice) = 0;
    // A name for the log.
    virtual std::string name() const = 0;
};

// A device that mixes into memory instead of a sound card: the same voices, rendered on demand.
class LoopbackSoundDevice : public SoundDevice {
public:
    // Output channels (2 stereo, 4 quad: front left, front right, rear left, rear right).
    virtual int channels() const = 0;
    // Samples per second.
    virtual int rate() const = 0;
    // Mixes the next `frames` sample frames; returns them interleaved, channels() per frame.
    virtual std::vector<float> render(int frames) = 0;
};

// --- platform/sound_openal.cpp ---
// Opens the default sound output. Returns none (and the reason in *why) when there is no sound
// card, or when the only output is a silent stand-in.
std::unique_ptr<SoundDevice> openSoundDevice(std::string* why);

// Opens a loopback device mixing `rate` samples per second in stereo. None when unavailable.
std::unique_ptr<LoopbackSoundDevice> openLoopbackSoundDevice(int rate, std::string* why);

}  // namespace korvat
