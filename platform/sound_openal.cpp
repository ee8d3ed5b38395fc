// The sound output on OpenAL Soft.
//
// Every voice owns three sources over buffers made once per file:
//  - a pair for the stereo pan: the file's left channel and its right channel, each sent
//    straight to its output channel (no 3D), so that the pan can lower one side alone;
//  - one mono source placed in 3D around the listener, used once the voice has been given a
//    3D position.
// The sources of the unused placement stay stopped. Play position and pause are kept in step
// on the sources in use.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "core/errors.h"
#include "core/readfile.h"
#include "platform/sound.h"

namespace korvat {

namespace {

// A sound file in memory: 16-bit samples, interleaved, 1 or 2 channels.
struct Pcm {
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;           // bytes per frame in the file
    std::vector<int16_t> samples;  // frames x channels
};

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads a PCM WAV file. Returns 0 or the game's error number (53 missing, 5 not playable).
int readWav(const std::filesystem::path& path, Pcm& out) {
    // Bounded, and only a regular file: a pipe or a device under the name is refused.
    std::string bytes;
    try {
        bytes = readWholeFile(path, kMaxSoundFile);
    } catch (const GameError& e) {
        return e.number() == kErrFileNotFound ? 53 : 5;
    }
    const std::vector<uint8_t> f(bytes.begin(), bytes.end());
    bytes = std::string();
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
        std::memcmp(f.data() + 8, "WAVE", 4) != 0)
        return 5;
    int bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        const uint8_t* chunk = f.data() + pos;
        size_t size = le32(chunk + 4);
        size_t avail = f.size() - pos - 8;
        if (size > avail) size = avail;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            uint16_t tag = le16(chunk + 8);
            if (tag == 0xFFFE && size >= 26) tag = le16(chunk + 8 + 24);
            if (tag != 1) return 5;
            out.channels = le16(chunk + 10);
            out.rate = int(le32(chunk + 12));
            bits = le16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        pos += 8 + size + (size & 1);
    }
    if (out.channels < 1 || out.channels > 2 || (bits != 8 && bits != 16) || out.rate < 1000 ||
        out.rate > 192000 || !data)
        return 5;
    out.blockAlign = out.channels * bits / 8;
    size_t frames = dataSize / size_t(out.blockAlign);
    if (frames == 0) return 5;
    out.samples.resize(frames * size_t(out.channels));
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = bits == 16 ? int16_t(le16(data + 2 * i)) : int16_t((data[i] - 128) * 256);
    return 0;
}

// The buffers made from one file.
struct Clip {
    ALuint left = 0, right = 0, mono = 0;  // left channel only, right channel only, downmix
    long bytes = 0;                        // length in the file's bytes
    int blockAlign = 4;                    // bytes per frame in the file
};

struct Voice {
    int clip = 0;             // index into clips
    ALuint src[3] = {};       // left, right, mono
    bool spatial = false;     // placed in 3D (mono source) rather than panned
    long volume = 0;          // hundredths of a decibel
    long pan = 0;             // -10000 .. 10000
};

class OpenAlSound final : public LoopbackSoundDevice {
public:
    OpenAlSound(ALCdevice* dev, bool loopback, int rate) : dev_(dev), loopback_(loopback), rate_(rate) {}

    ~OpenAlSound() override {
        if (ctx_) {
            alcMakeContextCurrent(ctx_);
            for (Voice& v : voices_) alDeleteSources(3, v.src);
            for (Clip& c : clips_) {
                ALuint b[3] = {c.left, c.right, c.mono};
                alDeleteBuffers(3, b);
            }
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(ctx_);
        }
        if (dev_) alcCloseDevice(dev_);
    }

    // Creates the context; false when the device will not mix.
    bool start(std::string* why) {
        std::vector<ALCint> attrs = attributes();
        ctx_ = alcCreateContext(dev_, attrs.data());
        if (!ctx_ || !alcMakeContextCurrent(ctx_)) {
            if (why) *why = "OpenAL-Kontext nicht erstellt";
            return false;
        }
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alListener3f(AL_POSITION, 0, 0, 0);
        alListener3f(AL_VELOCITY, 0, 0, 0);
        return alGetError() == AL_NO_ERROR;
    }

    int createVoice(const std::filesystem::path& wav, int* error) override {
        int err = 0;
        int clip = findClip(wav, &err);
        if (clip < 0) {
            if (error) *error = err;
            return 0;
        }
        current();
        Voice v;
        v.clip = clip;
        alGenSources(3, v.src);
        if (alGetError() != AL_NO_ERROR) {
            if (error) *error = 7;
            return 0;
        }
        const Clip& c = clips_[size_t(clip)];
        for (int i = 0; i < 2; ++i) {
            alSourcei(v.src[i], AL_BUFFER, ALint(i == 0 ? c.left : c.right));
            alSourcei(v.src[i], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
            alSourcei(v.src[i], AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(v.src[i], AL_ROLLOFF_FACTOR, 0.0f);
        }
        alSourcei(v.src[2], AL_BUFFER, ALint(c.mono));
        alSourcef(v.src[2], AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(v.src[2], AL_ROLLOFF_FACTOR, 1.0f);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(3, v.src);
            if (error) *error = 5;
            return 0;
        }
        voices_.push_back(v);
        return int(voices_.size());
    }

    bool setPlayPosition(int voice, long bytes) override {
        Voice* v = find(voice);
        if (!v || bytes < 0 || bytes >= clips_[size_t(v->clip)].bytes) return false;
        current();
        ALint frame = ALint(bytes / clips_[size_t(v->clip)].blockAlign);
        // All three: the sources in use jump at once, the others keep it for their next start.
        for (ALuint s : v->src) alSourcei(s, AL_SAMPLE_OFFSET, frame);
        return alGetError() == AL_NO_ERROR;
    }

    bool play(int voice) override {
        Voice* v = find(voice);
        if (!v) return false;
        current();
        auto [n, src] = active(*v);
        if (state(src[0]) != AL_PLAYING) alSourcePlayv(n, src);
        return alGetError() == AL_NO_ERROR;
    }

    bool stop(int voice) override {
        Voice* v = find(voice);
        if (!v) return false;
        current();
        auto [n, src] = active(*v);
        if (state(src[0]) == AL_PLAYING) alSourcePausev(n, src);
        return alGetError() == AL_NO_ERROR;
    }

    bool setVolume(int voice, long hundredthsDb) override {
        Voice* v = find(voice);
        if (!v || hundredthsDb < -10000 || hundredthsDb > 0) return false;
        v->volume = hundredthsDb;
        return applyGains(*v);
    }

    bool setPan(int voice, long pan) override {
        Voice* v = find(voice);
        if (!v || pan < -10000 || pan > 10000) return false;
        v->pan = pan;
        useSpatial(*v, false);
        return applyGains(*v);
    }

    bool setPosition3D(int voice, float x, float y, float z) override {
        Voice* v = find(voice);
        if (!v || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
        useSpatial(*v, true);
        alSource3f(v->src[2], AL_POSITION, x, y, z);
        return alGetError() == AL_NO_ERROR;
    }

    bool setVelocity3D(int voice, float x, float y, float z) override {
        Voice* v = find(voice);
        if (!v || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
        current();
        alSource3f(v->src[2], AL_VELOCITY, x, y, z);
        return alGetError() == AL_NO_ERROR;
    }

    bool setQuadSpeakers(bool quad) override {
        quad_ = quad;
        std::vector<ALCint> attrs = attributes();
        if (!alcResetDeviceSOFT(dev_, attrs.data())) return false;
        if (loopback_) channels_ = quad ? 4 : 2;
        return true;
    }

    bool playing(int voice) override {
        Voice* v = find(voice);
        if (!v) return false;
        current();
        return state(active(*v).second[0]) == AL_PLAYING;
    }

    std::string name() const override {
        const ALCchar* n = alcGetString(dev_, ALC_DEVICE_SPECIFIER);
        return n ? n : "OpenAL";
    }

    int channels() const override { return channels_; }
    int rate() const override { return rate_; }

    std::vector<float> render(int frames) override {
        std::vector<float> out;
        if (!loopback_ || frames <= 0) return out;
        current();
        out.assign(size_t(frames) * size_t(channels_), 0.0f);
        alcRenderSamplesSOFT(dev_, out.data(), frames);
        return out;
    }

private:
    std::vector<ALCint> attributes() const {
        std::vector<ALCint> a = {ALC_MONO_SOURCES, 128, ALC_STEREO_SOURCES, 128, ALC_HRTF_SOFT,
                                 ALC_FALSE};
        if (loopback_) {
            a.insert(a.end(), {ALC_FORMAT_CHANNELS_SOFT, quad_ ? ALC_QUAD_SOFT : ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate_});
        } else {
            // A busy battle stacks explosions and alarms over full scale: limit, do not clip.
            a.insert(a.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
        }
        a.push_back(0);
        return a;
    }

    void current() {
        if (alcGetCurrentContext() != ctx_) alcMakeContextCurrent(ctx_);
        alGetError();
    }

    Voice* find(int voice) {
        if (voice < 1 || size_t(voice) > voices_.size()) return nullptr;
        current();
        return &voices_[size_t(voice) - 1];
    }

    static ALint state(ALuint src) {
        ALint st = AL_INITIAL;
        alGetSourcei(src, AL_SOURCE_STATE, &st);
        return st;
    }

    // The sources the voice sounds through now.
    static std::pair<ALsizei, const ALuint*> active(const Voice& v) {
        return v.spatial ? std::pair<ALsizei, const ALuint*>{1, v.src + 2}
                         : std::pair<ALsizei, const ALuint*>{2, v.src};
    }

    // Switches between the panned pair and the 3D source, carrying a running or paused sound
    // over at its position.
    void useSpatial(Voice& v, bool spatial) {
        if (v.spatial == spatial) return;
        auto [n, from] = active(v);
        ALint st = state(from[0]);
        ALint offset = 0;
        alGetSourcei(from[0], AL_SAMPLE_OFFSET, &offset);
        if (st == AL_PLAYING || st == AL_PAUSED) alSourceStopv(n, from);
        v.spatial = spatial;
        auto [m, to] = active(v);
        if (st == AL_PLAYING || st == AL_PAUSED) {
            for (ALsizei i = 0; i < m; ++i) alSourcei(to[i], AL_SAMPLE_OFFSET, offset);
            alSourcePlayv(m, to);
            if (st == AL_PAUSED) alSourcePausev(m, to);
        }
        applyGains(v);
    }

    bool applyGains(const Voice& v) {
        double g = std::pow(10.0, double(v.volume) / 2000.0);
        double gl = v.pan > 0 ? g * std::pow(10.0, -double(v.pan) / 2000.0) : g;
        double gr = v.pan < 0 ? g * std::pow(10.0, double(v.pan) / 2000.0) : g;
        alSourcef(v.src[0], AL_GAIN, float(gl));
        alSourcef(v.src[1], AL_GAIN, float(gr));
        alSourcef(v.src[2], AL_GAIN, float(g));
        return alGetError() == AL_NO_ERROR;
    }

    // The buffers of a file, made on first use; -1 with the error number when unreadable.
    int findClip(const std::filesystem::path& wav, int* error) {
        std::string key = wav.lexically_normal().string();
        auto it = clipByFile_.find(key);
        if (it != clipByFile_.end()) return it->second;
        Pcm pcm;
        if (int e = readWav(wav, pcm)) {
            *error = e;
            return -1;
        }
        size_t frames = pcm.samples.size() / size_t(pcm.channels);
        std::vector<int16_t> left(frames * 2, 0), right(frames * 2, 0), mono(frames);
        for (size_t i = 0; i < frames; ++i) {
            int16_t l = pcm.samples[i * size_t(pcm.channels)];
            int16_t r = pcm.samples[i * size_t(pcm.channels) + size_t(pcm.channels - 1)];
            left[2 * i] = l;
            right[2 * i + 1] = r;
            mono[i] = int16_t((int(l) + int(r)) / 2);
        }
        current();
        Clip c;
        c.bytes = long(frames) * pcm.blockAlign;
        c.blockAlign = pcm.blockAlign;
        ALuint b[3] = {};
        alGenBuffers(3, b);
        alBufferData(b[0], AL_FORMAT_STEREO16, left.data(), ALsizei(left.size() * 2), pcm.rate);
        alBufferData(b[1], AL_FORMAT_STEREO16, right.data(), ALsizei(right.size() * 2), pcm.rate);
        alBufferData(b[2], AL_FORMAT_MONO16, mono.data(), ALsizei(mono.size() * 2), pcm.rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(3, b);
            *error = 7;
            return -1;
        }
        c.left = b[0];
        c.right = b[1];
        c.mono = b[2];
        clips_.push_back(c);
        clipByFile_[key] = int(clips_.size()) - 1;
        return int(clips_.size()) - 1;
    }

    ALCdevice* dev_ = nullptr;
    ALCcontext* ctx_ = nullptr;
    bool loopback_ = false;
    bool quad_ = false;
    int rate_ = 0;
    int channels_ = 2;
    std::vector<Clip> clips_;
    std::map<std::string, int> clipByFile_;
    std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<SoundDevice> openSoundDevice(std::string* why) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        if (why) *why = "kein Tonausgabeger\xE4t";
        return nullptr;
    }
    const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    if (name && std::strcmp(name, "No Output") == 0) {
        // OpenAL's stand-in when there is no sound card: mixes for nobody.
        alcCloseDevice(dev);
        if (why) *why = "nur die stumme Ausgabe";
        return nullptr;
    }
    auto s = std::make_unique<OpenAlSound>(dev, false, 0);
    if (!s->start(why)) return nullptr;
    return s;
}

std::unique_ptr<LoopbackSoundDevice> openLoopbackSoundDevice(int rate, std::string* why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        if (why) *why = "ALC_SOFT_loopback fehlt";
        return nullptr;
    }
    ALCdevice* dev = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!dev) {
        if (why) *why = "Loopback-Ger\xE4t nicht ge\xF6" "ffnet";
        return nullptr;
    }
    auto s = std::make_unique<OpenAlSound>(dev, true, rate);
    if (!s->start(why)) return nullptr;
    return s;
}

}  // namespace korvat
