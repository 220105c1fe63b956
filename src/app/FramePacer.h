#pragma once
// CFramePacer: the adaptive frame rate. After every frame it waits for the frame timer; a late
// frame yields 1 ms and lowers the rate by 5 (not below 10), a punctual one raises it by 5 (not
// above 90), and the timer restarts with the new rate. The rate starts at 50 while the timer
// starts at the configured rate, so the first frame moves it to 45 or 55.
#include <cstdint>

#include "platform/clock/FrameTimer.h"

class CFramePacer {
public:
    static constexpr int32_t kInitialRate = 50;
    static constexpr int32_t kMinRate = 10;
    static constexpr int32_t kMaxRate = 90;
    static constexpr int32_t kStep = 5;

    // The rate after a frame that was (or was not) late; unchanged at the bounds.
    static int32_t NextRate(int32_t rate, bool late);

    // Waits for the next frame on timer and adapts; answers whether the frame was late.
    bool Pace(platform::CFrameTimer& timer);
    int32_t Rate() const { return rate_; }

private:
    int32_t rate_ = kInitialRate;
};
