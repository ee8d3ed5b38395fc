// State of the sound voices. Written by audio/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/log.h"
#include "platform/sound.h"

namespace korvat {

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

}  // namespace korvat
