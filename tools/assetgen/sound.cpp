// The game's sounds, synthesised: PCM, 2 channels, 22050 Hz, 16 bit.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "assetgen.h"

namespace assetgen {
namespace {

// Builds sound effects in memory as floating-point samples and writes each one to a WAV file.
// makeSounds calls one function per sound; each fills a Stereo buffer frame by frame from
// oscillators, Noise, the filters and env, then hands it to finish with a target peak and a path.
// Generators, filters and phases are local to each sound, so the sounds can be made in any order.
// Within a sound they carry state from frame to frame, so the frames must be computed in sequence,
// and an extra or missing draw from a Noise changes everything after it.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

struct Stereo {
    // Samples have no fixed range here, since finish rescales them. Both channels get the same
    // length, which lets n() read only the left one.
    std::vector<double> l, r;
    explicit Stereo(double seconds)
        : l(static_cast<size_t>(seconds * kRate)), r(static_cast<size_t>(seconds * kRate)) {}
    size_t n() const { return l.size(); }
};

// A small deterministic noise source.
struct Noise {
    // Must not be zero: the shifts and xors would keep it there and next() would return -1 for
    // good.
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 24 bits become a value from -1 up to just below 1: 0 gives -1, 8388608 gives 0.
        return (s & 0xffffff) / 8388608.0 - 1.0;
    }
};

// One-pole low pass.
struct LowPass {
    // y is the last output; a is the share of the distance to the input covered per sample, about
    // 0.57 for a cutoff of 3000 Hz and 0.025 for 90 Hz.
    double y = 0, a;
    explicit LowPass(double cutoff) : a(1 - std::exp(-kTau * cutoff / kRate)) {}
    // Leaves y alone, so the cutoff can move on every sample without a jump in the output.
    void set(double cutoff) { a = 1 - std::exp(-kTau * cutoff / kRate); }
    double operator()(double x) { return y += a * (x - y); }
};

// State-variable band pass.
struct BandPass {
    // f sets the centre frequency; q is the damping, the inverse of the constructor's qq, so a
    // larger qq rings longer in a narrower band.
    double low = 0, band = 0, f, q;
    BandPass(double freq, double qq) : f(2 * std::sin(3.14159265 * freq / kRate)), q(1 / qq) {}
    void set(double freq) { f = 2 * std::sin(3.14159265 * freq / kRate); }
    double operator()(double x) {
        // The order matters: low takes the band value of the previous sample, and high needs the
        // low just updated.
        low += f * band;
        double high = x - low - q * band;
        band += f * high;
        return band;
    }
};

// Scales the sound so that its loudest sample reaches `peak`, fades the ends (no clicks) and
// writes it.
void finish(Stereo& s, double peak, const std::filesystem::path& file) {
    // 66 frames in and 264 out at this rate.
    const size_t fadeIn = static_cast<size_t>(0.003 * kRate), fadeOut = static_cast<size_t>(0.012 * kRate);
    for (size_t i = 0; i < s.n(); ++i) {
        double f = 1;
        if (i < fadeIn) f = static_cast<double>(i) / fadeIn;
        // Written as a sum because s.n() - fadeOut would wrap round for a sound shorter than the
        // fade. Where both fades overlap, the smaller factor wins.
        if (i + fadeOut > s.n()) f = std::min(f, static_cast<double>(s.n() - i) / fadeOut);
        s.l[i] *= f;
        s.r[i] *= f;
    }
    // Measured after the fades, so that a peak they soften does not count. The tiny start value
    // keeps a silent sound from dividing by zero. One factor for both channels preserves their
    // balance.
    double m = 1e-9;
    for (size_t i = 0; i < s.n(); ++i) m = std::max(m, std::max(std::fabs(s.l[i]), std::fabs(s.r[i])));
    double k = peak / m;
    std::vector<uint8_t> b;
    // Bytes are put out low first, as WAV requires, whatever the byte order of the machine.
    auto p16 = [&](uint32_t v) {
        b.push_back(v & 255);
        b.push_back((v >> 8) & 255);
    };
    auto p32 = [&](uint32_t v) {
        p16(v & 0xffff);
        p16(v >> 16);
    };
    // Four bytes per frame, two channels of 16 bits. For 1.5 seconds: 33075 frames, 132300 bytes,
    // and 132336 in the RIFF size, whose 36 counts the header bytes after that field.
    uint32_t data = static_cast<uint32_t>(s.n() * 4);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    p32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    p32(16);
    p16(1);       // PCM
    p16(2);       // channels
    p32(kRate);   // samples per second
    p32(kRate * 4);
    p16(4);       // block size
    p16(16);      // bits
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    p32(data);
    for (size_t i = 0; i < s.n(); ++i) {
        for (double v : {s.l[i], s.r[i]}) {
            long q = std::lround(std::clamp(v * k, -1.0, 1.0) * 32767);
            // Going through int16_t keeps the two's complement bits of negative samples: -1 is
            // stored as 0xffff.
            p16(static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xffff);
        }
    }
    // Opening a stream creates no directories, so they have to exist first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Also catches a failed open, since the stream is then already in its error state.
    if (!f) throw std::runtime_error("cannot write " + file.string());
}

// Rises in a straight line to 1 at `attack`, then falls exponentially; `decay` is the time to drop
// to about 37 percent, not the time to silence.
double env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Gun: a short bright zap sweeping down, with a touch of noise.
void peng5(const std::filesystem::path& f) {
    Stereo s(0.22);
    Noise nz(5);
    double ph = 0, ph2 = 0;
    LowPass lp(5000);
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double fr = 2400 * std::exp(-t * 18) + 260;
        // The phase is summed step by step because the pitch moves; sin(kTau * fr * t) with a
        // changing fr would give the wrong pitch. The sweep starts at 2660 Hz and nears 260.
        ph += kTau * fr / kRate;
        ph2 += kTau * fr * 1.5 / kRate;
        double sq = (std::sin(ph) > 0 ? 1 : -1) * 0.35 + std::sin(ph2) * 0.4;
        double v = lp(sq + nz.next() * 0.25 * std::exp(-t * 60)) * env(t, 0.002, 0.05);
        s.l[i] = v;
        s.r[i] = v * 0.92;
    }
    finish(s, 0.62, f);
}

// Hit: a metallic knock, inharmonic partials with a fast decay.
void hit(const std::filesystem::path& f) {
    Stereo s(0.35);
    Noise nz(7);
    const double fr[] = {310, 733, 1190, 1780, 2650};
    const double dec[] = {0.09, 0.07, 0.05, 0.035, 0.02};
    LowPass lp(3000);
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        // These pitches are fixed, so the phase can come straight from t. Higher partials start
        // weaker (the fifth at 1 / 2.6) and die sooner.
        for (int k = 0; k < 5; ++k) v += std::sin(kTau * fr[k] * t) * std::exp(-t / dec[k]) / (1 + k * 0.4);
        v += lp(nz.next()) * std::exp(-t * 90) * 2.5;
        s.l[i] = v;
        s.r[i] = v * 0.95;
    }
    finish(s, 0.65, f);
}

// Explosion: filtered noise with a low thump and a long decay.
void ex(const std::filesystem::path& f) {
    Stereo s(1.6);
    Noise nz(9), nz2(19);
    LowPass lp(1800), lp2(1800), sub(90);
    double ph = 0;
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double cut = 200 + 2600 * std::exp(-t * 4);
        lp.set(cut);
        lp2.set(cut * 0.9);
        // Noise passes 0.985 in about 0.75 percent of the samples, some 165 clicks a second. The
        // right channel gets them inverted at half strength, which widens the sound.
        double crack = (nz.next() > 0.985 ? 1.0 : 0.0) * std::exp(-t * 3) * 0.8;
        double e = env(t, 0.004, 0.45);
        ph += kTau * (70 * std::exp(-t * 3) + 32) / kRate;
        double thump = std::sin(ph) * std::exp(-t * 5) * 1.1;
        // The factor 6 makes up for the level lost in the 90 Hz low pass.
        double rumble = sub(nz2.next()) * 6 * std::exp(-t * 1.6);
        s.l[i] = lp(nz.next()) * 2.2 * e + thump + rumble + crack;
        s.r[i] = lp2(nz2.next()) * 2.2 * e + thump + rumble * 0.9 - crack * 0.5;
    }
    finish(s, 0.8, f);
}

// Lightning: a crackle of random noise bursts over an electric buzz.
void lig(const std::filesystem::path& f) {
    Stereo s(0.7);
    Noise nz(11), pick(23);
    BandPass bp(3200, 1.5);
    double burst = 0, ph = 0;
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Strikes about 16 times a second on average. A strike resets the level to 1 instead of
        // adding to it, so close strikes cannot pile up; it halves in roughly 13 ms.
        if (pick.next() > 0.9985) burst = 1;
        burst *= 0.9975;
        ph += kTau * 120 / kRate;
        // The wrapped phase serves directly as a sawtooth from -1 to 1.
        double buzz = ((std::fmod(ph, kTau) / kTau) * 2 - 1) * 0.12 * env(t, 0.01, 0.3);
        double v = bp(nz.next()) * (0.25 + 2.5 * burst) * env(t, 0.002, 0.35) + buzz;
        s.l[i] = v * (0.8 + 0.2 * std::sin(t * 37));
        s.r[i] = v * (0.8 + 0.2 * std::cos(t * 29));
    }
    finish(s, 0.6, f);
}

// Missile launch: a whoosh of band-passed noise rising in pitch.
void peng3(const std::filesystem::path& f) {
    Stereo s(0.9);
    Noise nz(13), nz2(17);
    BandPass bp(400, 2.5), bp2(420, 2.5);
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // 0.9 is the length of the buffer, so the two must change together. The square holds the
        // rise back: 300 Hz at the start, 950 halfway, 2900 at the end.
        double fr = 300 + 2600 * (t / 0.9) * (t / 0.9);
        bp.set(fr);
        bp2.set(fr * 1.04);
        double e = env(t, 0.05, 0.35);
        s.l[i] = bp(nz.next()) * e;
        s.r[i] = bp2(nz2.next()) * e;
    }
    finish(s, 0.6, f);
}

// Engine: a low hum with a slight beating; long enough to be played from byte 1000 on.
void peng4(const std::filesystem::path& f) {
    Stereo s(1.5);
    Noise nz(29);
    LowPass lp(400);
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // 55 and 57.3 Hz beat 2.3 times a second, the same rate at which the right channel's level
        // sways below.
        double hum = std::sin(kTau * 55 * t) + 0.6 * std::sin(kTau * 57.3 * t) + 0.35 * std::sin(kTau * 110.4 * t) +
                     0.2 * std::sin(kTau * 166 * t);
        double e = env(t, 0.08, 0.9);
        double v = (hum * 0.5 + lp(nz.next()) * 1.5) * e;
        s.l[i] = v;
        s.r[i] = v * (0.9 + 0.1 * std::sin(kTau * 2.3 * t));
    }
    finish(s, 0.55, f);
}

// Menu click: a crisp tick.
void sel(const std::filesystem::path& f) {
    Stereo s(0.06);
    Noise nz(31);
    BandPass bp(4200, 3);
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = bp(nz.next()) * std::exp(-t * 180) * 1.5 + std::sin(kTau * 2100 * t) * std::exp(-t * 120) * 0.6;
        s.l[i] = v;
        s.r[i] = v;
    }
    finish(s, 0.45, f);
}

// Siren: two alternating tones.
void sirene(const std::filesystem::path& f) {
    Stereo s(1.2);
    double ph = 0;
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double step = std::fmod(t, 0.3) / 0.3;
        double fr = step < 0.5 ? 880 : 660;
        ph += kTau * fr / kRate;
        double v = std::sin(ph) * 0.7 + std::sin(ph * 2) * 0.2 + std::sin(ph * 3) * 0.1;
        // Closes the gate wherever the tone switches, at both ends of the cycle and at its middle,
        // to avoid clicks. Each ramp takes 0.01 of the 0.3 second cycle, 3 ms: at step 0.505 the
        // gate is half open.
        double gate = smoothstepD(0, 0.01, std::min(step, 1 - step)) * smoothstepD(0, 0.01, std::fabs(step - 0.5));
        s.l[i] = v * gate;
        s.r[i] = v * gate;
    }
    finish(s, 0.28, f);  // a steady tone: held lower to match the short effects
}

// Pick-up chime: rising notes.
void allfx(const std::filesystem::path& f) {
    Stereo s(0.75);
    const double notes[] = {784, 988, 1175, 1568};
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            double t0 = k * 0.08;
            // A note that has not begun must be skipped: env would return a negative level for a
            // negative time.
            if (t < t0) continue;
            double tt = t - t0;
            v += (std::sin(kTau * notes[k] * tt) + 0.3 * std::sin(kTau * notes[k] * 2 * tt)) * env(tt, 0.003, 0.18);
        }
        s.l[i] = v;
        s.r[i] = v * 0.9;
    }
    finish(s, 0.5, f);
}

// Bass: a deep drum.
void bass(const std::filesystem::path& f) {
    Stereo s(0.8);
    Noise nz(37);
    LowPass lp(300);
    double ph = 0;
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Falls quickly from 132 Hz towards 42, which gives the drum its punch.
        ph += kTau * (42 + 90 * std::exp(-t * 25)) / kRate;
        double v = std::sin(ph) * env(t, 0.002, 0.28) + lp(nz.next()) * std::exp(-t * 40) * 1.5;
        s.l[i] = v;
        s.r[i] = v;
    }
    finish(s, 0.85, f);
}

// Phaser: a sustained beam, a detuned pair sweeping slowly.
void phaser(const std::filesystem::path& f) {
    Stereo s(0.8);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double fr = 620 + 80 * std::sin(kTau * 6 * t);
        p1 += kTau * fr / kRate;
        // Detuned by 1.2 percent, about 7 Hz at 620, so the pair beats against each other.
        p2 += kTau * fr * 1.012 / kRate;
        double v = (std::sin(p1) + std::sin(p2) + 0.3 * std::sin(3 * p1)) * env(t, 0.02, 0.5);
        s.l[i] = v;
        s.r[i] = v * 0.9;
    }
    finish(s, 0.5, f);
}

// Beep: a short square blip.
void piep(const std::filesystem::path& f) {
    Stereo s(0.15);
    LowPass lp(3500);
    for (size_t i = 0; i < s.n(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The drop to a fifth after 0.12 seconds comes behind the filter and leaves a quiet tail.
        double v = lp(std::sin(kTau * 1320 * t) > 0 ? 0.6 : -0.6) * (t < 0.12 ? 1 : 0.2);
        s.l[i] = v;
        s.r[i] = v;
    }
    finish(s, 0.22, f);  // a square wave: its level is high for its peak
}

}  // namespace

// Eases from 0 at a to 1 at b, flat at both ends, and holds those values outside. a and b must
// differ, or the division fails.
double smoothstepD(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Existing files are overwritten. An exception from one sound ends the run, leaving those already
// written in place.
void makeSounds(const std::filesystem::path& root) {
    bass(root / "music" / "bass.wav");
    allfx(root / "music" / "allfx.wav");
    piep(root / "sounds" / "piep.wav");
    peng5(root / "sounds" / "peng5.wav");
    hit(root / "sounds" / "hit.wav");
    phaser(root / "sounds" / "phaser.wav");
    ex(root / "sounds" / "ex.wav");
    lig(root / "sounds" / "lig.wav");
    peng3(root / "sounds" / "peng3.wav");
    peng4(root / "sounds" / "peng4.wav");
    sel(root / "sounds" / "sel.wav");
    sirene(root / "sounds" / "sirene.wav");
}

}  // namespace assetgen
