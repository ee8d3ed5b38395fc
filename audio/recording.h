// A sound output for tests: it plays nothing and records every call.
#pragma once

#include <string>
#include <vector>

#include "platform/sound.h"

namespace korvat {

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
