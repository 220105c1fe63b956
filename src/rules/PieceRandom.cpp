#include "rules/PieceRandom.h"

#include "rules/PieceTable.h"

namespace rules {

int32_t CPieceRandom::Next()
{
    // A 32-bit linear congruential step; its low bits repeat quickly, so the piece comes from
    // the high ones.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int32_t>((state_ >> 16) % kPieceCount);
}

}  // namespace rules
