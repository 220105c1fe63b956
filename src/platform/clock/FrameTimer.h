#pragma once
// CFrameTimer: paces the frame loop on the installed clock (real, or virtual in headless runs).
// StartTimer(fps) starts counting frame deadlines from now; WaitForNextFrame() sleeps until the
// next deadline, or answers kFrameLate at once when it has already passed (and then counts the
// following deadlines from now, so a slow frame is not followed by a burst of catch-up frames).
// On the virtual clock the sleep is what moves time on, by one frame period. One thread at a time.
#include <cstdint>

namespace platform {

constexpr int32_t kFrameLate = 0x48660100;  // success, but the deadline had passed

class CFrameTimer {
public:
    void StartTimer(uint32_t framesPerSecond);
    int32_t WaitForNextFrame();
    uint32_t FramesPerSecond() const { return fps_; }

private:
    uint32_t Deadline() const;

    uint32_t fps_ = 30;
    uint32_t start_ = 0;
    uint32_t frames_ = 0;  // deadlines passed since start_
};

}  // namespace platform
