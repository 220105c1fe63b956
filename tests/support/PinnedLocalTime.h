#pragma once
// For tests that read "now": installs a virtual clock, pins the local time to `epoch` and undoes
// both on destruction, even when a check fails half-way.
#include <cstdint>

#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/sys/LocalTime.h"

class PinnedLocalTime {
public:
    explicit PinnedLocalTime(int64_t epoch, uint32_t startTick = 1000000) : clock_(startTick)
    {
        platform::SetClock(&clock_);
        platform::PinLocalTime(epoch);
    }
    ~PinnedLocalTime()
    {
        platform::UnpinLocalTime();
        platform::SetClock(nullptr);
    }
    PinnedLocalTime(const PinnedLocalTime&) = delete;
    PinnedLocalTime& operator=(const PinnedLocalTime&) = delete;

    // Lets virtual time pass.
    void Advance(uint32_t ms) { clock_.Sleep(ms); }
    platform::CVirtualClock& Clock() { return clock_; }

private:
    platform::CVirtualClock clock_;
};
