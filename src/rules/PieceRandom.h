#pragma once
// CPieceRandom: the pieces of a tournament game, drawn from a small generator of our own so the
// server can draw the same sequence from the level's seed. Only the game's pieces come from it;
// sounds and effects keep their own generators. Deterministic on every platform.
#include <cstdint>

namespace rules {

class CPieceRandom {
public:
    explicit CPieceRandom(uint32_t seed = 0) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    // The next piece number, 0..19.
    int32_t Next();

private:
    uint32_t state_;
};

}  // namespace rules
