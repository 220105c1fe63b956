#pragma once
// EffectsRandom: the seeded generator behind the shatter effect. One process-wide state,
// 1 until the first Seed; the game seeds it at every level start so that a level's scatters
// follow from its seed alone. Park-Miller minimal standard (multiplier 48271, modulus 2^31 - 1)
// in Schrage's form on unsigned 32-bit values, so a state of 0 stays 0.
//
// Frame thread only; no lock.
#include <cstdint>

class EffectsRandom {
public:
    EffectsRandom() = delete;

    static void Seed(uint32_t value);
    // Advances the state and returns the new one.
    static uint32_t Next();

    // One step from `state`, without touching the process-wide state.
    static uint32_t Step(uint32_t state);
};
