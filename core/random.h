// The game's one random generator: a 24-bit linear congruential generator, seedable, giving
// numbers in [0, 1). A run is a function of its seed, so two equal runs see equal numbers.
#pragma once

#include <cstdint>

namespace korvat {

struct Random {
    uint32_t state = 0x50000;  // 24-bit generator state

    // Sets the state from a seed value; the same seed always gives the same sequence.
    void seed(int64_t s) { state = static_cast<uint32_t>((s * 0x10001 + 0x50000) & 0xFFFFFF); }

    // The next number in [0, 1).
    double next() {
        state = (state * 1140671485u + 12820163u) & 0xFFFFFFu;
        return static_cast<double>(state) / 16777216.0;
    }
};

}  // namespace korvat
