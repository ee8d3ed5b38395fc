// Playing the effect, information, engine and music voices.
#include <cmath>

#include "audio/audio.h"

namespace korvat {

namespace {

// The voice operations: an empty voice or a missing device fails, as does the device itself.
bool stopVoice(AudioState& a, int v) { return v && a.device && a.device->stop(v); }
bool playVoice(AudioState& a, int v) { return v && a.device && a.device->play(v); }
bool seekVoice(AudioState& a, int v, long bytes) {
    return v && a.device && a.device->setPlayPosition(v, bytes);
}
bool volumeVoice(AudioState& a, int v, long hundredthsDb) {
    return v && a.device && a.device->setVolume(v, hundredthsDb);
}
bool panVoice(AudioState& a, int v, long pan) { return v && a.device && a.device->setPan(v, pan); }
bool placeVoice(AudioState& a, int v, double x, double y, double z) {
    return v && a.device && a.device->setPosition3D(v, float(x), float(y), float(z));
}
bool moveVoice(AudioState& a, int v, double x, double y, double z) {
    return v && a.device && a.device->setVelocity3D(v, float(x), float(y), float(z));
}

// A real number rounded to a Long; false when it is not a number or does not fit.
bool toLong(double v, long& out) {
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) return false;
    out = long(korvat::roundeven(v));
    return true;
}

}  // namespace

// A placed effect sound: heard only near the view, panned or placed in 3D from the view
// centre by the sound mode. Any failure mutes effect sounds for the rest of the tick.
void playsound(Game& g, int index, long x, long y, long fbx, long fby, long nod) {
    AudioState& a = g.audio;
    const World& w = g.world;
    if (!aufbildschirm(g, x, y) || a.soundmute > 0) return;

    double unit = 80.0 + double(nod) / 3.0;
    double px = double(x - w.shakex - idiv(w.viewwidth, 2)) / unit;
    double py = double(y - w.shakey - idiv(w.viewheight, 2)) / unit;
    if (!std::isfinite(px) || !std::isfinite(py) || index < 0 || index >= kEffectSlots) {
        a.soundmute = 100;
        return;
    }
    if (px > 10 || px < -10 || py > 10 || py < -10) return;

    bool ok = true;
    int16_t& cursor = a.voicecursor[size_t(index)];
    if (cursor < 0 || cursor >= kEffectRows) cursor = 0;
    ok &= stopVoice(a, a.effectvoices[size_t(cursor)][size_t(index)]);
    cursor = int16_t(cursor + 1 >= kEffectRows ? 0 : cursor + 1);
    int v = a.effectvoices[size_t(cursor)][size_t(index)];

    if (w.soundmod == 3) {
        ok &= placeVoice(a, v, px, 0, py);
        if (fbx != 0 || fby != 0) ok &= moveVoice(a, v, double(fbx), 0, double(fby));
    } else if (w.soundmod == 2) {
        ok &= placeVoice(a, v, px, py, 0);
    } else if (w.soundmod == 1) {
        long pan = 0;
        ok &= toLong(1000.0 * px, pan) && panVoice(a, v, pan);
    }
    ok &= seekVoice(a, v, 0);
    ok &= playVoice(a, v);
    long vol = 0;
    ok &= toLong(double(w.volume) / (2.0 * double(nod)), vol) && volumeVoice(a, v, vol);
    if (!ok) a.soundmute = 100;
}

// An information sound: started once; if it is still playing it simply goes on.
void playinfsound(Game& g, int i) {
    if (i < 0 || i >= kInfoVoices) return;
    playVoice(g.audio, g.audio.infovoices[size_t(i)]);
}

// Stops an information sound where it is; the next start goes on from there.
void stopinfsound(Game& g, int i) {
    if (i < 0 || i >= kInfoVoices) return;
    stopVoice(g.audio, g.audio.infovoices[size_t(i)]);
}

// The menu click, from its start at the set volume.
void pp(Game& g) {
    AudioState& a = g.audio;
    int v = a.infovoices[kInfClick];
    seekVoice(a, v, 0);
    playVoice(a, v);
    volumeVoice(a, v, long(g.world.volume));
}

// Silences every effect voice (empty slots are passed over).
void stopsounds(Game& g) {
    for (auto& row : g.audio.effectvoices)
        for (int v : row) stopVoice(g.audio, v);
}

// There is no music: the step only stops the music voice.
void musicstep(Game& g) { stopVoice(g.audio, g.audio.musicvoices[0]); }

// The engine sound of one ship for this tick. Each sound starts 1000 bytes in, on the next
// engine voice in turn, placed at the ship (one unit = 50 pixels from the view centre) and
// moving with it.
void enginesound(Game& g, int slot) {
    World& w = g.world;
    AudioState& a = g.audio;
    if (slot < 0 || slot >= kShips) return;
    const ctlrec& c = w.shipctl[size_t(slot)];
    const objrec& s = w.ships[size_t(slot)];
    if (!(c.accel || c.brake) || w.soundmod == 1) return;
    double ux = double(s.x - w.shakex - idiv(w.viewwidth, 2)) / 50.0;
    double uy = double(s.y - w.shakey - idiv(w.viewheight, 2)) / 50.0;
    if (ux < -10 || ux > 10 || uy < -10 || uy > 10) return;

    int64_t next = w.smdi + 1;
    if (next > kEngineVoices - 2) next = 0;
    w.smdi = next;
    int v = next >= 0 ? a.enginevoices[size_t(next)] : 0;
    seekVoice(a, v, 1000);
    playVoice(a, v);
    volumeVoice(a, v, long(w.volume));
    double vx = double(s.vx) * 0.5, vy = double(s.vy) * 0.5;
    if (w.soundmod == 3) {
        placeVoice(a, v, ux, 0, uy);
        moveVoice(a, v, vx, 0, vy);
    } else {
        placeVoice(a, v, ux, uy, 0);
        moveVoice(a, v, vx, vy, 0);
    }
}

}  // namespace korvat
