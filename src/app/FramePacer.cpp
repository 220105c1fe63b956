/*
 * Nudges the frame timer's rate one step after each frame.
 */
#include "app/FramePacer.h"

#include "platform/clock/Clock.h"

int32_t CFramePacer::NextRate(int32_t rate, bool late)
{
    // The floor holds only for multiples of kStep: 15 drops to 10, but 12 would drop to 7.
    if (late) return rate > kMinRate ? rate - kStep : rate;
    return rate < kMaxRate ? rate + kStep : rate;
}

bool CFramePacer::Pace(platform::CFrameTimer& timer)
{
    const bool late = timer.WaitForNextFrame() == platform::kFrameLate;
    if (late) platform::Sleep(1);
    const int32_t next = NextRate(rate_, late);
    // At a bound the timer keeps running undisturbed.
    if (next != rate_) {
        rate_ = next;
        timer.StartTimer(static_cast<uint32_t>(rate_));
    }
    return late;
}
