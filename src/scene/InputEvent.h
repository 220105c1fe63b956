#pragma once
// One queued stylus event, in logical screen coordinates, with the tick it was queued at.
#include <cstdint>

struct InputEvent {
    static constexpr int32_t kDown = 1;
    static constexpr int32_t kUp = 2;
    static constexpr int32_t kMove = 3;

    int32_t type = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t tick = 0;
};
