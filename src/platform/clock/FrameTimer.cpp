#include "platform/clock/FrameTimer.h"

#include <cassert>

#include "platform/clock/Clock.h"

namespace platform {

void CFrameTimer::StartTimer(uint32_t framesPerSecond)
{
    assert(framesPerSecond > 0 && "frame rate must be positive");
    fps_ = framesPerSecond;
    start_ = TickCount();
    frames_ = 0;
}

// Deadlines are computed from the start, not added up, so rates like 90 fps (11.1 ms) keep their
// average without drifting.
uint32_t CFrameTimer::Deadline() const
{
    return start_ + static_cast<uint32_t>((static_cast<uint64_t>(frames_ + 1) * 1000u) / fps_);
}

int32_t CFrameTimer::WaitForNextFrame()
{
    const uint32_t now = TickCount();
    const uint32_t deadline = Deadline();
    if (TickBefore(deadline, now)) {
        start_ = now;
        frames_ = 0;
        return kFrameLate;
    }
    Sleep(static_cast<uint32_t>(TickDiff(deadline, now)));
    ++frames_;
    return 0;
}

}  // namespace platform
