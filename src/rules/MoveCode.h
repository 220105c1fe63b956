#pragma once
// The codes of the game log and the packing of a drop into one log value. A drop entry's
// 32-bit value holds the level-clock milliseconds since the level started (pauses excluded),
// the piece, its rotation and the board cell its anchor landed on:
//
//   bits 13..29 ms (0..131071), 8..12 piece, 6..7 rotation, 0..5 cell (col * 6 + row)
//
// so it is never negative. Readers that know only the timing codes skip the drop entries.
#include <cstdint>

namespace rules {

enum LogCode : int32_t {
    kLogLevelStart = 0xA1,
    kLogPause = 0xA3,
    kLogResume = 0xA4,
    kLogLevelEnd = 0xA5,
    kLogSeed = 0xA6,
    kLogDrop = 0xA7,
};

struct Drop {
    int32_t ms = 0;
    int32_t piece = 0;
    int32_t rotation = 0;
    int32_t cell = 0;
};

// `drop` must be in range (ms below 2^17, a real piece, rotation and cell).
int32_t PackDrop(const Drop& drop);
// False when `value` is not a packed drop in range.
bool UnpackDrop(int32_t value, Drop& drop);

}  // namespace rules
