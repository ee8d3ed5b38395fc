// The recording sound output used by tests.
#include "audio/recording.h"


namespace korvat {

// Voice numbers start at 1: both lists grow first, so their new size is the number, and the first
// voice is 1 at index 0. The file is never opened and the error argument stays untouched.
int RecordingSound::createVoice(const std::filesystem::path& wav, int*) {
    files.push_back(wav.string());
    playing_.push_back(false);
    calls.push_back({Op::Create, int(files.size()), 0, 0, 0});
    return int(files.size());
}

bool RecordingSound::setPlayPosition(int voice, long bytes) {
    // Recorded before the voice is checked, here and in the calls below, so a test also sees
    // requests that fail.
    calls.push_back({Op::PlayPosition, voice, double(bytes), 0, 0});
    return known(voice);
}

bool RecordingSound::play(int voice) {
    calls.push_back({Op::Play, voice, 0, 0, 0});
    // The check must come before the index: voice 0 would wrap round to a huge position.
    if (!known(voice)) return false;
    playing_[size_t(voice) - 1] = true;
    return true;
}

bool RecordingSound::stop(int voice) {
    calls.push_back({Op::Stop, voice, 0, 0, 0});
    if (!known(voice)) return false;
    playing_[size_t(voice) - 1] = false;
    return true;
}

bool RecordingSound::setVolume(int voice, long hundredthsDb) {
    calls.push_back({Op::Volume, voice, double(hundredthsDb), 0, 0});
    // Full volume is 0 and -10000 is 100 dB down. A value of 50 is recorded but reported as
    // failed.
    return known(voice) && hundredthsDb >= -10000 && hundredthsDb <= 0;
}

bool RecordingSound::setPan(int voice, long pan) {
    calls.push_back({Op::Pan, voice, double(pan), 0, 0});
    return known(voice) && pan >= -10000 && pan <= 10000;
}

bool RecordingSound::setPosition3D(int voice, float x, float y, float z) {
    calls.push_back({Op::Position3D, voice, x, y, z});
    return known(voice);
}

bool RecordingSound::setVelocity3D(int voice, float x, float y, float z) {
    calls.push_back({Op::Velocity3D, voice, x, y, z});
    return known(voice);
}

bool RecordingSound::setQuadSpeakers(bool quad) {
    calls.push_back({Op::Quad, 0, quad ? 1.0 : 0.0, 0, 0});
    return true;
}

bool RecordingSound::playing(int voice) { return known(voice) && playing_[size_t(voice) - 1]; }

int RecordingSound::count(Op op, int voice) const {
    int n = 0;
    // Each comparison adds 1 or 0. Speaker changes are stored under voice 0, so they are counted
    // with that number.
    for (const Call& c : calls) n += c.op == op && c.voice == voice;
    return n;
}

}  // namespace korvat
