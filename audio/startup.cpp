// Opening the sound output and loading the sound files at start-up.
#include <string>

#include "audio/audio.h"
#include "core/errors.h"

namespace korvat {

namespace {

// The effect sounds: slot and file; slots 0 and 2 stay empty.
struct SoundFile {
    int slot;
    const char* file;
};
// The two blast slots name the same file but get separate voices, so stopping one leaves the other
// playing.
constexpr SoundFile kEffectFiles[] = {
    {kSndBass, "\\music\\bass.wav"},         {kSndBeep, "\\sounds\\piep.wav"},
    {kSndGun, "\\sounds\\peng5.wav"},        {kSndHit, "\\sounds\\hit.wav"},
    {kSndPhaser, "\\sounds\\phaser.wav"},    {kSndBlast, "\\sounds\\ex.wav"},
    {kSndSmallBlast, "\\sounds\\ex.wav"},    {kSndLightning, "\\sounds\\lig.wav"},
    {kSndMissile, "\\sounds\\peng3.wav"},
};
// The information sounds, by InfoSound: pickup, kill, upgrade, explosion, hull hit, click, alarm,
// second alarm.
constexpr const char* kInfoFiles[] = {
    "\\music\\allfx.wav", "\\music\\bass.wav",    "\\music\\allfx.wav",   "\\sounds\\ex.wav",
    "\\music\\bass.wav",  "\\sounds\\sel.wav",    "\\sounds\\sirene.wav", "\\sounds\\sirene.wav",
};
constexpr const char* kEngineFile = "\\sounds\\peng4.wav";

// Makes a voice from a game file; raises the error that kept it from loading.
int loadVoice(Game& g, std::string_view file) {
    // Raised as an error, not returned as 0, so that loadsounds stops at the first file instead of
    // trying the rest.
    if (!g.audio.device) raiseError(kErrObjectNotSet);
    int err = 0;
    int v = g.audio.device->createVoice(gameFile(g, file), &err);
    // Voice 0 means failure. The device's own error number is passed on if it gave one; otherwise
    // the general invalid-call error is raised.
    if (!v) raiseError(err ? err : kErrInvalidCall);
    return v;
}

}  // namespace

void soundopen(Game& g) {
    // A device set beforehand is kept, which lets a test put in a recording one first.
    if (g.audio.device) return;
    std::string why;
    g.audio.device = openSoundDevice(&why);
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
    // two letters f would become part of the character code.
    if (!g.audio.device) WriteLn(g, "Tonausgabe nicht ge\xF6" "ffnet: " + why);
}

void soundinit(Game& g) {
    if (!g.audio.device) {
        WriteLn(g, "Kein Tonausgabeger\xE4t: das Spiel l\xE4uft ohne Ton");
        return;
    }
    // Only mode 3 touches the speakers; in the other modes the device keeps the setting it has.
    if (g.world.soundmod == 3) speakerconfig(g, true);
    WriteLn(g, "DDSound Init");
    WriteLn(g, "_______");
}

void speakerconfig(Game& g, bool quad) {
    if (g.audio.device) g.audio.device->setQuadSpeakers(quad);
}

void loadsounds(Game& g) {
    AudioState& a = g.audio;
    // An error from any load leaves the whole body at once and lands in the handler below. Voices
    // stored before it stay usable.
    guardProc(
        [&] {
            WriteLn(g, "...");
            // Every row gets its own voice for each effect, because playsound moves to the next
            // row at each start. The files are therefore loaded once per row.
            for (auto& row : a.effectvoices) {
                for (const SoundFile& f : kEffectFiles) {
                    // Both log lines are written before the load, so after a failure the last file
                    // named is the one that broke.
                    a.instlog.writeLn(std::string(f.file) + "=1");
                    WriteLn(g, "lade Datei(" + std::to_string(f.slot) + ")" + f.file);
                    // The slot number is the index, not the position in the list, so slots 0 and 2
                    // are skipped and keep their empty voice.
                    row[size_t(f.slot)] = loadVoice(g, f.file);
                }
            }
            WriteLn(g, "Sounds 1 geladen");
            // Here the position in the list is the index, so its order must follow InfoSound:
            // entry 5 has to be the click that pp plays.
            for (size_t i = 0; i < std::size(kInfoFiles); ++i) {
                WriteLn(g, "lade Infsound(" + std::to_string(i) + ")" + kInfoFiles[i]);
                a.infovoices[i] = loadVoice(g, kInfoFiles[i]);
            }
            WriteLn(g, "Sounds 2 geladen");
            for (size_t i = 0; i < a.enginevoices.size(); ++i) {
                g.world.lade = "sounds";
                WriteLn(g, "soundbuffer(m) : " + std::to_string(i));
                a.enginevoices[i] = loadVoice(g, kEngineFile);
            }
            WriteLn(g, "Sounds 3 geladen");
        },
        [&](const GameError& e) {
            // The error ends here and start-up goes on; voices not reached stay empty, and the
            // playing routines refuse an empty voice.
            WriteLn(g, "Fehler beim Laden eines Sounds in Startup " + std::to_string(e.number()) +
                           " " + e.description());
        });
}

}  // namespace korvat
